/*
 * Gives the default factory, whose create and destroy both leave a shared static object alone, and
 * the two helpers with which derived factories wire up and delete a real chain of two components.
 */
#include "framework/ComponentFactory.h"

#include "framework/Component.h"
#include "framework/NullComponent.h"

ComponentFactory::ComponentFactory() : name_("default") {}

ComponentFactory::~ComponentFactory() = default;

Component* ComponentFactory::create(Component*, const std::string&, const std::string&) {
    return &NullComponent::instance();
}

// What create handed out is a static object, so it must not be deleted here.
void ComponentFactory::destroy(Component*) {}

std::string ComponentFactory::getText() const { return std::string(); }

std::string ComponentFactory::getName() const { return name_; }

void ComponentFactory::setName(const std::string& name) { name_ = name; }

void ComponentFactory::linkChain(const std::string& name, Component& caller, Component& top, Component& bottom) {
    top.setName(name);
    top.setLink(0, &caller);
    top.setLink(1, &bottom);
    bottom.setLink(0, &top);
    bottom.setLink(1, &bottom);
    caller.setLink(0, &top);
}

void ComponentFactory::destroyChain(Component* top) {
    if (top == nullptr) return;
    // The link is read while the top still exists. A top whose link 1 is itself is deleted once,
    // not twice.
    Component* bottom = top->getLink(1);
    if (bottom != top) delete bottom;
    delete top;
}
