/*
 * Collects the register options as they are parsed and builds one parameter text from them. Each
 * setter checks for the other's option, so the conflict is found in either order.
 */
#include "RegisterOptions.h"

#include "RemoteSubnetEntry.h"
#include "UsageError.h"

namespace {

const char* const kExclusive = "--params cannot be combined with --remote";

}  // namespace

void RegisterOptions::addRemote(const std::string& subnet) {
    if (raw_) throw UsageError(kExclusive);
    remote_ += RemoteSubnetEntry::parse(subnet);
}

void RegisterOptions::setParameters(const std::string& text) {
    if (!remote_.empty()) throw UsageError(kExclusive);
    // A flag of its own, so that an empty --params text still counts as given.
    raw_ = true;
    rawText_ = text;
}

std::string RegisterOptions::parameterText() const {
    if (raw_) return rawText_;
    if (remote_.empty()) throw UsageError("register needs --remote SUBNET or --params TEXT");
    return "<RemoteSubnets>" + remote_ + "</RemoteSubnets>";
}
