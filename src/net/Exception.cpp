/*
 * Carries a failure's message, code and place of origin as plain values.
 */
#include "net/Exception.h"

#include <utility>

Exception::Exception(std::string message, std::uint32_t code, std::string file, std::int32_t line)
    : message_(std::move(message)), code_(code), file_(std::move(file)), line_(line) {}

Exception::~Exception() = default;

std::string Exception::getCodeText() const {
    if (code_ == 0) return std::string();
    // The cast makes codes with the top bit set negative: 0x80004005 gives "-2147467259", while
    // 10060 stays "10060".
    return std::to_string(static_cast<std::int32_t>(code_));
}

std::uint32_t Exception::getCode() const { return code_; }

std::string Exception::getMessage() const { return message_; }
