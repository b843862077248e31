#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "RecordFields.h"
#include "WatchEvent.h"

// What changed between the rounds of a repeated search. Adapter ports are told apart by the
// key the plug-in stores them under, MACUAA and ADAPTERPORT. A port that is in a round and was
// not known appears; a known one whose fields differ (by name and value, not by order) has
// changed; one missing from `goneAfter` rounds in a row is gone and forgotten, so that it
// appears again when it answers later. A port missing from fewer rounds stays present: one
// lost answer does not make it flap.
class AdapterWatch {
public:
    explicit AdapterWatch(unsigned goneAfter);

    // The events of one round, in the order of its records, then the ports gone in the order
    // in which they first appeared.
    std::vector<WatchEvent> round(const std::vector<std::string>& records);
    // The ports present after the latest round.
    std::size_t present() const { return known_.size(); }

    static std::string keyOf(const RecordFields& record);

private:
    struct Port {
        std::string key;
        RecordFields record;
        unsigned silentRounds;
    };

    unsigned goneAfter_;
    std::vector<Port> known_;
};
