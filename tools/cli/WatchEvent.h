#pragma once

#include <string>
#include <vector>

#include "RecordFields.h"

// One change that watch reports about an adapter port between two rounds.
struct WatchEvent {
    enum class Kind { Appeared, Changed, Gone };

    // A field whose value differs from the previous round; a side without the field has
    // `had...` false.
    struct FieldChange {
        std::string name;
        bool hadOld;
        std::string oldValue;
        bool hasNew;
        std::string newValue;
    };

    Kind kind;
    RecordFields record;  // appeared, changed: the record of this round; gone: the last one seen
    std::vector<FieldChange> changes;  // changed only, in the order of the new record, then removed fields
    unsigned silentRounds = 0;         // gone only: the rounds without an answer
};
