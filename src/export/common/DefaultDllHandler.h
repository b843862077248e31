#pragma once

template <class Handler>
class BasicDll;

// The notifications of a BasicDll binding that needs none: both do nothing.
class DefaultDllHandler {
public:
    virtual ~DefaultDllHandler() = default;
    // The binding has just loaded its library.
    virtual void onLoaded(BasicDll<DefaultDllHandler>&) {}
    // The binding is about to free its library.
    virtual void onUnloading(BasicDll<DefaultDllHandler>&) {}
};
