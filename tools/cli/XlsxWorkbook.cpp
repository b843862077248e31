#include "XlsxWorkbook.h"

#include <algorithm>

#include "ValueText.h"
#include "ZipArchive.h"

namespace {

const char kHexUpper[] = "0123456789ABCDEF";

const char kXmlDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char kMainNamespace[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelationshipsNamespace[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kRelationshipType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char kContentType[] = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// The cell styles of styles.xml's cellXfs: 0 the default, 1 text, 2 bold text.
const char kTextStyle[] = "1";
const char kHeaderStyle[] = "2";

const char kSheetName[] = "adapters";

// Characters that XML 1.0 does not allow, as text or as a reference (its production Char).
bool forbiddenInXml(char32_t c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
}

bool hexDigit(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether text[at...] reads as an escape _xHHHH_, which a spreadsheet would turn into a character.
bool looksEscaped(const std::u32string& text, std::size_t at) {
    if (text.size() - at < 7 || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') return false;
    for (std::size_t digit = at + 2; digit < at + 6; ++digit) {
        if (!hexDigit(text[digit])) return false;
    }
    return true;
}

void appendEscape(std::string& out, char32_t c) {
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHexUpper[(c >> shift) & 0xF];
    out += '_';
}

// How many columns a character takes in a spreadsheet's usual fonts: two for the wide and
// full-width East Asian characters and the emoji of the common blocks, one for the others.
std::size_t characterWidth(char32_t c) {
    static const char32_t kWide[][2] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
    };
    for (const auto& range : kWide) {
        if (c >= range[0] && c <= range[1]) return 2;
    }
    return 1;
}

// The text of a value for a cell (see cellText), and the width of its longest line.
std::string textOf(const std::string& value, bool& cut, std::size_t& width) {
    const std::u32string all = valueText::codePoints(value);
    // The characters that fit into a cell, counted in UTF-16 units as spreadsheets count them.
    std::size_t kept = 0;
    std::size_t units = 0;
    while (kept < all.size()) {
        const std::size_t more = all[kept] >= 0x10000 ? 2 : 1;
        if (units + more > XlsxWorkbook::kMaxCellUnits) break;
        units += more;
        ++kept;
    }
    cut = kept < all.size();
    const std::u32string text = all.substr(0, kept);

    std::string xml;
    xml.reserve(value.size() + value.size() / 8);
    width = 0;
    std::size_t line = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char32_t c = text[at];
        if (c == '\n' || c == '\r') {
            line = 0;
        } else {
            line += characterWidth(c);
            width = std::max(width, line);
        }
        switch (c) {
            case '&': xml += "&amp;"; break;
            case '<': xml += "&lt;"; break;
            case '>': xml += "&gt;"; break;
            case '\r': xml += "&#13;"; break;
            default:
                if (forbiddenInXml(c)) {
                    appendEscape(xml, c);
                } else if (looksEscaped(text, at)) {
                    appendEscape(xml, '_');
                } else {
                    valueText::appendUtf8(xml, c);
                }
        }
    }
    return xml;
}

std::string relationship(const char* id, const char* type, const char* target) {
    return std::string("<Relationship Id=\"") + id + "\" Type=\"" + kRelationshipType + type + "\" Target=\"" + target +
           "\"/>";
}

std::string contentTypes() {
    return std::string(kXmlDeclaration) +
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + kContentType + "sheet.main+xml\"/>"
           "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" + kContentType + "worksheet+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + kContentType + "styles+xml\"/>"
           "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + kContentType + "sharedStrings+xml\"/>"
           "</Types>";
}

std::string packageRelationships() {
    return std::string(kXmlDeclaration) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           relationship("rId1", "officeDocument", "xl/workbook.xml") + "</Relationships>";
}

std::string workbook() {
    return std::string(kXmlDeclaration) + "<workbook xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" +
           kRelationshipsNamespace + "\"><bookViews><workbookView/></bookViews><sheets><sheet name=\"" + kSheetName +
           "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
}

std::string workbookRelationships() {
    return std::string(kXmlDeclaration) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
           relationship("rId1", "worksheet", "worksheets/sheet1.xml") + relationship("rId2", "styles", "styles.xml") +
           relationship("rId3", "sharedStrings", "sharedStrings.xml") + "</Relationships>";
}

// Number format 49 is the built-in "@", text.
std::string styles() {
    return std::string(kXmlDeclaration) + "<styleSheet xmlns=\"" + kMainNamespace + "\">" +
           "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font>"
           "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
           "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
           "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
           "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
           "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
           "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
           "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
           "<xf numFmtId=\"49\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\" "
           "applyFont=\"1\"/></cellXfs>"
           "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
           "</styleSheet>";
}

}  // namespace

std::string XlsxWorkbook::columnName(std::size_t index) {
    std::string name;
    for (std::size_t n = index + 1; n != 0; n = (n - 1) / 26) {
        name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    }
    return name;
}

std::string XlsxWorkbook::cellText(const std::string& value, bool& cut) {
    std::size_t width = 0;
    return textOf(value, cut, width);
}

XlsxWorkbook::XlsxWorkbook(const std::vector<std::string>& header)
    : columns_(std::min(header.size(), kMaxColumns)), widths_(columns_, 0) {
    leftOutColumns_ = header.size() - columns_;
    rows_ = 1;
    sheetRows_ += "<row r=\"1\">";
    for (std::size_t column = 0; column < columns_; ++column) addCell(column, header[column], kHeaderStyle);
    sheetRows_ += "</row>";
}

void XlsxWorkbook::addRow(const std::vector<const std::string*>& cells) {
    if (rows_ >= kMaxRows) {
        ++leftOutRows_;
        return;
    }
    ++rows_;
    sheetRows_ += "<row r=\"" + std::to_string(rows_) + "\">";
    for (std::size_t column = 0; column < cells.size() && column < columns_; ++column) {
        if (cells[column] != nullptr) addCell(column, *cells[column], kTextStyle);
    }
    sheetRows_ += "</row>";
}

void XlsxWorkbook::addCell(std::size_t column, const std::string& value, const char* style) {
    auto found = strings_.find(value);
    if (found == strings_.end()) {
        SharedString shared{static_cast<std::uint32_t>(strings_.size()), 0, false};
        const std::string text = textOf(value, shared.cut, shared.width);
        sharedStrings_ += "<si><t xml:space=\"preserve\">" + text + "</t></si>";
        found = strings_.emplace(value, shared).first;
    }
    const SharedString& shared = found->second;
    if (shared.cut) ++cutCells_;
    widths_[column] = std::max(widths_[column], shared.width);
    ++references_;
    sheetRows_ += "<c r=\"" + columnName(column) + std::to_string(rows_) + "\" s=\"" + style + "\" t=\"s\"><v>" +
                  std::to_string(shared.index) + "</v></c>";
}

std::string XlsxWorkbook::bytes() const {
    std::string sheet = std::string(kXmlDeclaration) + "<worksheet xmlns=\"" + kMainNamespace + "\" xmlns:r=\"" +
                        kRelationshipsNamespace + "\">";
    const std::string last = columns_ == 0 ? "A" : columnName(columns_ - 1);
    sheet += "<dimension ref=\"A1:" + last + std::to_string(rows_) + "\"/>";
    // The header row stays in view: the pane below it scrolls.
    sheet += "<sheetViews><sheetView workbookViewId=\"0\">"
             "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
             "<selection pane=\"bottomLeft\" activeCell=\"A2\" sqref=\"A2\"/></sheetView></sheetViews>";
    sheet += "<sheetFormatPr defaultRowHeight=\"15\"/>";
    if (columns_ != 0) {
        sheet += "<cols>";
        for (std::size_t column = 0; column < columns_; ++column) {
            // Two characters beyond the text, for the cell's margins and the bold header.
            const std::size_t width = std::min(widths_[column], kMaxColumnWidth) + 2;
            const std::string number = std::to_string(column + 1);
            sheet += "<col min=\"" + number + "\" max=\"" + number + "\" width=\"" + std::to_string(width) +
                     "\" style=\"" + kTextStyle + "\" customWidth=\"1\"/>";
        }
        sheet += "</cols>";
    }
    sheet += "<sheetData>" + sheetRows_ + "</sheetData></worksheet>";

    const std::string strings = std::string(kXmlDeclaration) + "<sst xmlns=\"" + kMainNamespace + "\" count=\"" +
                                std::to_string(references_) + "\" uniqueCount=\"" + std::to_string(strings_.size()) +
                                "\">" + sharedStrings_ + "</sst>";

    ZipArchive archive;
    archive.add("[Content_Types].xml", contentTypes());
    archive.add("_rels/.rels", packageRelationships());
    archive.add("xl/workbook.xml", workbook());
    archive.add("xl/_rels/workbook.xml.rels", workbookRelationships());
    archive.add("xl/styles.xml", styles());
    archive.add("xl/sharedStrings.xml", strings);
    archive.add("xl/worksheets/sheet1.xml", sheet);
    return archive.bytes();
}
