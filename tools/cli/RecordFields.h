#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The elements of one record text, read one after another: an opening tag "<NAME>", the value
// up to the first "</NAME>" after it, then on after that closing tag. Values are raw bytes
// (tags inside a value are part of it); text between elements is skipped, and the first
// element without its closing tag ends the reading, as the plug-in's own tag listing does.
// A name that occurs again keeps its first value and its first position, which is the value
// the plug-in itself reads (and filters on) for that name.
//
// Names come from the network, so they are found through an ordered index: reading a record
// of n elements costs O(n log n) whatever names an adapter chooses, where a hash table of a
// hash the sender can compute could be made to cost O(n^2).
class RecordFields {
public:
    struct Field {
        std::string name;
        std::string value;
    };

    static RecordFields parse(const std::string& record);

    // Appends a field unless the name is already there.
    void add(const std::string& name, const std::string& value);
    const std::vector<Field>& fields() const { return fields_; }
    // The value of a name, or null.
    const std::string* find(const std::string& name) const;
    // The value of a name, or "" for a record without it.
    std::string value(const std::string& name) const;

private:
    std::vector<Field> fields_;
    std::map<std::string, std::size_t> positions_;  // name -> index in fields_
};
