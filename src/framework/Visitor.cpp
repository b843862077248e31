/*
 * Moves a visitor along a chain of components by remembering the last one it passed. Most visit
 * operations share passAlong, which picks the next link from that memory; visitVisitable and
 * visit8 forward nothing, so a trip ends there unless a derived visitor overrides them.
 */
#include "framework/Visitor.h"

#include "framework/Component.h"

Visitor::Visitor() : result_(0), previous_(nullptr), data_(nullptr), mark_(0) {}

Visitor::~Visitor() = default;

void Visitor::passAlong(Component* component, Component* link0) {
    // Compared before setPrevious overwrites the previous component, or the direction would be
    // lost. A new visitor has a null previous: starting at a component without link 0 it matches
    // and goes to link 1, while starting at one with a link 0 it goes there first.
    const bool fromLink0 = previous_ == link0;
    setPrevious(component);
    if (fromLink0) {
        component->forwardToLink1(*this);
    } else {
        component->forwardToLink0(*this);
    }
}

void Visitor::visit1(Component* component, Component* link0) { passAlong(component, link0); }

void Visitor::visit2(Component* component, Component* link0) { passAlong(component, link0); }

void Visitor::visit3(Component* component, Component* link0) { passAlong(component, link0); }

void Visitor::visit4(Component* component, Component* link0) { passAlong(component, link0); }

void Visitor::visitVisitable(Component*, Component*) {}

void Visitor::visit6(Component* component, Component* link0) { passAlong(component, link0); }

void Visitor::visit7(Component* component, Component* link0) { passAlong(component, link0); }

void Visitor::visit8(Component*, Component*) {}

void Visitor::setPrevious(Component* component) { previous_ = component; }

void Visitor::setData(ByteBuffer* data) { data_ = data; }

ByteBuffer* Visitor::getData() const { return data_; }

Component* Visitor::getPrevious() const { return previous_; }

void Visitor::setMark(std::uint32_t mark) { mark_ = mark; }

std::uint32_t Visitor::getMark() const { return mark_; }
