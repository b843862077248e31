#pragma once

#include <cstdint>
#include <string>

// A failure inside the plug-in: what failed, the code of the failed call, and where it was raised.
class Exception {
public:
    Exception(std::string message, std::uint32_t code, std::string file = std::string(), std::int32_t line = 0);
    virtual ~Exception();
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;

    // The code as signed decimal text, or empty for code 0.
    virtual std::string getCodeText() const;
    virtual std::uint32_t getCode() const;
    virtual std::string getMessage() const;

    const std::string& getFile() const { return file_; }
    std::int32_t getLine() const { return line_; }

private:
    std::string message_;
    std::uint32_t code_;
    std::string file_;
    std::int32_t line_;
};
