/*
 * Shows a running timer from a background thread until the object is destroyed. The thread holds
 * mutex_ except while it waits, so the stop flag changes only between two drawings. The destructor
 * sets the flag, wakes the thread, joins it and only then blanks the line, so no late drawing can
 * follow.
 */
#include "ConsoleElapsedLine.h"

#include <io.h>

#include <cstdio>

// thread_ is the last member declared, so the mutex, the condition variable and the flag exist
// before update() uses them.
ConsoleElapsedLine::ConsoleElapsedLine(const std::string& label)
    : label_(label), start_(std::chrono::steady_clock::now()), thread_([this] { update(); }) {}

ConsoleElapsedLine::~ConsoleElapsedLine() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
    write("\r" + std::string(drawnLength_, ' ') + "\r");
}

void ConsoleElapsedLine::update() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        draw();
        // The predicate lets the destructor end the wait at once and sends a spurious wake-up back
        // to waiting.
        wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return stopping_; });
    }
}

void ConsoleElapsedLine::draw() {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    // 1370 ms gives 13 tenths, shown as 1.3; the rest is cut, not rounded.
    const long long tenths = elapsed.count() / 100;
    const std::string text =
        "cvnt: " + label_ + " " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
    write("\r" + text);
    if (text.size() > drawnLength_) drawnLength_ = text.size();
}

// One write per update, past the runtime's unbuffered stream (which hands a console one byte
// at a time).
void ConsoleElapsedLine::write(const std::string& text) {
    std::fflush(stderr);
    _write(_fileno(stderr), text.data(), static_cast<unsigned>(text.size()));
}
