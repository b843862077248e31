#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "ElapsedLine.h"

// The live line on a console's standard error: a thread rewrites "\rcvnt: LABEL 1.3 s" about
// every 100 ms; the destructor stops it and blanks the line. Only made when standard error is
// a terminal (WindowsPlatform decides).
class ConsoleElapsedLine : public ElapsedLine {
public:
    explicit ConsoleElapsedLine(const std::string& label);
    ~ConsoleElapsedLine() override;
    ConsoleElapsedLine(const ConsoleElapsedLine&) = delete;
    ConsoleElapsedLine& operator=(const ConsoleElapsedLine&) = delete;

private:
    void update();
    void draw();
    static void write(const std::string& text);

    const std::string label_;
    const std::chrono::steady_clock::time_point start_;
    std::size_t drawnLength_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
