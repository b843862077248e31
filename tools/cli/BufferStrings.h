#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The plug-in's output buffers: NUL-terminated strings back to back, no extra NUL at the end.
class BufferStrings {
public:
    // One call of an export with (buffer, its size, needed size out); returns its code.
    using Call = std::function<std::uint32_t(char* buffer, std::uint32_t size, std::uint32_t* needed)>;

    static constexpr std::uint32_t kInsufficientBuffer = 122;

    // The strings of `size` bytes. A last string without its NUL is taken as it is.
    static std::vector<std::string> split(const char* data, std::size_t size);

    // The two-call protocol: a call with a 1-byte buffer announced as size 0 (a null buffer is
    // refused), and while it answers 122 another with a buffer of the needed size it wrote (a
    // few times at most, should the size grow in between). Returns the code of the last call;
    // on 0, `strings` holds what it wrote.
    static std::uint32_t read(const Call& call, std::vector<std::string>& strings);
};
