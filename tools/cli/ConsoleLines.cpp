#include "ConsoleLines.h"

#include <algorithm>

namespace {

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// A cut at or before `limit` (0 < limit < text.size()) that splits neither a UTF-8 sequence (at
// most three continuation bytes follow its first byte) nor a CR LF. Bytes that are not UTF-8
// are cut where they are.
std::size_t characterBoundary(const std::string& text, std::size_t limit) {
    std::size_t cut = limit;
    for (int back = 0; back < 3 && cut > 1 && isContinuation(text[cut]); ++back) --cut;
    if (isContinuation(text[cut])) cut = limit;
    if (cut > 1 && text[cut - 1] == '\r' && text[cut] == '\n') --cut;
    return cut;
}

}  // namespace

std::vector<std::string> ConsoleLines::add(const char* bytes, std::size_t size) {
    std::vector<std::string> pieces;
    for (std::size_t index = 0; index < size; ++index) {
        const char byte = bytes[index];
        if (byte == '\n' && !afterCr_) held_ += '\r';
        held_ += byte;
        afterCr_ = byte == '\r';
        if (byte == '\n') lastLineEnd_ = held_.size();
        if (held_.size() >= kPieceBytes) {
            // Whole lines where they fit, else the front of the one long line. The last byte
            // stays: it may begin a sequence whose other bytes are still to come.
            const bool linesFit = lastLineEnd_ != 0 && lastLineEnd_ <= kPieceBytes;
            cutFront(pieces, linesFit ? lastLineEnd_ : characterBoundary(held_, std::min(kPieceBytes, held_.size() - 1)));
        }
    }
    if (lastLineEnd_ != 0) cutFront(pieces, lastLineEnd_);
    return pieces;
}

std::vector<std::string> ConsoleLines::rest() {
    std::vector<std::string> pieces;
    while (held_.size() > kPieceBytes) cutFront(pieces, characterBoundary(held_, kPieceBytes));
    if (!held_.empty()) pieces.push_back(held_);
    held_.clear();
    lastLineEnd_ = 0;
    afterCr_ = false;
    return pieces;
}

// Hands over the first `length` bytes.
void ConsoleLines::cutFront(std::vector<std::string>& pieces, std::size_t length) {
    pieces.push_back(held_.substr(0, length));
    held_.erase(0, length);
    lastLineEnd_ = lastLineEnd_ > length ? lastLineEnd_ - length : 0;
}
