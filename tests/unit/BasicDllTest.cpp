#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "export/common/AnsiText.h"
#include "export/common/LibraryLoader.h"
#include "export/common/ModuleFileName.h"
#include "export/common/ModuleUseTable.h"
#include "export/common/basicdll.h"
#include "net/Win32Exception.h"
#include "os/OwnedModule.h"

namespace {

// A small system library that nothing else in the test process loads.
constexpr const char* kLibrary = "sensapi.dll";
constexpr const char* kExport = "IsNetworkAlive";

struct Notices {
    int loaded = 0;
    int unloading = 0;
    bool boundAtUnloading = false;  // the library was still loaded when onUnloading ran
    bool failOnLoaded = false;
};

class RecordingHandler {
public:
    // The null default only allows construction without arguments; both notices write through the
    // pointer unchecked, so a handler that is to be called needs a real one.
    explicit RecordingHandler(Notices* notices = nullptr) : notices_(notices) {}
    virtual ~RecordingHandler() = default;
    void onLoaded(BasicDll<RecordingHandler>&) {
        ++notices_->loaded;
        if (notices_->failOnLoaded) throw std::runtime_error("refused");
    }
    void onUnloading(BasicDll<RecordingHandler>& binding) {
        ++notices_->unloading;
        // Once the library is gone the lookup gives null, which differs from a handle the binding
        // still holds, so true means the notice came before the free.
        notices_->boundAtUnloading = ::GetModuleHandleA(kLibrary) == binding.getModule();
    }

private:
    Notices* notices_;
};

using Binding = BasicDll<RecordingHandler>;

// GetModuleHandleA takes no reference, so asking does not keep the library loaded.
bool libraryLoaded() { return ::GetModuleHandleA(kLibrary) != nullptr; }

class BasicDllTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(libraryLoaded()) << kLibrary << " is already loaded by the test process"; }
    std::uint32_t uses(HMODULE module) { return ModuleUseTable::process().useCount(module); }
    Notices notices;
};

TEST_F(BasicDllTest, BindingsShareOneCountAndTheLastReleaseFreesTheLibrary) {
    // Freeing must go with the last release, not with the binding that did the load: with true the
    // loading binding goes first and the second one has to free the library.
    for (const bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "released in binding order" : "released in reverse order");
        notices = Notices();
        auto first = std::make_unique<Binding>(kLibrary, RecordingHandler(&notices));
        // Kept as a plain value: after the last release it serves only as a key for useCount.
        const HMODULE module = first->getModule();
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(::GetModuleHandleA(kLibrary), module);
        EXPECT_EQ(notices.loaded, 1);
        EXPECT_EQ(uses(module), 1u);

        auto second = std::make_unique<Binding>(kLibrary, RecordingHandler(&notices));
        EXPECT_EQ(second->getModule(), module);
        EXPECT_EQ(notices.loaded, 1);  // found loaded, not loaded again
        EXPECT_EQ(uses(module), 2u);

        (firstGoesFirst ? first : second).reset();
        EXPECT_TRUE(libraryLoaded());
        EXPECT_EQ(notices.unloading, 0);
        EXPECT_EQ(uses(module), 1u);

        (firstGoesFirst ? second : first).reset();
        EXPECT_EQ(notices.unloading, 1);
        EXPECT_TRUE(notices.boundAtUnloading);
        EXPECT_FALSE(libraryLoaded());
        EXPECT_EQ(uses(module), 0u);
    }
}

TEST_F(BasicDllTest, ALibraryLoadedElsewhereIsTakenButNotFreed) {
    // The test holds the only loader reference. If the binding freed the library on leaving, it
    // would be gone too early; if the binding had added a reference, it would survive own.reset().
    OwnedModule own(::LoadLibraryA(kLibrary));
    ASSERT_TRUE(own);
    {
        Binding binding(kLibrary, RecordingHandler(&notices));
        EXPECT_EQ(binding.getModule(), own.get());
        EXPECT_EQ(binding.getName(), kLibrary);
        EXPECT_EQ(notices.loaded, 0);
        EXPECT_EQ(uses(own.get()), 1u);
    }
    EXPECT_EQ(notices.unloading, 0);
    EXPECT_EQ(uses(own.get()), 0u);
    EXPECT_TRUE(libraryLoaded()) << "the binding gave up a reference it did not take";
    own.reset();
    EXPECT_FALSE(libraryLoaded()) << "the binding took a reference of its own";
}

TEST_F(BasicDllTest, LookupGivesTheExportOrRaisesWithTheLookupError) {
    Binding binding(kLibrary, RecordingHandler(&notices));
    EXPECT_EQ(binding.getProcAddress(kExport), ::GetProcAddress(binding.getModule(), kExport));
    try {
        binding.getProcAddress("NoSuchExport");
        FAIL() << "nothing was raised";
    } catch (const Win32Exception& error) {
        EXPECT_EQ(error.getMessage(), "BasicDll<Handler>::getProcAddress() Unable to get proc address=NoSuchExport");
        EXPECT_EQ(error.getCode(), static_cast<std::uint32_t>(ERROR_PROC_NOT_FOUND));
        EXPECT_EQ(error.getFile(), "../../export\\common/basicdll");
    }
}

TEST_F(BasicDllTest, AMissingLibraryRaisesWithTheLoadError) {
    try {
        Binding binding("cvnt-no-such-library.dll", RecordingHandler(&notices));
        FAIL() << "nothing was raised";
    } catch (const Win32Exception& error) {
        EXPECT_EQ(error.getMessage(), "BasicDll<Handler>::init() Unable to load DLL=cvnt-no-such-library.dll");
        EXPECT_EQ(error.getCode(), static_cast<std::uint32_t>(ERROR_MOD_NOT_FOUND));
        EXPECT_EQ(error.getFile(), "../../export\\common/basicdll");
    }
    EXPECT_EQ(notices.loaded, 0);
}

TEST_F(BasicDllTest, AHandlerThatRefusesTheLoadLeavesTheLibraryFreed) {
    notices.failOnLoaded = true;
    // The exception leaves the constructor, so there is no finished binding whose destructor could
    // free the library; the load has to be undone before the exception gets out.
    EXPECT_THROW({ Binding binding(kLibrary, RecordingHandler(&notices)); }, std::runtime_error);
    EXPECT_EQ(notices.loaded, 1);
    EXPECT_FALSE(libraryLoaded());
}

TEST_F(BasicDllTest, ABindingWithTheDefaultHandlerFreesWhatItLoaded) {
    {
        BasicDll<DefaultDllHandler> binding(kLibrary);
        EXPECT_TRUE(libraryLoaded());
        EXPECT_NE(binding.getProcAddress(kExport), nullptr);
    }
    EXPECT_FALSE(libraryLoaded());
}

// --- a loaded module of the system library's name that lies elsewhere ---

// The path that the system gives for the test's own copy of the library; a failed query when
// `reportedFailure` is set. Every other module keeps its own path.
HMODULE watchedModule = nullptr;
std::wstring reportedPath;
bool reportedFailure = false;

DWORD WINAPI reportWatchedPath(HMODULE module, LPWSTR buffer, DWORD size) {
    if (module != watchedModule) return ::GetModuleFileNameW(module, buffer, size);
    if (reportedFailure) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (reportedPath.size() >= size) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    reportedPath.copy(buffer, reportedPath.size());
    buffer[reportedPath.size()] = L'\0';
    return static_cast<DWORD>(reportedPath.size());
}

struct Asked {
    std::wstring file;
    DWORD flags;
    bool operator==(const Asked& other) const { return file == other.file && flags == other.flags; }
};
void PrintTo(const Asked& a, std::ostream* out) { *out << AnsiText::fromWide(a.file) << " flags 0x" << std::hex << a.flags; }
std::vector<Asked> asked;

HMODULE WINAPI recordLoad(LPCWSTR file, HANDLE, DWORD flags) {
    asked.push_back(Asked{file, flags});
    return ::LoadLibraryExW(file, nullptr, flags);
}

// Without a trailing backslash.
std::wstring systemDirectory() {
    wchar_t path[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    return std::wstring(path, length);
}

std::wstring upperCase(std::wstring text) {
    for (wchar_t& c : text) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return text;
}

std::wstring withSlashes(std::wstring text) {
    for (wchar_t& c : text) {
        if (c == L'\\') c = L'/';
    }
    return text;
}

// GetModuleHandle of a bare name finds a module of that name whatever folder it was loaded from
// (a host program may load its own copy), so a module found by the system library's name is
// taken only when its path is the system folder's; any other is left alone and the library is
// loaded from the system folder by its full path. Under Wine the system gives one module for the
// name; the seam of the module's path shows what Windows may give.
TEST_F(BasicDllTest, AModuleOfTheNameIsTakenOnlyWhenItIsTheSystemFoldersCopy) {
    const std::wstring folder = systemDirectory();
    const std::wstring name = AnsiText::toWide(kLibrary);
    const std::wstring inSystem = folder + L"\\" + name;
    const std::wstring lastPart = folder.substr(folder.find_last_of(L'\\') + 1);
    struct PathCase {
        const char* what;
        std::wstring path;
        bool failure;
        bool taken;
    };
    const PathCase cases[] = {
        {"the system folder's", inSystem, false, true},
        {"in other letter case", upperCase(folder) + L"\\SensApi.DLL", false, true},
        {"through '..' and with '/'", withSlashes(folder + L"\\..\\" + lastPart + L"\\" + name), false, true},
        {"with the long-path prefix", L"\\\\?\\" + inSystem, false, true},
        {"beside the host program", L"C:\\Program Files\\Host\\" + name, false, false},
        {"below the system folder", folder + L"\\host\\" + name, false, false},
        {"in a folder named like the system folder and more", folder + L"x\\" + name, false, false},
        {"a path the system cannot give", L"", true, false},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        notices = Notices();
        asked.clear();
        OwnedModule own(::LoadLibraryW(inSystem.c_str()));
        ASSERT_TRUE(own);
        watchedModule = own.get();
        reportedPath = c.path;
        reportedFailure = c.failure;
        const ModuleFileName::QueryFunction previousQuery = ModuleFileName::replaceQueryFunction(&reportWatchedPath);
        const LibraryLoader::LoadFunction previousLoad = LibraryLoader::replaceLoadFunction(&recordLoad);
        {
            Binding binding(kLibrary, RecordingHandler(&notices));
            EXPECT_EQ(binding.getModule(), own.get());  // the system folder's, which Wine has once
            EXPECT_EQ(notices.loaded, c.taken ? 0 : 1);
            const std::vector<Asked> expected =
                c.taken ? std::vector<Asked>() : std::vector<Asked>{{inSystem, LOAD_LIBRARY_SEARCH_SYSTEM32}};
            EXPECT_EQ(asked, expected);
        }
        LibraryLoader::replaceLoadFunction(previousLoad);
        ModuleFileName::replaceQueryFunction(previousQuery);
        // A reference of its own is given back; the test's copy stays.
        EXPECT_EQ(notices.unloading, c.taken ? 0 : 1);
        EXPECT_TRUE(libraryLoaded());
        own.reset();
        EXPECT_FALSE(libraryLoaded());
    }
}

}  // namespace
