#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/PluginVisitor.h"
#include "protocol/DnsReply.h"

class ByteBuffer;
class SenderAdapterLimit;

// Carries one received datagram of a pass up the chain. At the protocol component it becomes
// the answering adapter's records (one per port, each ending with the pass's SUBNETADDRESS and
// BROADCASTADDRESS), which it then carries on to the engine, each with its key, but for the
// records of adapters beyond the limit of the datagram's sender, when the pass keeps one.
class NcfDiscoveryResponseVisitor : public PluginVisitor {
public:
    // `datagram` is attached as the visitor's data, not owned; so is `limit`, which may be null
    // (no limit). Addresses in host order. `found`: the search for the services' answers made
    // when the datagram arrived, if it was kept with it, so that the reading walks it no more.
    NcfDiscoveryResponseVisitor(ByteBuffer* datagram, std::uint32_t subnet, std::uint32_t broadcast,
                                std::uint32_t sender = 0, SenderAdapterLimit* limit = nullptr,
                                const ServiceAnswers* found = nullptr);
    ~NcfDiscoveryResponseVisitor() override;

    void visitNcf(Component* component, Component* link0) override;

    // The key of each record of texts(), in the same order (recordKey of its MACUAA and
    // ADAPTERPORT values), as the builder knew them.
    std::vector<std::string>& keys() { return keys_; }

private:
    std::uint32_t subnet_;
    std::uint32_t broadcast_;
    std::uint32_t sender_;
    SenderAdapterLimit* limit_;
    bool searched_;
    ServiceAnswers found_;
    std::vector<std::string> keys_;
};
