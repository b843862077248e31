#include "AdapterWatch.h"

#include <utility>

#include "settings/RecordKey.h"

namespace {

// Goes through the new fields for added and altered ones, then through the old fields for those
// that vanished, so removals come last.
std::vector<WatchEvent::FieldChange> differences(const RecordFields& before, const RecordFields& after) {
    std::vector<WatchEvent::FieldChange> changes;
    for (const RecordFields::Field& field : after.fields()) {
        const std::string* old = before.find(field.name);
        if (old == nullptr) {
            changes.push_back({field.name, false, std::string(), true, field.value});
        } else if (*old != field.value) {
            changes.push_back({field.name, true, *old, true, field.value});
        }
    }
    for (const RecordFields::Field& field : before.fields()) {
        if (after.find(field.name) == nullptr) changes.push_back({field.name, true, field.value, false, std::string()});
    }
    return changes;
}

}  // namespace

AdapterWatch::AdapterWatch(unsigned goneAfter) : goneAfter_(goneAfter < 1 ? 1 : goneAfter) {}

std::string AdapterWatch::keyOf(const RecordFields& record) {
    return recordKey(record.value("MACUAA"), record.value("ADAPTERPORT"));
}

std::vector<WatchEvent> AdapterWatch::round(const std::vector<std::string>& records) {
    std::vector<WatchEvent> events;
    std::vector<bool> answered(known_.size(), false);
    for (const std::string& text : records) {
        RecordFields record = RecordFields::parse(text);
        const auto inserted = positions_.emplace(keyOf(record), known_.size());
        if (inserted.second) {
            known_.push_back({inserted.first->first, record, 0});
            answered.push_back(true);
            events.push_back({WatchEvent::Kind::Appeared, std::move(record), {}, 0});
            continue;
        }
        const std::size_t index = inserted.first->second;
        if (answered[index]) continue;  // the plug-in keeps one record per key; a repeat adds nothing
        answered[index] = true;
        Port& port = known_[index];
        port.silentRounds = 0;
        std::vector<WatchEvent::FieldChange> changes = differences(port.record, record);
        if (changes.empty()) continue;
        port.record = record;
        events.push_back({WatchEvent::Kind::Changed, std::move(record), std::move(changes), 0});
    }
    std::vector<Port> still;
    for (std::size_t index = 0; index < known_.size(); ++index) {
        Port& port = known_[index];
        if (!answered[index] && ++port.silentRounds >= goneAfter_) {
            events.push_back({WatchEvent::Kind::Gone, port.record, {}, port.silentRounds});
            positions_.erase(port.key);
        } else {
            positions_[port.key] = still.size();
            still.push_back(std::move(port));
        }
    }
    known_ = std::move(still);
    return events;
}
