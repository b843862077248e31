#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <streambuf>
#include <string>
#include <vector>

#include "ConsoleLines.h"

// A stream buffer that writes the program's UTF-8 text to a console as UTF-16 with
// WriteConsoleW, whole lines at a time (ConsoleLines), so that the text shows right whatever the
// console's code page, which the program leaves alone (it belongs to every process of the
// console). Below the lines it may draw one live line (the elapsed time of a search): a line
// written while it shows blanks it first, and the live line is drawn again below. Characters
// that show nothing but change what is read around them (consoleText::hidden) are written
// escaped, on both streams, whichever part of the program wrote them. Every call may
// come from any thread; they are serialised. What a console refuses is dropped: there is no
// one to tell.
class ConsoleWriter : public std::streambuf {
public:
    // WriteConsoleW's signature. Replaceable for tests.
    using WriteFunction = BOOL(WINAPI*)(HANDLE console, const VOID* text, DWORD length, LPDWORD written,
                                        LPVOID reserved);

    // `console` is a console screen buffer (GetConsoleMode succeeds for it).
    explicit ConsoleWriter(HANDLE console);
    // Writes the start of a line that is still held (text written without its line end).
    ~ConsoleWriter() override;
    ConsoleWriter(const ConsoleWriter&) = delete;
    ConsoleWriter& operator=(const ConsoleWriter&) = delete;

    // Draws `text` (one line, no line end) as the live line, from the line's first column, over
    // the live line drawn before.
    void drawLive(const std::string& text);
    // Blanks the live line, if one is drawn, and leaves the cursor at the start of its line.
    void clearLive();
    // The columns that the live line covers now; read without the lock.
    std::size_t liveWidth() const noexcept { return liveWidth_.load(); }
    // Nothing more is written from now on (the process is ending). Takes no lock: a write under
    // way still ends.
    void close() noexcept { closed_ = true; }
    HANDLE handle() const noexcept { return console_; }

    // Makes every later write of every writer go through `function`; returns the one used before.
    static WriteFunction replaceWriteFunction(WriteFunction function);
    // The function that writes now.
    static WriteFunction writeFunction() noexcept;

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize size) override;
    int sync() override;

private:
    // The caller holds mutex_.
    void writePieces(const std::vector<std::string>& pieces);
    void write(const std::wstring& text);

    const HANDLE console_;
    std::mutex mutex_;
    ConsoleLines lines_;
    std::atomic<std::size_t> liveWidth_{0};
    std::atomic<bool> closed_{false};
};
