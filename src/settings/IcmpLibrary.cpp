#include "settings/IcmpLibrary.h"

#include <atomic>
#include <type_traits>

#include "export/common/basicdll.h"
#include "os/CriticalSection.h"
#include "os/CriticalSectionLock.h"

namespace {

// Set once the table exists; read without the lock only to skip it afterwards.
std::atomic<bool> created(false);
const IcmpLibrary* instance = nullptr;
// Constructed during static initialisation, before anything can ask for the table.
CriticalSection creationLock;

}  // namespace

// Each entry has the type of the function it holds, as the SDK declares it.
#define CVNT_SAME_TYPE(name) \
    static_assert(std::is_same<decltype(&::name), decltype(IcmpLibrary::name)>::value, #name " has the wrong type")
CVNT_SAME_TYPE(IcmpCreateFile);
CVNT_SAME_TYPE(IcmpCloseHandle);
CVNT_SAME_TYPE(IcmpSendEcho2);
#undef CVNT_SAME_TYPE

const IcmpLibrary* IcmpLibrary::getInstance() {
    if (created.load(std::memory_order_acquire)) return instance;
    CriticalSectionLock guard(creationLock);
    if (!created.load(std::memory_order_relaxed)) {
        instance = new IcmpLibrary("iphlpapi.dll");
        created.store(true, std::memory_order_release);
    }
    return instance;
}

template <class Function>
void IcmpLibrary::lookUp(Function& entry, const char* name) {
    entry = library_->getProcAddressAs<Function>(name);
}

IcmpLibrary::IcmpLibrary() = default;

IcmpLibrary::IcmpLibrary(const char* libraryName)
    : library_(new BasicDll<DefaultDllHandler>(libraryName, DefaultDllHandler())) {
    lookUp(IcmpCreateFile, "IcmpCreateFile");
    lookUp(IcmpCloseHandle, "IcmpCloseHandle");
    lookUp(IcmpSendEcho2, "IcmpSendEcho2");
}

// Never runs for the created table; it releases the library after a failed construction.
IcmpLibrary::~IcmpLibrary() = default;
