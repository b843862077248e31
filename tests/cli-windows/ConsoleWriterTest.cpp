#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "ConsoleLines.h"
#include "ConsoleWriter.h"

namespace {

// Every WriteConsoleW call, as the console would receive it.
std::vector<std::wstring> writes;

BOOL WINAPI recordWrite(HANDLE, const VOID* text, DWORD length, LPDWORD written, LPVOID) {
    writes.emplace_back(static_cast<const wchar_t*>(text), length);
    if (written != nullptr) *written = length;
    return TRUE;
}

// The oracle: the whole text converted at once, each LF as CR LF.
std::wstring consoleText(const std::string& utf8) {
    std::wstring wide(utf8.size(), L'\0');
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                             static_cast<int>(utf8.size()), &wide[0], static_cast<int>(wide.size()));
    wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    std::wstring shown;
    for (const wchar_t c : wide) {
        if (c == L'\n' && (shown.empty() || shown.back() != L'\r')) shown += L'\r';
        shown += c;
    }
    return shown;
}

bool isHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::string repeated(const std::string& part, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += part;
    return text;
}

// How the program's text reaches the stream buffer.
enum class Feed { Whole, ByteByByte, ThreeBytes, StreamParts };

void feed(ConsoleWriter& writer, const std::string& text, Feed how) {
    switch (how) {
        case Feed::Whole:
            writer.sputn(text.data(), static_cast<std::streamsize>(text.size()));
            break;
        case Feed::ByteByByte:
            for (const char c : text) writer.sputc(c);
            break;
        case Feed::ThreeBytes:
            for (std::size_t at = 0; at < text.size(); at += 3) {
                writer.sputn(text.data() + at, static_cast<std::streamsize>(std::min<std::size_t>(3, text.size() - at)));
            }
            break;
        case Feed::StreamParts: {
            // As std::cerr is used: unit-buffered, flushed after each output, a line in parts.
            std::ostream out(&writer);
            out.setf(std::ios::unitbuf);
            for (std::size_t at = 0; at < text.size(); at += 5) out << text.substr(at, 5);
            break;
        }
    }
}

const char* feedName(Feed how) {
    switch (how) {
        case Feed::Whole: return "as one write";
        case Feed::ByteByByte: return "a byte at a time";
        case Feed::ThreeBytes: return "three bytes at a time";
        case Feed::StreamParts: return "through a unit-buffered stream, five bytes an output";
    }
    return "";
}

class ConsoleWrites : public ::testing::Test {
protected:
    void SetUp() override {
        writes.clear();
        previous = ConsoleWriter::replaceWriteFunction(&recordWrite);
    }
    void TearDown() override { ConsoleWriter::replaceWriteFunction(previous); }

    ConsoleWriter::WriteFunction previous = nullptr;
};

// Whatever pieces the program's text comes in, each WriteConsoleW holds whole characters (no
// U+FFFD from a split UTF-8 sequence, no surrogate pair cut) and whole lines; only a line longer
// than a console write may take goes in pieces, each cut between characters.
TEST_F(ConsoleWrites, EveryWriteHoldsWholeLinesOfWholeCharacters) {
    const std::string tableLine =
        "000400a112c3  1  10.20.3.7  255.255.255.0  NCF-200  Büro 3, Süd  東京本社  " + repeated("ü東🖨", 400) + "\n";
    const std::string overLong = repeated("日本🖨x", 2000) + "\n";  // 22,000 bytes on one line
    struct TextCase {
        const char* what;
        std::string text;
        bool longLine;  // a line longer than one write
    };
    const TextCase cases[] = {
        {"ASCII", "MACUAA        ADAPTERPORT  IPADDRESS\n000400a112c3  1            10.20.3.7\n", false},
        {"Latin-1 text", "LOCATION=Büro 3, Süd – Zürich\nNAME=Drucker Straße\n", false},
        {"CJK", "東京本社 プリンタ 3階\n大阪\n", false},
        {"above U+FFFF", "Drucker 🖨 im 𝄞-Raum\n", false},
        {"escaped control bytes", "NAME=evil\\x1b[2J\\x07\\xc2\\x9b title\\x5c\n", false},
        {"a long table line", tableLine, false},
        {"a line longer than a write", overLong, true},
        {"CR LF kept, no line end at the end", "first\r\nsecond\nno end 🖨", false},
    };
    for (const TextCase& c : cases) {
        for (const Feed how : {Feed::Whole, Feed::ByteByByte, Feed::ThreeBytes, Feed::StreamParts}) {
            SCOPED_TRACE(std::string(c.what) + ", " + feedName(how));
            writes.clear();
            {
                ConsoleWriter writer(nullptr);
                feed(writer, c.text, how);
            }
            const std::wstring expected = consoleText(c.text);
            ASSERT_FALSE(expected.empty());
            std::wstring all;
            for (const std::wstring& write : writes) {
                ASSERT_FALSE(write.empty());
                EXPECT_EQ(write.find(L'\xFFFD'), std::wstring::npos) << "a character arrived in parts";
                EXPECT_FALSE(isLowSurrogate(write.front())) << "a write begins inside a surrogate pair";
                EXPECT_FALSE(isHighSurrogate(write.back())) << "a write ends inside a surrogate pair";
                // Each write ends a line, but for the start of a line held to the end and the
                // pieces of a line too long for one write.
                const bool lineEnds = write.size() >= 2 && write.compare(write.size() - 2, 2, L"\r\n") == 0;
                const bool last = &write == &writes.back();
                if (!c.longLine && !(last && expected.back() != L'\n')) {
                    EXPECT_TRUE(lineEnds);
                }
                all += write;
            }
            EXPECT_EQ(all, expected);
            // As few writes as whole lines allow: a piece of text for each output that ended lines.
            if (how == Feed::Whole && !c.longLine) {
                EXPECT_LE(writes.size(), expected.back() == L'\n' ? 1u : 2u);
            }
        }
    }
}

// Whatever part of the program wrote them, on either stream, the console is given no hidden
// character: each arrives escaped, also when the text reaches the writer a byte at a time.
TEST_F(ConsoleWrites, HiddenCharactersArriveEscaped) {
    struct TextCase {
        const char* what;
        std::string text;
        std::wstring shown;
    };
    const TextCase cases[] = {
        {"a right-to-left override in a note", "cvnt: its records name exe.\xe2\x80\xaetxt\n",
         L"cvnt: its records name exe.\\u202etxt\r\n"},
        {"isolates and marks", "\xe2\x81\xa6" "a\xe2\x81\xa9\xe2\x80\x8f\xd8\x9c\n", L"\\u2066a\\u2069\\u200f\\u061c\r\n"},
        {"zero-width and the byte order mark", "a\xe2\x80\x8b" "b\xef\xbb\xbf\n", L"a\\u200bb\\ufeff\r\n"},
        {"separators", "a\xe2\x80\xa8" "b\xe2\x80\xa9" "c\n", L"a\\u2028b\\u2029c\r\n"},
        {"a tag character", "x\xf3\xa0\x81\x81\n", L"x\\U000e0041\r\n"},
        {"other text as it is", "B\xc3\xbcro \xf0\x9f\x96\xa8 \xe2\x80\x90\n", L"B\u00fcro \U0001F5A8 \u2010\r\n"},
    };
    for (const TextCase& c : cases) {
        for (const Feed how : {Feed::Whole, Feed::ByteByByte}) {
            SCOPED_TRACE(std::string(c.what) + ", " + feedName(how));
            writes.clear();
            {
                ConsoleWriter writer(nullptr);
                feed(writer, c.text, how);
            }
            std::wstring all;
            for (const std::wstring& write : writes) all += write;
            EXPECT_EQ(all, c.shown);
        }
    }
}

// The live line stays below what is written: a line written while it shows blanks it first, in
// the same write; the live line's next drawing then comes on the line below.
TEST_F(ConsoleWrites, ALineWrittenUnderTheLiveLineBlanksItFirst) {
    ConsoleWriter writer(nullptr);
    writer.drawLive("cvnt: discovering 0.1 s");
    writer.drawLive("cvnt: discovering 10.2 s");
    writer.drawLive("cvnt: done");  // shorter: the rest of the longer one is blanked
    const std::string line = "cvnt: stopping after the running search\n";
    writer.sputn(line.data(), static_cast<std::streamsize>(line.size()));
    writer.drawLive("cvnt: discovering 10.3 s");
    writer.clearLive();
    writer.clearLive();  // nothing drawn: nothing written
    const std::string next = "No adapter found.\n";
    writer.sputn(next.data(), static_cast<std::streamsize>(next.size()));
    const std::vector<std::wstring> expected = {
        L"\rcvnt: discovering 0.1 s",
        L"\rcvnt: discovering 10.2 s",
        L"\rcvnt: done" + std::wstring(14, L' '),
        L"\r" + std::wstring(24, L' ') + L"\rcvnt: stopping after the running search\r\n",
        L"\rcvnt: discovering 10.3 s",
        L"\r" + std::wstring(24, L' ') + L"\r",
        L"No adapter found.\r\n",
    };
    EXPECT_EQ(writes, expected);
}

// A console that takes part of a write is given the rest; one that refuses is left alone.
DWORD charactersTaken = 0;  // per call; 0: the call fails

BOOL WINAPI takePart(HANDLE, const VOID* text, DWORD length, LPDWORD written, LPVOID) {
    writes.emplace_back(static_cast<const wchar_t*>(text), length);
    if (charactersTaken == 0) return FALSE;
    *written = length < charactersTaken ? length : charactersTaken;
    return TRUE;
}

TEST_F(ConsoleWrites, WhatTheConsoleDoesNotTakeIsWrittenAgainOrDropped) {
    struct ConsoleCase {
        const char* what;
        DWORD takes;
        std::vector<std::wstring> expected;
    };
    const ConsoleCase cases[] = {
        {"takes four at a time", 4, {L"Büro\r\n", L"\r\n"}},
        {"refuses", 0, {L"Büro\r\n"}},
    };
    ConsoleWriter::replaceWriteFunction(&takePart);
    for (const ConsoleCase& c : cases) {
        SCOPED_TRACE(c.what);
        charactersTaken = c.takes;
        writes.clear();
        {
            ConsoleWriter writer(nullptr);
            writer.sputn("Büro\n", 6);
        }
        EXPECT_EQ(writes, c.expected);
    }
}

}  // namespace
