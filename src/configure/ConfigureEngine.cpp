/*
 * Changes an adapter's network settings and reports a Win32 error code, 0 for success. The
 * requested parameters are merged with the device's record, and the merged text decides between a
 * DHCP command and a fixed-address command. The adapter must be found before a component chain is
 * built from its record and the command visits that chain. After a command that reports 0, the
 * engine searches again until the adapter is found or the searches run out.
 */
#include "configure/ConfigureEngine.h"

#include <windows.h>

#include <memory>

#include "configure/ConfigureParameters.h"
#include "configure/Reachability.h"
#include "discovery/DiscoveryEngine.h"
#include "framework/ComponentFactoryRegistry.h"
#include "framework/PluginVisitor.h"
#include "os/LazySingleton.h"
#include "protocol/DhcpEnableVisitor.h"
#include "protocol/SetIpVisitor.h"
#include "text/NumberText.h"
#include "text/TaggedText.h"
#include "text/TextBuilder.h"

namespace {

LazySingleton<ConfigureEngine> theEngine;

constexpr std::uint32_t kConfigurationPort = 9580;

}  // namespace

ConfigureEngine::ConfigureEngine() = default;

ConfigureEngine::~ConfigureEngine() = default;

ConfigureEngine* ConfigureEngine::getInstance() { return theEngine.get(); }

void ConfigureEngine::destroyInstance() { theEngine.destroy(); }

void ConfigureEngine::accept(Visitor& visitor) {
    // The pointer form of dynamic_cast gives null for a visitor of another kind, which then gets
    // the general visit.
    if (PluginVisitor* pluginVisitor = dynamic_cast<PluginVisitor*>(&visitor)) {
        pluginVisitor->visitConfigureEngine(this, getLink(0));
    } else {
        visitor.visitVisitable(this, getLink(0));
    }
}

void ConfigureEngine::receive(ByteBuffer&) {}

std::uint32_t ConfigureEngine::configure(const std::string& device, const std::string& parameters) {
    std::string current = device;
    const std::string merged = mergeParameters(current, parameters);

    std::unique_ptr<PluginVisitor> command;
    if (isDhcpRequested(merged)) {
        command = std::make_unique<DhcpEnableVisitor>();
    } else {
        if (!validateAddresses(merged)) return ERROR_INVALID_ADDRESS;
        // No host may take its subnet's network or broadcast address. Checked whatever changed:
        // a new mask alone can make the kept address one of them.
        if (namesItsSubnet(merged)) return ERROR_INVALID_ADDRESS;
        const std::string oldAddress = tagValue(current, "IPADDRESS");
        std::string newAddress = tagValue(merged, "IPADDRESS");
        // An unchanged address is not probed: the adapter itself could answer there, and a change
        // of the mask alone would be refused as a conflict.
        if (newAddress != oldAddress) {
            normalizeAddress(newAddress);
            if (isReachable(PingSettings(), textToAddress(newAddress))) return ERROR_ADDRESS_ALREADY_ASSOCIATED;
        }
        command = std::make_unique<SetIpVisitor>(merged);
    }

    DiscoveryEngine* discovery = DiscoveryEngine::getInstance();
    if (discovery == nullptr || !discovery->findAdapter(current)) return ERROR_DEVICE_NOT_CONNECTED;
    // Must precede build, which takes the port from this record.
    setTagValue(current, "IPPORT", TextBuilder(kConfigurationPort, 10).str());

    ComponentFactoryRegistry* registry = ComponentFactoryRegistry::getInstance();
    if (registry == nullptr) return ERROR_IO_DEVICE;
    std::uint32_t result = 0;
    {
        // Destroyed by its factory when the command is over.
        const OwnedChain chain = registry->build(this, "configuration", current);
        // Without a chain (its agent could not be built) the command cannot be carried out.
        if (!chain) return ERROR_IO_DEVICE;
        chain->accept(*command);
        // Read from the command, which is declared outside this block and so outlives the chain.
        result = command->getResult();
    }
    if (result != 0) return result;
    // ERROR_DEVICE_NOT_CONNECTED here means that the command reported success but the adapter was
    // not found afterwards; the same code above means nothing was sent.
    return waitForAdapter(merged) ? 0 : ERROR_DEVICE_NOT_CONNECTED;
}

bool ConfigureEngine::waitForAdapter(std::string record) {
    DiscoveryEngine* discovery = DiscoveryEngine::getInstance();
    if (discovery == nullptr) return false;
    ::Sleep(kFirstPause);
    // Blocks the calling thread, pausing before each search, and stops at the first hit.
    for (int search = 0; search < kSearches; ++search) {
        ::Sleep(kSearchPause);
        if (discovery->findAdapter(record)) return true;
    }
    return false;
}
