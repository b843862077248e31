#pragma once

#include <string>

#include "WatchEvent.h"

// The lines watch prints for its events, each ended by a line break.
//
// For people: "+ MAC port P at IP, model M" for a port that appeared, "~ MAC port P: NAME old
// -> new, ..." for one that changed ("(none)" for a side without the field), "- MAC port P at
// IP: no answer for N rounds" for one that is gone; values shown through TableWriter's
// displayText. As JSON Lines: one object per event, {"event": "appeared" | "changed" | "gone",
// "round": N, "record": {...}} with the record as discover --json writes it, and for a change
// "changes": [{"field": NAME, "old": VALUE or null, "new": VALUE or null}, ...].
class WatchOutput {
public:
    static std::string text(const WatchEvent& event);
    static std::string jsonLine(const WatchEvent& event, unsigned long long round);
};
