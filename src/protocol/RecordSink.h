#pragma once

#include <string>
#include <string_view>

// Where buildAdapterRecords puts each record of a reply, in order, with the two values that make
// its key: those of its first MACUAA and first ADAPTERPORT elements, empty where it has none
// (the found-adapter table keys a record by them, settings/RecordKey.h). The views are valid
// during the call only.
class RecordSink {
public:
    RecordSink() = default;
    virtual ~RecordSink() = default;
    RecordSink(const RecordSink&) = delete;
    RecordSink& operator=(const RecordSink&) = delete;

    virtual void take(std::string&& record, std::string_view macuaa, std::string_view port) = 0;
};
