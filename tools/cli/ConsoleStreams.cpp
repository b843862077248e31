#include "ConsoleStreams.h"

#include <atomic>
#include <iostream>

namespace {

std::atomic<ConsoleWriter*> theErrorConsole{nullptr};

}  // namespace

ConsoleStreams::ConsoleStreams() : ConsoleStreams(isConsole(STD_OUTPUT_HANDLE), isConsole(STD_ERROR_HANDLE)) {}

ConsoleStreams::ConsoleStreams(bool outputIsConsole, bool errorIsConsole) {
    if (outputIsConsole) {
        std::cout.flush();
        output_ = std::make_unique<ConsoleWriter>(::GetStdHandle(STD_OUTPUT_HANDLE));
        previousOutput_ = std::cout.rdbuf(output_.get());
    }
    if (errorIsConsole) {
        std::cerr.flush();
        error_ = std::make_unique<ConsoleWriter>(::GetStdHandle(STD_ERROR_HANDLE));
        previousError_ = std::cerr.rdbuf(error_.get());
        theErrorConsole = error_.get();
    }
}

ConsoleStreams::~ConsoleStreams() {
    theErrorConsole = nullptr;
    if (output_) std::cout.rdbuf(previousOutput_);
    if (error_) std::cerr.rdbuf(previousError_);
}

ConsoleWriter* ConsoleStreams::errorConsole() noexcept { return theErrorConsole.load(); }

bool ConsoleStreams::isConsole(DWORD standardHandle) noexcept {
    DWORD mode = 0;
    const HANDLE handle = ::GetStdHandle(standardHandle);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}
