/*
 * Checks how components are linked, opened, closed and visited, with small subclasses that count
 * calls or record a path. openComponent and closeComponent are judged by the open count they leave
 * and by whether doOpen and doClose were reached. A visitor trip is judged by its trace: accept on
 * a visitable component leads to visitVisitable, which notes the name and hands over to visit1.
 * Links and the previous component have to be set before the first accept, since the whole trip
 * runs inside that call.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "framework/Component.h"
#include "framework/ComponentLifecycle.h"
#include "framework/NullComponent.h"
#include "framework/VisitableComponent.h"
#include "framework/Visitor.h"
#include "net/ByteBuffer.h"

namespace {

// Counts the calls that reach doOpen and doClose and answers with set results.
class CountingComponent : public Component {
public:
    std::uint32_t doOpen() override {
        ++opens;
        return openResult;
    }
    std::uint32_t doClose() override {
        ++closes;
        return closeResult;
    }
    std::uint32_t openResult = 0;
    std::uint32_t closeResult = 0;
    int opens = 0;
    int closes = 0;
};

TEST(Component, SetsOnlyLinksZeroAndOneAndReadsEveryOtherIndexAsLinkOne) {
    Component component;
    Component first;
    Component second;
    Component stranger;
    EXPECT_TRUE(component.setLink(0, &first));
    EXPECT_TRUE(component.setLink(1, &second));
    for (const std::int32_t refused : {2, -1, 5}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(component.setLink(refused, &stranger));
    }
    EXPECT_EQ(component.getLink(0), &first);
    // An out-of-range read gives link 1, not null. It also shows that no refused setLink fell
    // through to link 1, or the stranger would turn up here.
    for (const std::int32_t index : {1, 2, 5, -1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(component.getLink(index), &second);
    }
}

TEST(Component, ReportsUnsupportedBuffersInTheBuffer) {
    Component plain;
    NullComponent null;
    struct BufferCase {
        const char* what;
        Component* component;
        bool sending;
        std::uint32_t code;
    };
    const BufferCase cases[] = {
        {"Component::send", &plain, true, ERROR_INVALID_FUNCTION},
        {"Component::receive", &plain, false, ERROR_INVALID_FUNCTION},
        {"NullComponent::send", &null, true, ERROR_INVALID_HANDLE},
        {"NullComponent::receive", &null, false, ERROR_INVALID_HANDLE},
    };
    for (const BufferCase& c : cases) {
        SCOPED_TRACE(c.what);
        ByteBuffer buffer(std::string("packet"));
        if (c.sending) {
            c.component->send(buffer);
        } else {
            c.component->receive(buffer);
        }
        EXPECT_EQ(buffer.getErrorCode(), c.code);
        // All six bytes of "packet" are still there: the refusal sets the code and consumes
        // nothing.
        EXPECT_EQ(buffer.remaining(), 6u);
    }
}

TEST(NullComponent, IsNamedNullAndCannotBeOpenedOrClosed) {
    NullComponent null;
    EXPECT_EQ(null.getName(), "null");
    EXPECT_EQ(NullComponent::instance().getName(), "null");
    EXPECT_EQ(null.doOpen(), static_cast<std::uint32_t>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(null.doClose(), static_cast<std::uint32_t>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(openComponent(null), static_cast<std::uint32_t>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(null.openCount(), 0);
}

TEST(ComponentLifecycle, OnlyTheFirstOpenAndTheLastCloseReachTheComponent) {
    CountingComponent component;
    // Not zero, so doClose's result can be told from the 0 of a close that only counts. The open
    // count runs 1, 2, 1, 0.
    component.closeResult = 31;
    EXPECT_EQ(openComponent(component), 0u);
    EXPECT_EQ(openComponent(component), 0u);
    EXPECT_EQ(component.opens, 1);
    EXPECT_EQ(closeComponent(component), 0u);
    EXPECT_EQ(component.closes, 0);
    EXPECT_EQ(component.openCount(), 1);  // still open
    EXPECT_EQ(closeComponent(component), 31u);  // the last close returns doClose's result
    EXPECT_EQ(component.closes, 1);
    EXPECT_EQ(component.openCount(), 0);
}

TEST(ComponentLifecycle, AFailedOpenStaysClosedAndIsTriedAgain) {
    CountingComponent component;
    component.openResult = ERROR_INVALID_HANDLE;
    EXPECT_EQ(openComponent(component), static_cast<std::uint32_t>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(component.openCount(), 0);
    // The failure left the count at 0, so this is a first open again and reaches doOpen.
    EXPECT_EQ(openComponent(component), static_cast<std::uint32_t>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(component.opens, 2);
    component.openResult = 0;
    EXPECT_EQ(openComponent(component), 0u);
    EXPECT_EQ(component.opens, 3);
    EXPECT_EQ(component.openCount(), 1);
}

TEST(ComponentLifecycle, ACloseWithoutOpenCountsBelowZeroAndTheNextOpenOnlyCounts) {
    CountingComponent component;
    EXPECT_EQ(closeComponent(component), 0u);
    EXPECT_EQ(component.closes, 0);
    EXPECT_EQ(component.openCount(), -1);
    // The count goes from -1 to 0 here. Only an open that starts at 0 reaches doOpen, so this one
    // returns 0 without calling it.
    EXPECT_EQ(openComponent(component), 0u);
    EXPECT_EQ(component.opens, 0);
    EXPECT_EQ(component.openCount(), 0);
}

// Records where the trip goes; every visitable component passes it along.
class TracingVisitor : public Visitor {
public:
    void visitVisitable(Component* component, Component* link0) override {
        // Noted before visit1, so that the name stands ahead of those recorded after the visitor
        // is passed on.
        trace.push_back(component->getName());
        visit1(component, link0);
    }
    std::vector<std::string> trace;
};

// The caller of a chain: takes the returning visitor and ends the trip.
class CallerComponent : public Component {
public:
    void accept(Visitor& visitor) override {
        // The cast is unchecked: only a TracingVisitor may reach this component. Nothing is
        // forwarded, which ends the trip.
        static_cast<TracingVisitor&>(visitor).trace.push_back("caller");
    }
};

// The chain shape every factory builds: caller -> top -> bottom, bottom's link 1 itself.
void linkAsChain(Component& caller, Component& top, Component& bottom) {
    top.setLink(0, &caller);
    top.setLink(1, &bottom);
    bottom.setLink(0, &top);
    // Through this self-link the visitor meets bottom a second time, which is where the trip turns
    // back towards link 0.
    bottom.setLink(1, &bottom);
    caller.setLink(0, &top);
}

TEST(ComponentChain, AVisitorPassedAlongTravelsDownTurnsAtTheBottomAndReturnsToTheCaller) {
    CallerComponent caller;
    VisitableComponent top;
    VisitableComponent bottom;
    top.setName("top");
    bottom.setName("bottom");
    linkAsChain(caller, top, bottom);

    TracingVisitor visitor;
    // The trip starts at top, so the caller has to be entered by hand as the place the visitor
    // came from.
    visitor.setPrevious(&caller);
    top.accept(visitor);
    EXPECT_EQ(visitor.trace, (std::vector<std::string>{"top", "bottom", "bottom", "top", "caller"}));
    EXPECT_EQ(visitor.getPrevious(), &top);
    EXPECT_EQ(visitor.getResult(), 0u);
}

TEST(ComponentChain, AVisitorThatReachesAPlainComponentGetsResultOne) {
    CallerComponent caller;
    VisitableComponent top;
    Component plain;
    NullComponent null;
    // The cast gives both elements of the list one type, without which the loop would not compile.
    for (Component* bottom : {&plain, static_cast<Component*>(&null)}) {
        SCOPED_TRACE(bottom == &plain ? "Component" : "NullComponent");
        top.setName("top");
        linkAsChain(caller, top, *bottom);
        TracingVisitor visitor;
        visitor.setPrevious(&caller);
        top.accept(visitor);
        // The plain bottom makes no entry and sends nothing back, so neither a second "top" nor
        // "caller" follows.
        EXPECT_EQ(visitor.trace, (std::vector<std::string>{"top"}));
        EXPECT_EQ(visitor.getResult(), static_cast<std::uint32_t>(ERROR_INVALID_FUNCTION));
    }
}

TEST(ComponentChain, AForwardToAnUnsetLinkIsDroppedAndKeepsTheResult) {
    VisitableComponent alone;
    alone.setName("alone");
    TracingVisitor visitor;
    // Neither 0 nor an error code used here, so a write by a dropped forward would show.
    visitor.setResult(42);
    alone.forwardToLink0(visitor);
    alone.forwardToLink1(visitor);
    alone.accept(visitor);  // passes along to an unset link
    EXPECT_EQ(visitor.trace, (std::vector<std::string>{"alone"}));
    EXPECT_EQ(visitor.getResult(), 42u);
}

}  // namespace
