#pragma once

#include <list>
#include <memory>
#include <string>

#include "framework/Visitor.h"

// The common base of the plug-in's visitors: a visit operation for each of the plug-in's
// component kinds, texts carried up the chain and a parameter text carried down.
// Each request is its own small visitor class: the protocol dispatches by the operation overridden.
class PluginVisitor : public Visitor {
public:
    PluginVisitor();
    ~PluginVisitor() override;

    // The protocol component's kind: passes along through the visitor's own visit1.
    virtual void visitNcf(Component* component, Component* link0);
    // The remaining kinds end the trip through the visitor's own visitVisitable.
    virtual void visitDiscoveryAgent(Component* component, Component* link0);
    // Called by no component: they hold their slots, so visitConfigureEngine and create keep theirs.
    virtual void visit11(Component* component, Component* link0);
    virtual void visit12(Component* component, Component* link0);
    virtual void visitConfigureEngine(Component* component, Component* link0);
    // A new, empty visitor, independent of this one.
    virtual std::unique_ptr<PluginVisitor> create() const;

    std::list<std::string>& texts() { return texts_; }
    const std::list<std::string>& texts() const { return texts_; }
    void setText(const std::string& text) { text_ = text; }
    const std::string& getText() const { return text_; }

private:
    std::list<std::string> texts_;
    std::string text_;
};
