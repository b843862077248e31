#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "Output.h"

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

    // The plug-in's key of the record (settings/RecordKey.h).
    static std::string keyOf(const RecordFields& record);

private:
    struct Port {
        std::string key;
        RecordFields record;
        unsigned silentRounds;
    };

    unsigned goneAfter_;
    std::vector<Port> known_;  // in the order in which they appeared
    // The index in known_ of each key: an ordered map, since the keys come from the network.
    std::map<std::string, std::size_t> positions_;
};
