/*
 * Checks which way a visit passes a visitor on, what state the visitor keeps, and how a plug-in
 * visitor's visits lead to one another. Most visits are called through member-function pointers
 * held in tables of named cases, and SCOPED_TRACE adds the case's name to a failure message. Small
 * component and visitor subclasses record a call instead of carrying it out, so that a single step
 * can be looked at alone. One test links real components and lets a visitor travel through them,
 * starting from accept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Component.h"
#include "framework/PluginVisitor.h"
#include "framework/VisitableComponent.h"
#include "framework/Visitor.h"
#include "net/ByteBuffer.h"

namespace {

// Records which forward a visit chose instead of forwarding.
class ForwardProbe : public Component {
public:
    // Neither override calls its base, so the trip ends at the probe and the vector holds the
    // links chosen, in order.
    void forwardToLink0(Visitor&) override { forwards.push_back(0); }
    void forwardToLink1(Visitor&) override { forwards.push_back(1); }
    std::vector<int> forwards;
};

using VisitOperation = void (Visitor::*)(Component*, Component*);

struct NamedVisit {
    const char* name;
    VisitOperation visit;
};

// Visits that pass the visitor on. The two that end a trip, visitVisitable and visit8, have a
// table in their own test.
const NamedVisit passingVisits[] = {
    {"visit1", &Visitor::visit1}, {"visit2", &Visitor::visit2}, {"visit3", &Visitor::visit3},
    {"visit4", &Visitor::visit4}, {"visit6", &Visitor::visit6}, {"visit7", &Visitor::visit7},
};

TEST(Visitor, StartsWithNoResultPreviousDataMarkOrName) {
    Visitor visitor;
    EXPECT_EQ(visitor.getResult(), 0u);
    EXPECT_EQ(visitor.getPrevious(), nullptr);
    EXPECT_EQ(visitor.getData(), nullptr);
    EXPECT_EQ(visitor.getMark(), 0u);
    EXPECT_EQ(visitor.getName(), "");
}

// The choice is a pointer comparison: when the previous component equals the link 0 argument the
// visit goes to link 1, otherwise to link 0. Two nulls compare equal, so the fourth arrival
// expects 1, while a null previous against a set link 0 expects 0.
TEST(Visitor, PassesAlongAwayFromTheSideItCameFrom) {
    ForwardProbe component;
    Component link0;
    Component elsewhere;
    struct Arrival {
        const char* what;
        Component* previous;
        Component* link0;
        int expectedForward;
    };
    const Arrival arrivals[] = {
        {"from link 0", &link0, &link0, 1},
        {"from elsewhere", &elsewhere, &link0, 0},
        {"from nowhere, link 0 set", nullptr, &link0, 0},
        {"from nowhere, link 0 unset", nullptr, nullptr, 1},  // both none count as equal
        {"from itself", &component, &link0, 0},
    };
    for (const NamedVisit& named : passingVisits) {
        for (const Arrival& arrival : arrivals) {
            SCOPED_TRACE(std::string(named.name) + ", " + arrival.what);
            Visitor visitor;
            visitor.setPrevious(arrival.previous);
            // One probe serves all the cases. Without this the second case would compare {1, 0}
            // with {0}.
            component.forwards.clear();
            (visitor.*named.visit)(&component, arrival.link0);
            // Comparing the whole vector also fails a visit that forwards twice or not at all.
            EXPECT_EQ(component.forwards, std::vector<int>{arrival.expectedForward});
            // The visited component becomes the previous one, which is what lets the next
            // component tell the side the visitor came from.
            EXPECT_EQ(visitor.getPrevious(), &component);
        }
    }
}

TEST(Visitor, VisitableAndEighthVisitsEndTheTripWhereItIs) {
    ForwardProbe component;
    Component link0;
    const NamedVisit stoppingVisits[] = {{"visitVisitable", &Visitor::visitVisitable}, {"visit8", &Visitor::visit8}};
    for (const NamedVisit& named : stoppingVisits) {
        SCOPED_TRACE(named.name);
        Visitor visitor;
        // From this state a passing visit would forward to link 1 and make the component the
        // previous one, so an unchanged previous shows that the visit did neither.
        visitor.setPrevious(&link0);
        (visitor.*named.visit)(&component, &link0);
        EXPECT_TRUE(component.forwards.empty());
        EXPECT_EQ(visitor.getPrevious(), &link0);
        EXPECT_EQ(visitor.getResult(), 0u);
    }
}

TEST(Visitor, KeepsItsDataAttachedButNotOwned) {
    ByteBuffer buffer(std::string("reply"));
    {
        // The inner scope destroys the visitor before the buffer is read again. The five bytes of
        // "reply" must still be there.
        Visitor visitor;
        visitor.setData(&buffer);
        EXPECT_EQ(visitor.getData(), &buffer);
    }
    EXPECT_EQ(buffer.remaining(), 5u);  // still alive after the visitor
}

// Overrides the two visits a plug-in visitor's defaults lead to, and records them.
class RecordingPluginVisitor : public PluginVisitor {
public:
    void visit1(Component*, Component*) override { calls.push_back("visit1"); }
    void visitVisitable(Component*, Component*) override { calls.push_back("visitVisitable"); }
    std::vector<std::string> calls;
};

TEST(PluginVisitor, KindVisitsLeadToTheVisitorsOwnOverrides) {
    using PluginOperation = void (PluginVisitor::*)(Component*, Component*);
    struct KindCase {
        const char* name;
        PluginOperation visit;
        const char* reaches;
    };
    const KindCase cases[] = {
        {"visitNcf", &PluginVisitor::visitNcf, "visit1"},
        {"visitDiscoveryAgent", &PluginVisitor::visitDiscoveryAgent, "visitVisitable"},
        {"visit11", &PluginVisitor::visit11, "visitVisitable"},
        {"visit12", &PluginVisitor::visit12, "visitVisitable"},
        {"visitConfigureEngine", &PluginVisitor::visitConfigureEngine, "visitVisitable"},
    };
    Component component;
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new visitor for each case keeps the calls of earlier cases out of the comparison.
        RecordingPluginVisitor visitor;
        (visitor.*c.visit)(&component, nullptr);
        EXPECT_EQ(visitor.calls, std::vector<std::string>{c.reaches});
    }
}

// Stands for the protocol layer: dispatches to visitNcf.
class NcfKindComponent : public Component {
public:
    // The cast is unchecked, so this component may be visited by a PluginVisitor or a class
    // derived from it and by no other visitor.
    void accept(Visitor& visitor) override {
        static_cast<PluginVisitor&>(visitor).visitNcf(this, getLink(0));
    }
};

// A caller that must not be reached.
class CallerComponent : public Component {
public:
    void accept(Visitor&) override { reached = true; }
    bool reached = false;
};

// The links run from caller to top to bottom, and the bottom's link 1 leads to itself. visitNcf
// leads to visit1, which sends the visitor on through link 1 because it came from link 0. The stop
// at the bottom records nothing, so top is still the previous component at the end.
TEST(PluginVisitor, StopsAtAVisitableBottomThatNothingHandles) {
    CallerComponent caller;
    NcfKindComponent top;
    VisitableComponent bottom;
    top.setLink(0, &caller);
    top.setLink(1, &bottom);
    bottom.setLink(0, &top);
    bottom.setLink(1, &bottom);
    caller.setLink(0, &top);

    PluginVisitor visitor;
    // With a null previous, top would choose link 0 and reach the caller.
    visitor.setPrevious(&caller);
    top.accept(visitor);
    EXPECT_FALSE(caller.reached);
    EXPECT_EQ(visitor.getPrevious(), &top);
    EXPECT_EQ(visitor.getResult(), 0u);
}

// The original is given a text list, a text and a result first, so that anything carried over to
// the created visitor would show.
TEST(PluginVisitor, CreateGivesAnEmptyVisitorOfItsOwn) {
    PluginVisitor original;
    original.texts().push_back("<MACUAA>000400a1b2c3</MACUAA>");
    original.setText("<IPADDRESS>10.1.2.3</IPADDRESS>");
    original.setResult(5);
    std::unique_ptr<PluginVisitor> created = original.create();
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->texts().empty());
    EXPECT_EQ(created->getText(), "");
    EXPECT_EQ(created->getResult(), 0u);
    // Growing one list must leave the other at its single entry, which shows that the two do not
    // share storage.
    created->texts().push_back("other");
    EXPECT_EQ(original.texts().size(), 1u);
}

}  // namespace
