/*
 * Pins down how errors are carried and shown: an exception holds a message, a code, a file and a
 * line, and its class decides how the code is written as text. Derived classes add a prefix and
 * the system's message for the code. At the exported boundary runGuarded turns whatever was thrown
 * into a plain number for the caller.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "entry/ExportGuard.h"
#include "net/SystemMessage.h"
#include "net/Win32Exception.h"
#include "net/WinSockException.h"

namespace {

TEST(ErrorModel, BaseCodeTextIsSignedDecimalOrEmpty) {
    EXPECT_EQ(Exception("x", 0).getCodeText(), "");
    EXPECT_EQ(Exception("x", 5).getCodeText(), "5");
    // The same 32 bits read as signed: 2147500037 minus 4294967296 is -2147467259.
    EXPECT_EQ(Exception("x", 0x80004005u).getCodeText(), "-2147467259");
}

TEST(ErrorModel, Win32CodeTextCarriesTheSystemTextOnOneLine) {
    const std::string text = Win32Exception("RegistryKey::regOpenKeyEx()", ERROR_ACCESS_DENIED).getCodeText();
    const std::string prefix = "Win32(5) ";
    // Compared with ASSERT, because the substr below throws if the text is shorter than the
    // prefix.
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    EXPECT_EQ(text.substr(prefix.size()), getSystemMessage(ERROR_ACCESS_DENIED));
    EXPECT_GT(text.size(), prefix.size());
    // System messages usually end in a line break, which would split a log line.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(Win32Exception("x", 0).getCodeText(), "");
    EXPECT_EQ(Win32Exception("x", 0x80004005u).getCodeText().compare(0, 18, "Win32(-2147467259)"), 0);
}

TEST(ErrorModel, WinSockCodeTextIsUnsignedAndKeptForCodeZero) {
    EXPECT_EQ(WinSockException("Socket", 10060).getCodeText(), "WINSOCK(10060) " + getSystemMessage(10060));
    // Unlike the Win32 text, code 0 is written out here and not left empty.
    EXPECT_EQ(WinSockException("Socket", 0).getCodeText(), "WINSOCK(0) " + getSystemMessage(0));
    EXPECT_EQ(WinSockException("Socket", 0x80004005u).getCodeText().compare(0, 19, "WINSOCK(2147500037)"), 0);
}

TEST(ErrorModel, UnknownCodeGivesTheLookupFailure) {
    // A code with no system message. The text then ends in the error number of the failed lookup,
    // which must be decimal and not 0.
    const std::string text = getSystemMessage(0x2FFFFFFFu);
    const std::string prefix = "Error getting message:";
    ASSERT_EQ(text.compare(0, prefix.size(), prefix), 0) << text;
    const std::string digits = text.substr(prefix.size());
    ASSERT_FALSE(digits.empty());
    EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_NE(digits, "0");
}

TEST(ErrorModel, CopiesKeepAllFourFieldsAndTheClassText) {
    const Win32Exception original("Event::set() failed", 6, "Event", 42);
    const Exception& asBase = original;
    // Copying through the base reference slices: the four fields survive, but the copy's text is
    // the base's "6". The reference itself still reaches the derived text.
    const Exception copy = asBase;  // a plain copy follows the base class
    EXPECT_EQ(copy.getMessage(), "Event::set() failed");
    EXPECT_EQ(copy.getCode(), 6u);
    EXPECT_EQ(copy.getFile(), "Event");
    EXPECT_EQ(copy.getLine(), 42);
    EXPECT_EQ(copy.getCodeText(), "6");
    EXPECT_EQ(asBase.getCodeText().compare(0, 9, "Win32(6) "), 0);
}

TEST(ErrorModel, BoundaryReturnsTheCarriedCode) {
    EXPECT_EQ(runGuarded([]() -> std::uint32_t { throw WinSockException("Socket", 10054); }), 10054u);
    EXPECT_EQ(runGuarded([]() -> std::uint32_t { throw Win32Exception("x", 5); }), 5u);
    // A thrown code of 0 comes back as 0, which the caller cannot tell from success.
    EXPECT_EQ(runGuarded([]() -> std::uint32_t { throw Exception("x", 0); }), 0u);
    EXPECT_EQ(runGuarded([] { return std::uint32_t{7}; }), 7u);
}

TEST(ErrorModel, BoundaryTurnsForeignExceptionsIntoAnInternalError) {
    // 1359 is ERROR_INTERNAL_ERROR, used when the thrown object carries no code of its own.
    EXPECT_EQ(runGuarded([]() -> std::uint32_t { throw 1; }), 1359u);
}

TEST(ErrorModel, ThrowLastErrorTakesTheThreadsLastError) {
    try {
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        throwLastWin32Error("Thread::start()");
    } catch (const Win32Exception& error) {
        EXPECT_EQ(error.getCode(), static_cast<std::uint32_t>(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(error.getMessage(), "Thread::start()");
        // Leaves the test from the handler, so the FAIL below is reached only when nothing was
        // thrown.
        return;
    }
    FAIL() << "nothing was thrown";
}

}  // namespace
