/*
 * Binds and releases a real system library through BasicDll and checks who loads it, who frees it
 * and what the handler is told. The handler is passed by value, so its copies write through one
 * pointer into the fixture's Notices, which outlives the bindings and is read after they are gone.
 * The process-wide use table gives the number of bindings, the loader the actual presence of the
 * library. A test has to leave the library unloaded, because SetUp fails the next one otherwise.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <stdexcept>
#include <string>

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

}  // namespace
