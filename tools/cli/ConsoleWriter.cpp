#include "ConsoleWriter.h"

#include "ConsoleText.h"
#include "WindowsSystem.h"

namespace {

std::atomic<ConsoleWriter::WriteFunction> theWriteFunction(&::WriteConsoleW);

// "\r", `width` blanks, "\r": the live line blanked, the cursor at the start of its line.
std::wstring blanked(std::size_t width) { return L"\r" + std::wstring(width, L' ') + L"\r"; }

}  // namespace

ConsoleWriter::ConsoleWriter(HANDLE console) : console_(console) {}

ConsoleWriter::~ConsoleWriter() {
    const std::lock_guard<std::mutex> lock(mutex_);
    writePieces(lines_.rest());
}

void ConsoleWriter::drawLive(const std::string& text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::wstring line = L"\r" + windowsSystem::wideOf(text);
    const std::size_t width = line.size() - 1;
    const std::size_t covered = liveWidth_.load();
    if (width < covered) line.append(covered - width, L' ');  // the rest of a longer one blanked
    liveWidth_ = width > covered ? width : covered;
    write(line);
}

void ConsoleWriter::clearLive() {
    const std::lock_guard<std::mutex> lock(mutex_);
    const std::size_t covered = liveWidth_.exchange(0);
    if (covered != 0) write(blanked(covered));
}

ConsoleWriter::WriteFunction ConsoleWriter::replaceWriteFunction(WriteFunction function) {
    return theWriteFunction.exchange(function);
}

ConsoleWriter::WriteFunction ConsoleWriter::writeFunction() noexcept { return theWriteFunction.load(); }

ConsoleWriter::int_type ConsoleWriter::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    const std::lock_guard<std::mutex> lock(mutex_);
    writePieces(lines_.add(&byte, 1));
    return c;
}

std::streamsize ConsoleWriter::xsputn(const char* text, std::streamsize size) {
    if (size <= 0) return 0;
    const std::lock_guard<std::mutex> lock(mutex_);
    writePieces(lines_.add(text, static_cast<std::size_t>(size)));
    return size;
}

// A flush (std::cerr flushes after every output) writes the lines that have ended; the start of
// a line waits for its end, so that no line reaches the console in parts.
int ConsoleWriter::sync() { return 0; }

// Bytes that are not UTF-8 become U+FFFD, as a UTF-8 console shows them. The hidden characters
// are escaped here too, whatever wrote the text: standard error's notes and messages quote
// values as well, and a piece holds whole characters (ConsoleLines).
void ConsoleWriter::writePieces(const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces) {
        const std::wstring text = windowsSystem::wideOf(consoleText::visible(piece));
        const std::size_t covered = liveWidth_.exchange(0);
        write(covered != 0 ? blanked(covered) + text : text);
    }
}

// One WriteConsoleW for the text, more only when the console took part of it.
void ConsoleWriter::write(const std::wstring& text) {
    if (closed_) return;
    const WriteFunction function = theWriteFunction.load();
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD written = 0;
        const DWORD length = static_cast<DWORD>(text.size() - done);
        if (!function(console_, text.data() + done, length, &written, nullptr) || written == 0) return;
        done += written > length ? length : written;
    }
}
