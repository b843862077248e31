#include "net/WinSockException.h"

#include "net/SystemMessage.h"

std::string WinSockException::getCodeText() const {
    const std::uint32_t code = getCode();
    return "WINSOCK(" + std::to_string(code) + ") " + getSystemMessage(code);
}

void throwSocketError(int code) { throw WinSockException("Socket", static_cast<std::uint32_t>(code), std::string(), 0); }
