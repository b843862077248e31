/*
 * Splits a record text into name and value pairs in one forward scan, with add() dropping repeated
 * names and find() looking names up through the index. For example, "<A>1</A><B>2</B><A>3</A>"
 * gives A=1 and B=2.
 */
#include "RecordFields.h"

RecordFields RecordFields::parse(const std::string& record) {
    RecordFields result;
    std::size_t position = 0;
    for (;;) {
        const std::size_t open = record.find('<', position);
        if (open == std::string::npos) break;
        const std::size_t openEnd = record.find('>', open + 1);
        if (openEnd == std::string::npos) break;
        const std::string name = record.substr(open + 1, openEnd - open - 1);
        const std::string closing = "</" + name + ">";
        const std::size_t close = record.find(closing, openEnd + 1);
        if (close == std::string::npos) break;
        result.add(name, record.substr(openEnd + 1, close - openEnd - 1));
        position = close + closing.size();
    }
    return result;
}

void RecordFields::add(const std::string& name, const std::string& value) {
    // The size before the append is the new field's index; emplace refuses a known name, which
    // keeps both containers in step.
    if (positions_.emplace(name, fields_.size()).second) fields_.push_back({name, value});
}

// The pointer leads into fields_, so a later add() may invalidate it.
const std::string* RecordFields::find(const std::string& name) const {
    const auto found = positions_.find(name);
    return found == positions_.end() ? nullptr : &fields_[found->second].value;
}

std::string RecordFields::value(const std::string& name) const {
    const std::string* found = find(name);
    return found ? *found : std::string();
}
