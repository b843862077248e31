// Writes every reply vector of the tests as one file of a libFuzzer seed corpus, and a few
// inputs aimed at the key rules (keys that fold or trim to the pass's tags, control bytes in
// keys), as text lines and as a reply.
//   WriteSeedCorpus DIRECTORY

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vectors/ReplyVectors.inc"

namespace {

const char kKeyRuleLines[] =
    "subnetaddress 1 x\nBroadcastAddress y\nSUBNETADDRESS\t 1 z\nBROADCASTADDRESS\r w\n"
    "NA\x01ME 1 v\nK\x7f 1 v\nK 1 \x1b[2J\nP 1 q\nsubnetaddressx 1 ok\n";

// A "_host-config" TXT answer of those lines (and a "_network-scan" one), as an adapter sends it.
std::vector<std::uint8_t> keyRuleReply() {
    std::vector<std::uint8_t> out(12, 0);
    out[2] = 0x84;
    out[7] = 2;
    const auto answer = [&out](const std::string& service, const std::string& protocol,
                               const std::vector<std::string>& strings) {
        for (const std::string& label : {std::string("ps1"), service, protocol, std::string("local")}) {
            out.push_back(static_cast<std::uint8_t>(label.size()));
            out.insert(out.end(), label.begin(), label.end());
        }
        out.push_back(0);
        std::vector<std::uint8_t> data;
        for (const std::string& text : strings) {
            data.push_back(static_cast<std::uint8_t>(text.size()));
            data.insert(data.end(), text.begin(), text.end());
        }
        const std::uint8_t fixed[] = {0, 16, 0, 1, 0, 0, 0, 120, static_cast<std::uint8_t>(data.size() >> 8),
                                      static_cast<std::uint8_t>(data.size())};
        out.insert(out.end(), std::begin(fixed), std::end(fixed));
        out.insert(out.end(), data.begin(), data.end());
    };
    answer("_host-config", "_udp",
           {"subnetaddress 1 x", "BroadcastAddress y", "SUBNETADDRESS\t 1 z", "K\x7f 1 v", "P 1 q"});
    answer("_network-scan", "_tcp", {"SubnetAddress=x", "BROADCASTADDRESS\r=y", "A\x01=1", "B=v"});
    return out;
}

bool writeFile(const std::string& path, const void* bytes, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(bytes, 1, size, file) == size;
    const bool closed = file && std::fclose(file) == 0;
    if (!written || !closed) std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return written && closed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    for (const replyvectors::Vector& vector : replyvectors::kAll)
        if (!writeFile(folder + "/" + vector.name, vector.bytes, vector.size)) return 1;
    const std::vector<std::uint8_t> reply = keyRuleReply();
    if (!writeFile(folder + "/key-rule-lines", kKeyRuleLines, sizeof kKeyRuleLines - 1) ||
        !writeFile(folder + "/key-rule-reply", reply.data(), reply.size()))
        return 1;
    return 0;
}
