#pragma once

#include <windows.h>

#include <string>
#include <utility>

#include "export/common/AnsiText.h"
#include "export/common/DefaultDllHandler.h"
#include "export/common/LibraryLoader.h"
#include "export/common/ModuleUseTable.h"
#include "net/Win32Exception.h"
#include "os/CriticalSectionLock.h"
#include "os/OwnedModule.h"
#include "os/ProcAddress.h"

// One binding of a library, counted in the process-wide module use table. `Handler` is told when
// the binding loads the library (onLoaded) and before it frees it (onUnloading).
//
// A binding that finds its library already loaded takes no reference of its own: it neither
// calls onLoaded nor, at the last release, onUnloading and FreeLibrary. The library is freed
// only when the last binding goes and one of the bindings loaded it.
template <class Handler>
class BasicDll {
public:
    BasicDll(const std::string& name, Handler handler) : module_(nullptr), handler_(std::move(handler)) { init(name); }
    explicit BasicDll(const std::string& name) : BasicDll(name, Handler()) {}
    virtual ~BasicDll() { release(); }
    BasicDll(const BasicDll&) = delete;
    BasicDll& operator=(const BasicDll&) = delete;

    // Binds the library `name` (a binding held before is released first): a bare name is a
    // library of the system and is loaded from the system folder only, a name with a folder is
    // that file, its 8-bit text read in the ANSI code page. Raises Win32Exception when the
    // library cannot be loaded.
    //
    // GetModuleHandle of a bare name finds a module of that base name loaded from any folder (a
    // host program may have loaded a copy of its own), so a module found by a bare name is taken
    // only when it is the system folder's copy; otherwise the system folder's is loaded by its
    // full path.
    void init(const std::string& name) {
        release();
        CriticalSectionLock guard(ModuleUseTable::process().lock());
        name_ = name;
        const std::wstring wideName = AnsiText::toWide(name_);
        const bool systemLibrary = name_.find('\\') == std::string::npos;
        HMODULE found = ::GetModuleHandleW(wideName.c_str());
        if (found != nullptr && systemLibrary && !LibraryLoader::isSystemFoldersCopy(found, name_)) found = nullptr;
        if (found != nullptr) {
            ModuleUseTable::process().addUse(found, OwnedModule());
            module_ = found;
            return;
        }
        HMODULE loaded = systemLibrary ? LibraryLoader::loadSystemLibrary(name_) : LibraryLoader::loadFromPath(wideName);
        if (loaded == nullptr) {
            const DWORD code = ::GetLastError();
            throw Win32Exception("BasicDll<Handler>::init() Unable to load DLL=" + name_, code, kFile, __LINE__);
        }
        OwnedModule reference(loaded);
        module_ = loaded;
        try {
            handler_.onLoaded(*this);
            ModuleUseTable::process().addUse(loaded, std::move(reference));
        } catch (...) {
            module_ = nullptr;  // the reference frees the library on the way out
            throw;
        }
    }

    // The bound library's export `name` as a pointer to the function type `Function`; raises
    // Win32Exception when there is none.
    template <class Function>
    Function getProcAddressAs(const std::string& name) const {
        if (module_ == nullptr) {
            throw Win32Exception("BasicDll<Handler>::getProcAddress() Unable to get proc address=" + name,
                                 ERROR_INVALID_HANDLE, kFile, __LINE__);
        }
        const Function address = ::getProcAddressAs<Function>(module_, name.c_str());
        if (address == nullptr) {
            const DWORD code = ::GetLastError();
            throw Win32Exception("BasicDll<Handler>::getProcAddress() Unable to get proc address=" + name, code,
                                 kFile, __LINE__);
        }
        return address;
    }
    // The address of the bound library's export `name`, untyped.
    FARPROC getProcAddress(const std::string& name) const { return getProcAddressAs<FARPROC>(name); }

    const std::string& getName() const { return name_; }
    // The bound module; null when nothing is bound.
    HMODULE getModule() const { return module_; }
    Handler& getHandler() { return handler_; }

private:
    static constexpr const char* kFile = "../../export\\common/basicdll";

    // Gives this binding's use back; never raises.
    void release() noexcept {
        if (module_ == nullptr) return;
        try {
            CriticalSectionLock guard(ModuleUseTable::process().lock());
            OwnedModule reference = ModuleUseTable::process().removeUse(module_);
            // Frees the library at the end of this block, still under the lock, also when the
            // handler raises.
            if (reference) handler_.onUnloading(*this);
        } catch (...) {
        }
        module_ = nullptr;
    }

    std::string name_;
    HMODULE module_;
    Handler handler_;
};
