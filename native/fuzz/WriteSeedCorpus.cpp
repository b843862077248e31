// Writes every reply vector of the tests as one file of a libFuzzer seed corpus.
//   WriteSeedCorpus DIRECTORY

#include <cstdio>
#include <string>

#include "vectors/ReplyVectors.inc"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    for (const replyvectors::Vector& vector : replyvectors::kAll) {
        const std::string path = std::string(argv[1]) + "/" + vector.name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        const bool written = file && std::fwrite(vector.bytes, 1, vector.size, file) == vector.size;
        const bool closed = file && std::fclose(file) == 0;
        if (!written || !closed) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
