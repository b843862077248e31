/*
 * Loads a DLL, looks up seven exports by name and forwards each PluginApi call to the matching
 * function pointer. The constructor does the work that can fail: it loads the module and then
 * binds one export after another, and a failure at any of these steps throws CallFailure with the
 * call's name and its Win32 code. After that the forwarding methods pass arguments and result
 * codes through unchanged. The version bytes come from the same module, through a static helper
 * that takes a module handle.
 */
#include "PluginLibrary.h"

#include "CallFailure.h"

namespace {

HMODULE loadLibrary(const std::string& path) {
    HMODULE module = ::LoadLibraryA(path.c_str());
    if (module == nullptr) {
        // Read before the message is built, because the string work in between could change the
        // thread's last error.
        const DWORD code = ::GetLastError();
        throw CallFailure("LoadLibraryA(" + path + ")", code);
    }
    return module;
}

}  // namespace

// GetProcAddress returns a generic function pointer; going through void(*)() is the
// documented way to turn it into the export's real type.
template <typename Fn>
Fn PluginLibrary::bind(const char* name) const {
    const FARPROC proc = ::GetProcAddress(module_.get(), name);
    if (proc == nullptr) {
        const DWORD code = ::GetLastError();
        throw CallFailure(std::string("GetProcAddress(") + name + ")", code);
    }
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

// Members are initialized in the order the class declares them, so module_ has to stay declared
// before the function pointers: bind reads it. If a bind throws, the module_ already built is
// destroyed during unwinding.
PluginLibrary::PluginLibrary(const std::string& path)
    : module_(loadLibrary(path)),
      initialize_(bind<VoidFn>("Initialize")),
      uninitialize_(bind<VoidFn>("Uninitialize")),
      discover_(bind<TextFn>("Discover")),
      enumerate_(bind<EnumerateFn>("Enumerate")),
      configure_(bind<ConfigureFn>("Configure")),
      resolveHostName_(bind<ResolveFn>("ResolveHostName")),
      registerRemoteSubnets_(bind<TextFn>("RegisterRemoteSubnets")) {}

std::uint32_t PluginLibrary::initialize() { return initialize_(); }

std::uint32_t PluginLibrary::uninitialize() { return uninitialize_(); }

std::uint32_t PluginLibrary::discover(const char* parameters) { return discover_(parameters); }

std::uint32_t PluginLibrary::enumerate(char* buffer, std::uint32_t bufferSize, std::uint32_t* neededSize,
                                       const char* filter) {
    return enumerate_(buffer, bufferSize, neededSize, filter);
}

std::uint32_t PluginLibrary::configure(const char* device, const char* parameters) {
    return configure_(device, parameters);
}

std::uint32_t PluginLibrary::resolveHostName(const char* hostName, char* buffer, std::uint32_t bufferSize,
                                             std::uint32_t* neededSize) {
    return resolveHostName_(hostName, buffer, bufferSize, neededSize);
}

std::uint32_t PluginLibrary::registerRemoteSubnets(const char* parameters) {
    return registerRemoteSubnets_(parameters);
}

std::string PluginLibrary::versionResource() { return versionResourceOf(module_.get()); }

// A resource stays mapped while its module is loaded; LoadResource needs no release. The ids
// are those of winver.h (VS_VERSION_INFO, RT_VERSION), which WIN32_LEAN_AND_MEAN may leave out.
std::string PluginLibrary::versionResourceOf(HMODULE module) {
    constexpr WORD kVersionInfoId = 1;
    constexpr WORD kVersionResourceType = 16;
    const HRSRC found =
        ::FindResourceA(module, MAKEINTRESOURCEA(kVersionInfoId), MAKEINTRESOURCEA(kVersionResourceType));
    if (found == nullptr) return std::string();
    const HGLOBAL loaded = ::LoadResource(module, found);
    const DWORD size = ::SizeofResource(module, found);
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (data == nullptr || size == 0) return std::string();
    // The explicit size keeps the zero bytes of the binary resource, where a plain C string would
    // end at the first one. The result is a copy and outlives the module.
    return std::string(static_cast<const char*>(data), size);
}
