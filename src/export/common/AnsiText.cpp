/*
 * Converts between ANSI and UTF-16 text by calling Windows twice, first to measure the result and
 * then to fill a string of that size. Empty text, text too long for an int and a failed
 * measurement all give an empty string, so a caller cannot tell them apart.
 */
#include "export/common/AnsiText.h"

#include <windows.h>

#include <climits>

namespace {

// Both conversions take the length as an int; a longer text is no text of the plug-in.
bool fitsInt(std::size_t size) { return size <= static_cast<std::size_t>(INT_MAX); }

}  // namespace

std::string AnsiText::fromWide(const std::wstring& text) {
    // Windows rejects a length of zero, so empty text returns early.
    if (text.empty() || !fitsInt(text.size())) return std::string();
    const int length = static_cast<int>(text.size());
    const int needed = ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::string();
    std::string out(static_cast<std::size_t>(needed), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), length, &out[0], needed, nullptr, nullptr);
    return out;
}

std::wstring AnsiText::toWide(const std::string& text) {
    if (text.empty() || !fitsInt(text.size())) return std::wstring();
    const int length = static_cast<int>(text.size());
    const int needed = ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::wstring();
    // With an explicit length, the measured size includes no terminator.
    std::wstring out(static_cast<std::size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), length, &out[0], needed);
    return out;
}
