#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The tags a filter names against those the records of a search carry, for the message that
// tells a mistyped tag from a network that did not answer.
namespace filterTags {

// The edit distance of two tag names with ASCII case ignored: the fewest single characters
// inserted, removed or replaced that make one the other ("macuaa" and "MACUAA" are 0 apart).
std::size_t distance(const std::string& a, const std::string& b);

// For each pair of the filter text (Enumerate's, <TAG>VALUE</TAG>...) with a value whose tag
// none of the records carries, one line on the tag that they carry nearest to it, the first
// in record order of equally near ones:
//   cvnt: no adapter port carries the tag macuaa; the nearest tag they carry is MACUAA
// Names longer than twice the tag and 32 more are not compared (no misspelling is that long),
// so a line may name none. A pair with an empty value matches records without the tag and is
// left alone; "" when no record answered. Names from the network are shown as the table shows
// text. Each carried name costs at most its length and that of the tag squared.
std::string unknownTagLines(const std::string& filter, const std::vector<std::string>& records);

}  // namespace filterTags
