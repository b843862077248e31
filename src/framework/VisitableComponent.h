#pragma once

#include "framework/Component.h"

// The base of the engines and agents: accepts a visitor through its visitVisitable.
class VisitableComponent : public Component {
public:
    VisitableComponent();
    ~VisitableComponent() override;

    void accept(Visitor& visitor) override;
};
