#pragma once

#include "PluginApi.h"

// The plug-in between Initialize and Uninitialize. The constructor calls Initialize (and throws
// CallFailure if it fails); finish() calls Uninitialize and throws if that fails; a session
// left without finish(), as when an export failed, is uninitialized by the destructor, whose
// result then no longer matters.
class PluginSession {
public:
    explicit PluginSession(PluginApi& plugin);
    ~PluginSession();
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    PluginApi& plugin() { return plugin_; }
    void finish();

private:
    PluginApi& plugin_;
    bool open_ = true;
};
