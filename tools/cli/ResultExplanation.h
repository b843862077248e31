#pragma once

#include <cstdint>
#include <string>

// A few words on what the plug-in's own result codes mean, printed after the code and the
// system's text (whose wording, shared by every program, rarely fits). "" for other codes.
class ResultExplanation {
public:
    static std::string ofConfigure(std::uint32_t code);
    static std::string ofRegister(std::uint32_t code);
};
