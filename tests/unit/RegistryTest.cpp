#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/ChainReturn.h"
#include "framework/Component.h"
#include "framework/ComponentFactory.h"
#include "framework/ComponentFactoryRegistry.h"
#include "framework/NullComponent.h"
#include "framework/ServiceEntry.h"
#include "framework/ServiceMessage.h"
#include "framework/ServiceRegistry.h"
#include "net/ByteBuffer.h"
#include "os/CriticalSection.h"
#include "protocol/HostConfigEntry.h"
#include "protocol/NetworkScanEntry.h"

namespace {

using Log = std::vector<std::string>;

// Notes its own destruction in a log.
class LoggedComponent : public Component {
public:
    // Only a reference to the log is kept, so the log has to outlive the component: the destructor
    // still writes to it.
    LoggedComponent(const std::string& what, Log& log) : what_(what), log_(log) {}
    ~LoggedComponent() override { log_.push_back(what_); }

private:
    std::string what_;
    Log& log_;
};

// A chain factory of the tests, built the way the plug-in's chain factories are.
class TestChainFactory : public ComponentFactory {
public:
    // `text` is what getText answers; left empty, the factory has none to offer.
    TestChainFactory(const std::string& name, Log& log, const std::string& text = std::string())
        : name_(name), text_(text), log_(log) {}

    Component* create(Component* caller, const std::string& name, const std::string& parameters) override {
        lastName = name;
        lastParameters = parameters;
        auto top = std::make_unique<LoggedComponent>(name_ + " top", log_);
        auto bottom = std::make_unique<LoggedComponent>(name_ + " bottom", log_);
        return linkChain(name_, *caller, std::move(top), std::move(bottom));
    }
    void destroy(Component* component) override {
        ++destroys;
        destroyChain(component);
    }
    std::string getText() const override { return text_; }
    std::string getName() const override {
        lockDepthAtGetName = ComponentFactoryRegistry::creationLock().depth();
        return name_;
    }

    std::string lastName;
    std::string lastParameters;
    int destroys = 0;
    // Mutable because getName is const; it keeps the depth of the latest call only.
    mutable std::uint32_t lockDepthAtGetName = 0;

private:
    std::string name_;
    std::string text_;
    Log& log_;
};

TEST(ComponentFactory, TheDefaultFactoryHandsOutTheOneNullComponent) {
    ComponentFactory factory;
    EXPECT_EQ(factory.getName(), "default");
    EXPECT_EQ(factory.getText(), "");
    Component caller;
    Component* first = factory.create(&caller, "discovery", "<IPPORT>5353</IPPORT>");
    // Neither a null caller nor empty texts matter, since the default factory uses none of its
    // arguments.
    Component* second = factory.create(nullptr, "", "");
    EXPECT_EQ(first, &NullComponent::instance());
    EXPECT_EQ(second, first);
    EXPECT_EQ(caller.getLink(0), nullptr);  // nothing is linked
    factory.destroy(first);                 // does nothing: the instance lives on
    EXPECT_EQ(NullComponent::instance().getName(), "null");
    factory.setName("renamed");
    EXPECT_EQ(factory.getName(), "renamed");
}

TEST(ComponentFactory, AChainHangsAtTheCallerAndTurnsAtItsBottom) {
    Log log;
    TestChainFactory factory("configuration", log);
    Component caller;
    // The requested name differs from the factory's on purpose: the check of the top's name below
    // shows which of the two counts.
    Component* top = factory.create(&caller, "ignored", "<A>1</A>");
    ASSERT_NE(top, nullptr);
    Component* bottom = top->getLink(1);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(top->getName(), "configuration");
    // Link 0 leads up and link 1 leads down. The caller's own link 0 is the exception, as it
    // points to the chain hanging at it.
    EXPECT_EQ(top->getLink(0), &caller);
    EXPECT_EQ(bottom->getLink(0), top);
    // The bottom is its own lower neighbour, so following link 1 from there stays in the chain
    // instead of giving null.
    EXPECT_EQ(bottom->getLink(1), bottom);
    EXPECT_EQ(caller.getLink(0), top);

    factory.destroy(top);
    // The bottom goes first; it is reached through the top, so the top has to live until then.
    EXPECT_EQ(log, (Log{"configuration bottom", "configuration top"}));
    // The address is only compared here. The component behind it is deleted, so a caller that
    // lives on must not follow this link.
    EXPECT_EQ(caller.getLink(0), top);  // the caller's link is not touched
}

TEST(ComponentFactory, DestroyingATopWithoutBottomDeletesTheTopAlone) {
    Log log;
    TestChainFactory factory("discovery", log);
    // This component was never linked into a chain, so there is no bottom to delete before it.
    factory.destroy(new LoggedComponent("lonely top", log));
    EXPECT_EQ(log, Log{"lonely top"});
}

class FactoryRegistry : public ::testing::Test {
protected:
    FactoryRegistry() : discovery("discovery", log), configuration("configuration", log) {
        // Registered against name order, so that name order is what the registry shows.
        registry.registerFactory(discovery);
        registry.registerFactory(configuration);
    }
    // The order of these members matters. The factories are built with a reference to the log, so
    // it comes first; destruction runs backwards, and the registry goes before the factories
    // registered in it.
    Log log;
    TestChainFactory discovery;
    TestChainFactory configuration;
    ComponentFactoryRegistry registry;
    Component caller;
};

TEST_F(FactoryRegistry, BuildsOnlyForAnExactlyMatchingName) {
    struct NameCase {
        const char* name;
        // Null marks a name for which nothing may be built.
        TestChainFactory* factory;
    };
    const NameCase cases[] = {
        {"discovery", &discovery},
        {"configuration", &configuration},
        {"Discovery", nullptr},  // names are case-sensitive
        {"discovery ", nullptr},
        {"", nullptr},
        {"default", nullptr},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        Component* top = registry.create(&caller, c.name, "<IPPORT>5353</IPPORT>");
        if (c.factory == nullptr) {
            EXPECT_EQ(top, nullptr);
            continue;
        }
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->getName(), c.name);
        EXPECT_EQ(c.factory->lastName, c.name);
        EXPECT_EQ(c.factory->lastParameters, "<IPPORT>5353</IPPORT>");
        // The registry gets only the component and has to find the factory by the component's
        // name.
        registry.destroy(top);
        EXPECT_EQ(c.factory->destroys, 1);
    }
    // The log spans the whole loop: one chain per matching name, each destroyed from the bottom
    // up, and nothing from the other names.
    EXPECT_EQ(log, (Log{"discovery bottom", "discovery top", "configuration bottom", "configuration top"}));
}

TEST_F(FactoryRegistry, DestroyAsksTheFactoryNamedByTheComponentOnly) {
    auto stranger = std::make_unique<LoggedComponent>("stranger", log);
    stranger->setName("elsewhere");
    // No factory has this name, so the component stays with its owner. Deleting it here would show
    // up in the log.
    registry.destroy(stranger.get());
    registry.destroy(nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(discovery.destroys + configuration.destroys, 0);
}

TEST_F(FactoryRegistry, ABuiltChainGoesBackToTheFactoryThatBuiltItOnEveryWayOut) {
    const struct {
        const char* why;
        const char* name;
        void (*letGo)(OwnedChain& chain);
    } cases[] = {
        {"its holder's scope ends", "discovery", [](OwnedChain&) {}},
        {"it is reset", "configuration", [](OwnedChain& chain) { chain.reset(); }},
        {"it moves to another holder, whose scope ends", "discovery",
         [](OwnedChain& chain) { const OwnedChain other = std::move(chain); }},
        {"an exception leaves the holder's scope", "configuration",
         [](OwnedChain&) {
             try {
                 throw std::runtime_error("half way");
             } catch (const std::runtime_error&) {
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        log.clear();
        discovery.destroys = 0;
        configuration.destroys = 0;
        TestChainFactory& builder = std::string(c.name) == "discovery" ? discovery : configuration;
        TestChainFactory& other = &builder == &discovery ? configuration : discovery;
        {
            OwnedChain chain = registry.build(&caller, c.name, "<A>1</A>");
            ASSERT_TRUE(chain);
            EXPECT_EQ(chain->getName(), c.name);
            EXPECT_EQ(caller.getLink(0), chain.get());
            EXPECT_EQ(chain.get_deleter().factory(), &registry);
            c.letGo(chain);
        }
        EXPECT_EQ(builder.destroys, 1) << "handed back once";
        EXPECT_EQ(other.destroys, 0);
        const std::string bottom = std::string(c.name) + " bottom";
        const std::string top = std::string(c.name) + " top";
        EXPECT_EQ(log, (Log{bottom, top})) << "the factory deletes what it built, bottom first";
    }
}

TEST_F(FactoryRegistry, BuildOfANameWithoutAFactoryIsEmptyAndHandsNothingBack) {
    {
        const OwnedChain chain = registry.build(&caller, "Discovery", "");
        EXPECT_FALSE(chain);
    }
    EXPECT_EQ(discovery.destroys + configuration.destroys, 0);
    EXPECT_TRUE(log.empty());
}

TEST(ComponentFactory, AFactorysOwnBuildHandsTheChainBackToItself) {
    Log log;
    TestChainFactory factory("discovery", log);
    Component caller;
    {
        const OwnedChain chain = factory.build(&caller, "discovery", "");
        ASSERT_TRUE(chain);
        EXPECT_EQ(chain.get_deleter().factory(), &factory);
    }
    EXPECT_EQ(factory.destroys, 1);
    EXPECT_EQ(log, (Log{"discovery bottom", "discovery top"}));
}

TEST_F(FactoryRegistry, AfterUnregisteringAFactoryItsNameBuildsAndDestroysNothing) {
    Component* top = registry.create(&caller, "discovery", "");
    ASSERT_NE(top, nullptr);
    registry.unregisterFactory(discovery);
    EXPECT_EQ(registry.findFactory("discovery"), nullptr);
    EXPECT_EQ(registry.create(&caller, "discovery", ""), nullptr);
    // The chain was built while its factory was registered, but the lookup happens on destroying.
    // Without a factory the chain is left alone and stays alive.
    registry.destroy(top);
    EXPECT_EQ(discovery.destroys, 0);
    EXPECT_TRUE(log.empty());
    EXPECT_NE(registry.create(&caller, "configuration", ""), nullptr);  // the other stays
    // The factory itself still works and frees the chain that the registry could not.
    discovery.destroy(top);
    // The pointer to the configuration chain was not kept, but building it set the caller's link 0
    // to its top, which is used here to free it.
    registry.destroy(caller.getLink(0));
}

TEST_F(FactoryRegistry, ASecondFactoryOfATakenNameReplacesTheFirst) {
    TestChainFactory replacement("discovery", log);
    registry.registerFactory(replacement);
    EXPECT_EQ(registry.findFactory("discovery"), &replacement);
    // The same name serves both steps: the replacement builds the chain and also destroys it.
    registry.destroy(registry.create(&caller, "discovery", "x"));
    EXPECT_EQ(replacement.lastParameters, "x");
    // Still empty, so the replaced factory was not asked to build.
    EXPECT_EQ(discovery.lastParameters, "");
}

TEST_F(FactoryRegistry, TextIsTheFirstNonEmptyOneInNameOrder) {
    EXPECT_EQ(registry.getText(), "");  // the chain factories have none
    struct TextCase {
        const char* configurationText;
        const char* discoveryText;
        const char* expected;
    };
    // Name order puts configuration before discovery although discovery is registered first. In
    // the first row configuration has no text and is skipped; in the second both have one and
    // configuration wins.
    const TextCase cases[] = {
        {"", "from discovery", "from discovery"},
        {"from configuration", "from discovery", "from configuration"},
        {"from configuration", "", "from configuration"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.expected);
        // A registry per row keeps out the fixture's factories, which have no text.
        ComponentFactoryRegistry own;
        TestChainFactory first("discovery", log, c.discoveryText);
        TestChainFactory second("configuration", log, c.configurationText);
        own.registerFactory(first);
        own.registerFactory(second);
        EXPECT_EQ(own.getText(), c.expected);
    }
}

TEST_F(FactoryRegistry, RegisteringHoldsTheCreationLockAndUnregisteringDoesNot) {
    TestChainFactory probe("probe", log);
    registry.registerFactory(probe);
    EXPECT_GE(probe.lockDepthAtGetName, 1u);
    registry.unregisterFactory(probe);
    // The value was at least 1 after registering, so a 0 also proves that unregistering asked for
    // the name again.
    EXPECT_EQ(probe.lockDepthAtGetName, 0u);
    EXPECT_EQ(ComponentFactoryRegistry::creationLock().depth(), 0u);
}

// Records when it is asked, and answers with its label.
class RecordingEntry : public ServiceEntry {
public:
    RecordingEntry(const std::string& label, Log& log) : label_(label), log_(log) {}
    // The label goes both to the log and into the message, so the order of the calls can be
    // compared with the order of the results.
    void readAnswers(ServiceMessage& message) override {
        log_.push_back("read " + label_);
        message.addResult(label_);
    }
    // Only the call is noted; no question is added to the message.
    void addQuery(ServiceMessage&) override { log_.push_back("query " + label_); }

private:
    std::string label_;
    Log& log_;
};

std::list<std::string> resultsOf(const ServiceMessage& message) {
    std::list<std::string> results;
    message.copyResults(results);
    return results;
}

TEST(ServiceRegistry, AsksEveryEntryInLabelOrder) {
    Log log;
    RecordingEntry networkScan("_network-scan", log);
    RecordingEntry hostConfig("_host-config", log);
    ServiceRegistry registry;
    // Registered against label order: "_host-config" sorts before "_network-scan" and must be
    // asked first in both walks.
    registry.registerEntry("_network-scan", &networkScan);
    registry.registerEntry("_host-config", &hostConfig);
    ServiceMessage message;
    registry.addQuery(message);
    registry.readAnswers(message);
    EXPECT_EQ(log, (Log{"query _host-config", "query _network-scan", "read _host-config", "read _network-scan"}));
    EXPECT_EQ(resultsOf(message), (std::list<std::string>{"_host-config", "_network-scan"}));
}

TEST(ServiceRegistry, AsksNoEntryThatIsUnregisteredOrReplaced) {
    Log log;
    RecordingEntry first("first", log);
    RecordingEntry replacement("replacement", log);
    RecordingEntry gone("gone", log);
    ServiceRegistry registry;
    registry.registerEntry("a", &first);
    // A label holds one entry, so this takes the place of `first` without an unregister in
    // between.
    registry.registerEntry("a", &replacement);
    registry.registerEntry("b", &gone);
    registry.unregisterEntry("b");
    // An unknown label is accepted and changes nothing.
    registry.unregisterEntry("never registered");
    ServiceMessage message;
    registry.addQuery(message);
    EXPECT_EQ(log, Log{"query replacement"});
}

// Unregisters another label while it is asked, as an entry's destructor could.
class UnregisteringEntry : public ServiceEntry {
public:
    UnregisteringEntry(ServiceRegistry& registry, const std::string& victim) : registry_(registry), victim_(victim) {}
    // Changes the registry from inside its own walk, so the walk may not rely on the entries
    // staying as they were when it began.
    void addQuery(ServiceMessage&) override { registry_.unregisterEntry(victim_); }

private:
    ServiceRegistry& registry_;
    std::string victim_;
};

// The entry at "a" removes "b", which is the very next one. The walk must neither ask "b" nor stop
// there, but go on to "c". The remover logs nothing, so one line is expected.
TEST(ServiceRegistry, AnEntryRemovedDuringTheWalkIsNotAsked) {
    Log log;
    ServiceRegistry registry;
    UnregisteringEntry remover(registry, "b");
    RecordingEntry later("b", log);
    RecordingEntry last("c", log);
    registry.registerEntry("a", &remover);
    registry.registerEntry("b", &later);
    registry.registerEntry("c", &last);
    ServiceMessage message;
    registry.addQuery(message);
    EXPECT_EQ(log, Log{"query c"});
}

// More entries than the registry copies the labels of on the stack: each still asked once, in
// label order, one removed during the walk not at all.
TEST(ServiceRegistry, AsksManyEntriesInLabelOrder) {
    for (const std::size_t count : {std::size_t{3}, std::size_t{4}, std::size_t{5}, std::size_t{9}}) {
        SCOPED_TRACE(count);
        Log log;
        ServiceRegistry registry;
        std::list<RecordingEntry> entries;
        UnregisteringEntry remover(registry, "label-1");
        registry.registerEntry("label-0", &remover);
        Log expected;
        for (std::size_t at = count; at-- > 1;) {
            const std::string label = "label-" + std::to_string(at);
            entries.emplace_back(label, log);
            registry.registerEntry(label, &entries.back());
        }
        for (std::size_t at = 2; at < count; ++at) expected.push_back("query label-" + std::to_string(at));
        ServiceMessage message;
        registry.addQuery(message);
        EXPECT_EQ(log, expected);
    }
}

TEST(ServiceEntry, ThePlainEntryAsksNothingAndAnswersOneEmptyText) {
    ServiceEntry entry;
    ServiceMessage message;
    entry.addQuery(message);
    entry.readAnswers(message);
    // One result that is empty is not the same as no results.
    EXPECT_EQ(resultsOf(message), std::list<std::string>{""});
    // The braces are needed: with round brackets the line would declare a function instead of a
    // buffer.
    ByteBuffer out(std::string{});
    message.serialize(out);
    EXPECT_EQ(out.remaining(), 12u);  // the header alone: no question was added
}

// The process-wide service singletons, removed again after each test.
class ServiceSingletons : public ::testing::Test {
protected:
    // The entries go before the registry they are registered in. A test may have destroyed some of
    // them already, so destroying must also work when there is no instance.
    void TearDown() override {
        NetworkScanEntry::destroyInstance();
        HostConfigEntry::destroyInstance();
        ServiceRegistry::destroyInstance();
    }
};

TEST_F(ServiceSingletons, EachEntryIsRegisteredUnderItsLabelWhileItExists) {
    // Guards against an instance left by an earlier test, which would make the registration checks
    // below meaningless.
    ASSERT_FALSE(HostConfigEntry::exists());
    HostConfigEntry* hostConfig = HostConfigEntry::getInstance();
    NetworkScanEntry* networkScan = NetworkScanEntry::getInstance();
    // Only looks for the registry, unlike getInstance, so it shows that the entries brought it
    // into being.
    ServiceRegistry* registry = ServiceRegistry::existingInstance();
    ASSERT_NE(registry, nullptr);  // created by the first entry
    EXPECT_EQ(registry->findEntry("_host-config"), hostConfig);
    EXPECT_EQ(registry->findEntry("_network-scan"), networkScan);
    EXPECT_EQ(HostConfigEntry::serviceLabel(), "_host-config");
    EXPECT_EQ(NetworkScanEntry::serviceLabel(), "_network-scan");

    NetworkScanEntry::destroyInstance();
    // The registry forgets the label when the entry goes; otherwise it would keep a pointer to a
    // deleted object.
    EXPECT_EQ(registry->findEntry("_network-scan"), nullptr);
    EXPECT_EQ(registry->findEntry("_host-config"), hostConfig);
    HostConfigEntry::destroyInstance();
    EXPECT_EQ(registry->findEntry("_host-config"), nullptr);
}

TEST_F(ServiceSingletons, AnEntryOutlivingItsRegistryDoesNotBringItBack) {
    HostConfigEntry::getInstance();
    ServiceRegistry::destroyInstance();
    // The entry goes after its registry. Had it fetched the registry through getInstance to
    // unregister, a new one would have been created.
    HostConfigEntry::destroyInstance();
    EXPECT_EQ(ServiceRegistry::existingInstance(), nullptr);
}

TEST_F(ServiceSingletons, TheQueryAsksForHostConfigBeforeNetworkScan) {
    // Created in reverse, so the order in the message can only come from the labels.
    NetworkScanEntry::getInstance();
    HostConfigEntry::getInstance();
    ServiceMessage message;
    ServiceRegistry::getInstance()->addQuery(message);
    ByteBuffer out(std::string{});
    message.serialize(out);
    // The 12 bytes of header, 29 of the first question and 30 of the second, whose label is one
    // character longer.
    ASSERT_EQ(out.remaining(), 71u);
    // Built with an explicit length, because the message may hold zero bytes that would end a
    // plain C string.
    const std::string bytes(reinterpret_cast<const char*>(out.data()), out.remaining());
    EXPECT_EQ(bytes.find("_host-config"), 13u);   // after the header and its length byte
    EXPECT_EQ(bytes.find("_network-scan"), 42u);  // after the 29 bytes of the first question
}

}  // namespace
