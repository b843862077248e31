// Writes the JSON of two records that hold every byte value, for check_json_sample.py:
// record 0 has the field bNN = "a", byte NN, "z" for every byte, then "every" holding the bytes
// 0 to 255 in order; record 1 is <ADAPTERPORT>1</ADAPTERPORT><NAME>x</NAME><NAME>y</NAME>.

#include <cstdio>
#include <string>
#include <vector>

#include "Output.h"

int main() {
    static const char kHex[] = "0123456789abcdef";
    RecordFields record;
    std::string every;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        record.add(std::string("b") + kHex[byte >> 4] + kHex[byte & 0xF], std::string("a") + c + "z");
        every += c;
    }
    record.add("every", every);
    const std::vector<RecordFields> records = {
        record, RecordFields::parse("<ADAPTERPORT>1</ADAPTERPORT><NAME>x</NAME><NAME>y</NAME>")};
    const std::string json = json::write(records);
    std::fwrite(json.data(), 1, json.size(), stdout);
    return 0;
}
