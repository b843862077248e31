#pragma once

#include <string>

// Between the plug-in's 8-bit texts, which are in the ANSI code page as the "A" calls of Windows
// take and give them, and the UTF-16 texts of the wide calls. File paths go to Windows in UTF-16
// only: a folder whose name holds characters outside the ANSI code page (a Cyrillic folder on a
// Western system) has no 8-bit form, the "A" calls give "?" in their place.
class AnsiText {
public:
    // A character outside the ANSI code page becomes the code page's default character ("?"),
    // or its best-fit character, as GetModuleFileNameA would give it.
    static std::string fromWide(const std::wstring& text);
    static std::wstring toWide(const std::string& text);
};
