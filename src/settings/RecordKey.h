#pragma once

#include <string>
#include <string_view>

// The key of an adapter port's record: its MACUAA value, "__", its ADAPTERPORT value. The found-
// adapter table keeps one record per key, in key order; the console program, which links no
// more of the plug-in than this layer, keys the ports it watches the same way. Header only and
// free of Windows headers, for both and for the native build.

// Between the two values; a key that begins with a MACUAA value and the separator is a port of
// that adapter.
inline constexpr std::string_view kRecordKeySeparator = "__";

inline std::string recordKey(std::string_view mac, std::string_view port) {
    std::string key;
    key.reserve(mac.size() + kRecordKeySeparator.size() + port.size());
    key.append(mac);
    key.append(kRecordKeySeparator);
    key.append(port);
    return key;
}
