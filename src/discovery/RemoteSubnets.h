#pragma once

#include <string>

class SubnetTable;

// Adds one target per complete entry of a RemoteSubnets value: entries "address:mask" each
// ended by ";" (text after the last ";" is ignored). The target is the subnet's directed
// broadcast address, or the address itself when `unicast` is set.
void addRemoteSubnets(SubnetTable& table, const std::string& value, bool unicast);
