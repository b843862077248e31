/*
 * Checks that Initialize() builds the two registries, the two service entries and the
 * configuration factory, and that Uninitialize() takes them all down. The objects are process-wide
 * singletons, so a test that left them behind would change the next one; the fixture therefore
 * ends with Uninitialize(). Two helpers check the full state and the empty state, and the tests
 * call them between the steps of a lifecycle.
 */
#include <gtest/gtest.h>

#include "entry/Exports.h"
#include "framework/ComponentFactoryRegistry.h"
#include "framework/ServiceEntry.h"
#include "framework/ServiceRegistry.h"
#include "protocol/ConfigurationFactory.h"
#include "protocol/HostConfigEntry.h"
#include "protocol/NetworkScanEntry.h"

namespace {

class ModuleLifecycle : public ::testing::Test {
protected:
    // Runs even after a test that has uninitialized already; the second call finds nothing to
    // destroy and returns 0.
    void TearDown() override { Uninitialize(); }

    // Every singleton of this issue exists and each entry and factory sits in its registry.
    static void expectRegistered() {
        // existingInstance() gives null when there is no instance, whereas getInstance() would
        // create one and hide a failed Initialize().
        ServiceRegistry* services = ServiceRegistry::existingInstance();
        ComponentFactoryRegistry* factories = ComponentFactoryRegistry::existingInstance();
        ASSERT_NE(services, nullptr);
        ASSERT_NE(factories, nullptr);
        // The exists() checks come first because the getInstance() calls below would otherwise
        // create what is missing.
        ASSERT_TRUE(HostConfigEntry::exists());
        ASSERT_TRUE(NetworkScanEntry::exists());
        ASSERT_TRUE(ConfigurationFactory::exists());
        EXPECT_EQ(services->findEntry("_host-config"), HostConfigEntry::getInstance());
        EXPECT_EQ(services->findEntry("_network-scan"), NetworkScanEntry::getInstance());
        EXPECT_EQ(factories->findFactory("configuration"), ConfigurationFactory::getInstance());
    }

    static void expectNoneExists() {
        EXPECT_EQ(ServiceRegistry::existingInstance(), nullptr);
        EXPECT_EQ(ComponentFactoryRegistry::existingInstance(), nullptr);
        EXPECT_FALSE(HostConfigEntry::exists());
        EXPECT_FALSE(NetworkScanEntry::exists());
        EXPECT_FALSE(ConfigurationFactory::exists());
    }
};

TEST_F(ModuleLifecycle, InitializeCreatesTheRegistriesWithTheirEntriesAndUninitializeDestroysThem) {
    expectNoneExists();
    EXPECT_EQ(Initialize(), 0u);
    expectRegistered();
    EXPECT_EQ(Uninitialize(), 0u);
    expectNoneExists();

    EXPECT_EQ(Initialize(), 0u);  // a later Initialize starts afresh
    expectRegistered();
}

TEST_F(ModuleLifecycle, ASecondInitializeCreatesNothingNew) {
    EXPECT_EQ(Initialize(), 0u);
    ServiceRegistry* services = ServiceRegistry::existingInstance();
    ComponentFactoryRegistry* factories = ComponentFactoryRegistry::existingInstance();
    ConfigurationFactory* configuration = ConfigurationFactory::getInstance();
    EXPECT_EQ(Initialize(), 0u);
    // Comparing addresses shows that the objects were kept, not replaced by equal ones.
    EXPECT_EQ(ServiceRegistry::existingInstance(), services);
    EXPECT_EQ(ComponentFactoryRegistry::existingInstance(), factories);
    EXPECT_EQ(ConfigurationFactory::getInstance(), configuration);
    expectRegistered();
}

TEST_F(ModuleLifecycle, ARegistryCreatedOnFirstUseIsKeptByInitialize) {
    ServiceEntry extra;
    ServiceRegistry* early = ServiceRegistry::getInstance();
    early->registerEntry("_extra", &extra);
    EXPECT_EQ(Initialize(), 0u);
    EXPECT_EQ(ServiceRegistry::existingInstance(), early);
    EXPECT_EQ(early->findEntry("_extra"), &extra);
    expectRegistered();
    // Called here and not left to TearDown(), since the registry holds a pointer to extra, which
    // ends with the test body.
    EXPECT_EQ(Uninitialize(), 0u);
    expectNoneExists();
}

TEST_F(ModuleLifecycle, UninitializeWithoutInitializeReturnsZero) {
    EXPECT_EQ(Uninitialize(), 0u);
    expectNoneExists();
}

}  // namespace
