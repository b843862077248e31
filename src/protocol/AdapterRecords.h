#pragma once

#include <list>
#include <string>

// Turns the text lines of one discovery reply into one tagged-text record per adapter port.
//
// A line is "key value" (a common property, stored in every record) or "key port value" with a
// port name of at most one character between the first two blanks (a property of that port
// only; the port's record also gets ADAPTERPORT). Double quotes are removed from values; a
// common MACUAA value is turned from the wire form of the reply into the MACUAA form. For each
// port in ascending byte order the port's record followed by the whole common record is
// appended to `records`; without any port line nothing is appended. `lines` is left empty.
void buildAdapterRecords(std::list<std::string>& lines, std::list<std::string>& records);
