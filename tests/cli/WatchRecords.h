#pragma once
// Records of adapter ports as rounds of watch find them, for the tests of AdapterWatch and of the
// watch subcommand.

#include <cstddef>
#include <string>
#include <vector>

#include "JsonReader.h"

namespace watchRecords {

using Round = std::vector<std::string>;

inline std::string record(const char* mac, const char* port, const char* ip, const std::string& more = "") {
    return std::string("<MACUAA>") + mac + "</MACUAA><ADAPTERPORT>" + port + "</ADAPTERPORT><IPADDRESS>" + ip +
           "</IPADDRESS>" + more;
}

inline const std::string kA1 = record("000400a112c3", "1", "10.1.2.11", "<MODEL>Net Adapter 3</MODEL>");
inline const std::string kA2 = record("000400a112c3", "2", "10.1.2.11", "<MODEL>Net Adapter 3</MODEL>");
inline const std::string kB1 = record("0004001a2b3c", "1", "10.1.2.12", "<NAME>hall</NAME>");
inline const std::string kB1Moved = record("0004001a2b3c", "1", "10.1.2.61", "<NAME>hall</NAME>");
inline const std::string kB1Reordered =
    "<NAME>hall</NAME><IPADDRESS>10.1.2.61</IPADDRESS><ADAPTERPORT>1</ADAPTERPORT><MACUAA>0004001a2b3c</MACUAA>";
inline const std::string kB1Renamed = record("0004001a2b3c", "1", "10.1.2.61", "<LOCATION>Room 12</LOCATION>");

// The value of `name` in a JSON object, or null.
inline const JsonValue* member(const JsonValue& object, const std::u32string& name) {
    for (std::size_t index = 0; index < object.names.size(); ++index) {
        if (object.names[index] == name) return &object.items[index];
    }
    return nullptr;
}

}  // namespace watchRecords
