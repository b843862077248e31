#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The UTF-8 text of a stream cut where a console can take it whole. A line is handed over only
// once it has ended, so that no write to the console splits a character or a line: the C
// runtime hands an unbuffered stream to the console a byte at a time, and a console that is
// given part of a UTF-8 sequence shows U+FFFD in its place. Each line end LF is handed over as
// CR LF (as the runtime's text mode writes it); a CR LF stays as it is. A line longer than
// kPieceBytes is handed over in pieces cut between two characters. Bytes that are not UTF-8
// pass as they are. Not thread-safe: its owner serialises the calls.
class ConsoleLines {
public:
    // The most bytes in one piece: its UTF-16 form (at most one code unit a byte) stays well
    // below the 64 KB that a console write takes at most on older Windows.
    static constexpr std::size_t kPieceBytes = 16384;

    // Takes `size` bytes; returns the pieces that are ready, in order: as many whole lines as
    // fit in kPieceBytes each, or the front of a longer line. A line without its end stays held.
    std::vector<std::string> add(const char* bytes, std::size_t size);
    // What is held (the start of a line without its end), in pieces; afterwards nothing is held.
    std::vector<std::string> rest();
    bool empty() const { return held_.empty(); }

private:
    void cutFront(std::vector<std::string>& pieces, std::size_t length);

    std::string held_;             // bytes taken (line ends as CR LF) and not handed over yet
    std::size_t lastLineEnd_ = 0;  // one past the last LF in held_; 0 when it holds none
    bool afterCr_ = false;         // the last byte taken was a CR
};
