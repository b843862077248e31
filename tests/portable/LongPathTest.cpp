#include <gtest/gtest.h>

#include <string>

#include "export/common/LongPath.h"

namespace {

// A path of exactly `length` characters that begins with `start`.
std::wstring ofLength(const std::wstring& start, std::size_t length) {
    const std::wstring end = L"\\cvntncf.dll";
    return start + std::wstring(length - start.size() - end.size(), L'd') + end;
}

std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(LongPath, OnlyAFullPathOfMaxPathOrMoreGetsThePrefixOfItsKind) {
    const std::wstring drive259 = ofLength(L"C:\\", 259);
    const std::wstring drive260 = ofLength(L"C:\\", 260);
    const std::wstring share260 = ofLength(L"\\\\server\\share\\", 260);
    struct PathCase {
        const char* what;
        std::wstring full;
        std::wstring extended;
    };
    const PathCase cases[] = {
        {"short drive path", L"C:\\Tools\\cvntncf.dll", L"C:\\Tools\\cvntncf.dll"},
        {"drive path of 259", drive259, drive259},
        {"drive path of 260", drive260, L"\\\\?\\" + drive260},
        {"drive path of 261, lower-case drive", L"d" + ofLength(L"C:\\", 261).substr(1),
         L"\\\\?\\d" + ofLength(L"C:\\", 261).substr(1)},
        {"share of 259", ofLength(L"\\\\server\\share\\", 259), ofLength(L"\\\\server\\share\\", 259)},
        // The two backslashes of the share give way to the prefix's UNC.
        {"share of 260", share260, L"\\\\?\\UNC\\" + share260.substr(2)},
        {"prefixed already", L"\\\\?\\" + drive260, L"\\\\?\\" + drive260},
        {"UNC-prefixed already", L"\\\\?\\UNC\\" + share260.substr(2), L"\\\\?\\UNC\\" + share260.substr(2)},
        {"device path", L"\\\\.\\" + drive260, L"\\\\.\\" + drive260},
        // Not full: a prefix would make a name of the relative parts, so it is left alone.
        {"relative path", ofLength(L"plug-ins\\", 300), ofLength(L"plug-ins\\", 300)},
        {"drive-relative path", ofLength(L"C:x\\", 300), ofLength(L"C:x\\", 300)},
        {"rooted without a drive", ofLength(L"\\Tools\\", 300), ofLength(L"\\Tools\\", 300)},
        {"empty", L"", L""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(narrow(LongPath::extended(c.full)), narrow(c.extended));
        // Taking the prefix off gives the path back.
        EXPECT_EQ(narrow(LongPath::unprefixed(LongPath::extended(c.full))),
                  narrow(LongPath::hasPrefix(c.full) ? LongPath::unprefixed(c.full) : c.full));
    }
}

TEST(LongPath, ThePrefixIsGivenAtAnyLengthOnRequestAndTakenOffInEitherCase) {
    struct PrefixCase {
        const char* what;
        std::wstring path;
        std::wstring prefixed;
        std::wstring unprefixed;
    };
    const PrefixCase cases[] = {
        {"drive path", L"C:\\Windows\\System32\\ws2_32.dll", L"\\\\?\\C:\\Windows\\System32\\ws2_32.dll",
         L"C:\\Windows\\System32\\ws2_32.dll"},
        {"share", L"\\\\srv\\s\\a.dll", L"\\\\?\\UNC\\srv\\s\\a.dll", L"\\\\srv\\s\\a.dll"},
        {"prefixed drive path", L"\\\\?\\C:\\a.dll", L"\\\\?\\C:\\a.dll", L"C:\\a.dll"},
        {"prefixed share, lower-case unc", L"\\\\?\\unc\\srv\\s\\a.dll", L"\\\\?\\unc\\srv\\s\\a.dll",
         L"\\\\srv\\s\\a.dll"},
        // A volume name has no shorter form: it keeps its prefix.
        {"volume", L"\\\\?\\Volume{1}\\a.dll", L"\\\\?\\Volume{1}\\a.dll", L"\\\\?\\Volume{1}\\a.dll"},
        {"device path", L"\\\\.\\C:\\a.dll", L"\\\\.\\C:\\a.dll", L"\\\\.\\C:\\a.dll"},
        {"bare name", L"ws2_32.dll", L"ws2_32.dll", L"ws2_32.dll"},
    };
    for (const PrefixCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(narrow(LongPath::prefixed(c.path)), narrow(c.prefixed));
        EXPECT_EQ(narrow(LongPath::unprefixed(c.path)), narrow(c.unprefixed));
    }
}

}  // namespace
