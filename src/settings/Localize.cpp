#include "settings/Localize.h"

#include <atomic>

#include "export/common/AnsiText.h"
#include "export/common/ModuleFileName.h"
#include "net/Win32Exception.h"
#include "os/CriticalSection.h"
#include "os/CriticalSectionLock.h"

namespace {

constexpr const char* kFile = "Localize";

// The brands of the product family, searched in order. "cv" is the maker's own brand, so it and
// the fallback name the same company; the second "cv" row, the brand's older key, is never
// selected because the first row of a code wins.
const BrandRow kBrands[Localize::kBrandRows] = {
    {"cv", "Corvane Tools", 0x0001, "Corvane"},
    {"bq", "Belquist Imaging", 0x0002, "Belquist"},
    {"ds", "Dunsmore Systems", 0x0002, "Dunsmore"},
    {"fx", "Faxelle Office", 0x0004, "Faxelle"},
    {"hl", "Halvard Print", 0x0002, "Halvard"},
    {"kn", "Kenrow Devices", 0x0004, "Kenrow"},
    {"lm", "Lumenra Graphics", 0x0002, "Lumenra"},
    {"mq", "Marquell Peripherals", 0x0008, "Marquell"},
    {"nv", "Novaline Output", 0x0002, "Novaline"},
    {"ps", "Pressfield Works", 0x0004, "Pressfield"},
    {"qt", "Quintor Labs", 0x0002, "Quintor"},
    {"rv", "Ravensmere Office Solutions", 0x0008, "Ravensmere"},
    {"sb", "Sablewood Imaging", 0x0002, "Sablewood"},
    {"tg", "Tregaron Print Systems", 0x0004, "Tregaron"},
    {"cv", "Corvane Legacy", 0x0010, "Corvane (old)"},
    {"wx", "Wexford Document Group", 0x0002, "Wexford"},
};

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameBrand(const std::string& localId, const char* code) {
    if (localId.size() < 2) return false;
    return lower(localId[0]) == lower(code[0]) && lower(localId[1]) == lower(code[1]) && code[2] == '\0';
}

// Created once, under its own lock, and kept until the library is unloaded.
std::atomic<bool> created(false);
Localize* instance = nullptr;
CriticalSection creationLock;

}  // namespace

Localize::Localize(HMODULE module) : module_(module) {
    if (!ModuleFileName::of(module, moduleFileName_)) {
        throwLastWin32Error("Localize::Localize(): GetModuleFileName failed", kFile, __LINE__);
    }
    char id[5] = {};
    if (!GetLocalId(module, id)) throwLastWin32Error("Localize::Localize(): GetLocalId failed", kFile, __LINE__);
    localId_ = id;
}

void Localize::createInstance(HMODULE module) {
    if (created.load(std::memory_order_acquire)) return;
    CriticalSectionLock guard(creationLock);
    if (created.load(std::memory_order_relaxed)) return;
    instance = new Localize(module);
    created.store(true, std::memory_order_release);
}

Localize& Localize::getInstance() {
    if (!created.load(std::memory_order_acquire)) {
        throw Exception("You must call Localize::createInstance() before calling getInstance()", ERROR_INVALID_FUNCTION,
                        kFile, __LINE__);
    }
    return *instance;
}

// The id is 8-bit text: the file name in the ANSI code page, as the "A" calls would give it. The
// folders are left out before the conversion: in a double-byte code page the second byte of a
// character may be a backslash.
bool Localize::GetLocalId(HMODULE module, char out[5]) {
    std::wstring path;
    if (!ModuleFileName::of(module, path)) return false;
    const std::string id = localIdOf(AnsiText::fromWide(ModuleFileName::nameOf(path)));
    id.copy(out, 4);
    out[id.size()] = '\0';
    return true;
}

std::string Localize::localIdOf(const std::string& fullPath) {
    std::string lowered(fullPath);
    for (char& c : lowered) c = lower(c);
    const std::size_t slash = lowered.find_last_of('\\');
    const std::string name = slash == std::string::npos ? lowered : lowered.substr(slash + 1);
    return name.substr(0, 4);
}

std::string Localize::companyKeyOf(const std::string& localId, const BrandRow* rows, std::size_t count) {
    if (rows == nullptr) {
        rows = kBrands;
        count = kBrandRows;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (sameBrand(localId, rows[i].brandCode)) return rows[i].companyKey;
    }
    return kFallbackCompanyKey;
}

std::string Localize::rootPathOf(const std::string& basePath, const std::string& localId, int area) {
    if (area == 1) return basePath + "Shared\\";
    return basePath + "Local\\" + localId + "\\";
}

const BrandRow* Localize::brandTable() { return kBrands; }

std::string Localize::getCompanyKey(HMODULE module) {
    char id[5] = {};
    GetLocalId(module, id);  // an unreadable name leaves the id empty: the fallback key
    return std::string("Software\\") + companyKeyOf(id);
}

std::string Localize::getBasePath(HMODULE module) { return getCompanyKey(module) + "\\Pcm\\"; }

std::string Localize::getRootPath(HMODULE module, int area) {
    char id[5] = {};
    GetLocalId(module, id);
    return rootPathOf(getBasePath(module), id, area);
}
