/*
 * Lets several users share one component by counting their opens and closes in its openCount_.
 */
#include "framework/ComponentLifecycle.h"

#include "framework/Component.h"

std::uint32_t openComponent(Component& component) {
    if (component.openCount_.value() != 0) {
        component.openCount_.increment();
        return 0;
    }
    const std::uint32_t result = component.doOpen();
    if (result == 0) component.openCount_.increment();
    return result;
}

std::uint32_t closeComponent(Component& component) {
    // From 2 the count drops to 1 and the component stays open; from 1 it reaches 0 and doClose
    // runs.
    if (component.openCount_.decrement() != 0) return 0;
    return component.doClose();
}
