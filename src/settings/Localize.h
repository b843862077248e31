#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

// One row of the product family's brand table.
struct BrandRow {
    char brandCode[3];      // compared, without regard to case, with a module's brand code
    char companyKey[33];    // the key under "Software\" for the brand
    std::uint32_t flag;     // not read by the plug-in
    char companyName[20];   // not read by the plug-in
};

// The module's identity, one instance per process: its handle, file name and local id. The
// local id is the first four characters of the file name after every A to Z of the full path
// has been lowered ("cvntncf.dll" gives "cvnt"); its first two are the brand code, which selects
// the company key under which the module keeps its settings:
//     HKEY_LOCAL_MACHINE\Software\<company key>\Pcm\Shared\       (area 1, every module)
//     HKEY_LOCAL_MACHINE\Software\<company key>\Pcm\Local\<id>\   (area 0, this module)
class Localize {
public:
    static constexpr std::size_t kBrandRows = 16;
    // The company key of a module whose brand code is in no row.
    static constexpr const char* kFallbackCompanyKey = "Corvane Tools";

    // Creates the instance for `module` unless there is one; a later call changes nothing.
    // Raises Win32Exception when the module's file name cannot be read.
    static void createInstance(HMODULE module);
    // The instance; raises Exception when createInstance has not run.
    static Localize& getInstance();

    HMODULE getModule() const { return module_; }
    const std::string& getLocalId() const { return localId_; }
    // The full path in UTF-16, of any length, as the system reports it.
    const std::wstring& getModuleFileName() const { return moduleFileName_; }

    // Writes the local id of `module` (up to four characters and a NUL) into `out`; false when
    // the module's file name cannot be read.
    static bool GetLocalId(HMODULE module, char out[5]);
    // "Software\<company key>", the base path "Software\<company key>\Pcm\" and the area paths
    // (0 local, 1 shared) of `module`, each ending in a backslash.
    static std::string getCompanyKey(HMODULE module);
    static std::string getBasePath(HMODULE module);
    static std::string getRootPath(HMODULE module, int area);

    // The rules behind the paths, on plain texts. localIdOf takes a full path as the system
    // reports it; companyKeyOf searches `rows` in order (the product family's table by default)
    // and gives the company key alone, without "Software\".
    static std::string localIdOf(const std::string& fullPath);
    static std::string companyKeyOf(const std::string& localId, const BrandRow* rows = nullptr, std::size_t count = 0);
    static std::string rootPathOf(const std::string& basePath, const std::string& localId, int area);
    static const BrandRow* brandTable();

private:
    explicit Localize(HMODULE module);

    HMODULE module_;
    std::string localId_;
    std::wstring moduleFileName_;
};
