#pragma once
// The base of tests that run searches through the plug-in's process-wide objects: Initialize
// before each test, and after it the discovery factory registered again (a test may put a
// factory of its own in its place) before Uninitialize.

#include <gtest/gtest.h>

#include "discovery/DiscoveryFactory.h"
#include "entry/Exports.h"
#include "framework/ComponentFactoryRegistry.h"

class InitializedPluginTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Initialize(), 0u); }
    void TearDown() override {
        if (ComponentFactoryRegistry* registry = ComponentFactoryRegistry::existingInstance()) {
            registry->registerFactory(*DiscoveryFactory::getInstance());
        }
        Uninitialize();
    }
};
