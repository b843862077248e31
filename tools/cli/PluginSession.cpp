/*
 * Calls Initialize on construction and Uninitialize in finish(), or in the destructor when
 * finish() never ran.
 */
#include "PluginSession.h"

#include "CallFailure.h"

PluginSession::PluginSession(PluginApi& plugin) : plugin_(plugin) {
    const std::uint32_t code = plugin_.initialize();
    // A throwing constructor means no destructor call, so a failed Initialize is not followed by
    // Uninitialize.
    if (code != 0) throw CallFailure("Initialize", code);
}

PluginSession::~PluginSession() {
    if (open_) plugin_.uninitialize();
}

void PluginSession::finish() {
    // Cleared first, so that the destructor does not call Uninitialize again when the throw below
    // unwinds.
    open_ = false;
    const std::uint32_t code = plugin_.uninitialize();
    if (code != 0) throw CallFailure("Uninitialize", code);
}
