#include "framework/ComponentFactory.h"

#include "framework/Component.h"
#include "framework/NullComponent.h"

ComponentFactory::ComponentFactory() : name_("default") {}

ComponentFactory::~ComponentFactory() = default;

OwnedChain ComponentFactory::build(Component* caller, const std::string& name, const std::string& parameters) {
    return OwnedChain(create(caller, name, parameters), ChainReturn(*this));
}

Component* ComponentFactory::create(Component*, const std::string&, const std::string&) {
    return &NullComponent::instance();
}

// What create handed out is a static object, so it must not be deleted here.
void ComponentFactory::destroy(Component*) {}

std::string ComponentFactory::getText() const { return std::string(); }

std::string ComponentFactory::getName() const { return name_; }

void ComponentFactory::setName(const std::string& name) { name_ = name; }

Component* ComponentFactory::linkChain(const std::string& name, Component& caller, std::unique_ptr<Component> top,
                                       std::unique_ptr<Component> bottom) {
    top->setName(name);
    top->setLink(0, &caller);
    top->setLink(1, bottom.get());
    bottom->setLink(0, top.get());
    bottom->setLink(1, bottom.get());
    caller.setLink(0, top.get());
    // The bottom hangs at the top's link 1, where destroyChain finds it.
    bottom.release();
    return top.release();
}

void ComponentFactory::destroyChain(Component* top) {
    if (top == nullptr) return;
    // The link is read while the top still exists. A top whose link 1 is itself is deleted once,
    // not twice.
    Component* bottom = top->getLink(1);
    if (bottom != top) delete bottom;
    delete top;
}
