#pragma once

#include <cstdint>
#include <string>

// The line printed for a failed call: "cvnt: WHAT failed with error CODE: TEXT", where TEXT
// is the system's message for the code on one line. Without a system text the line ends after
// the code.
class ErrorText {
public:
    static std::string compose(const std::string& what, std::uint32_t code, const std::string& systemText);
    // Every run of line breaks becomes one blank; blanks at either end are dropped.
    static std::string oneLine(const std::string& text);
};
