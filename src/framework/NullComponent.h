#pragma once

#include <cstdint>

#include "framework/Component.h"

// The component named "null": refuses buffers, opening and closing with 6 (ERROR_INVALID_HANDLE).
// One process-wide instance lives from library load to unload; the default factory returns it.
class NullComponent : public Component {
public:
    NullComponent();
    ~NullComponent() override;

    void receive(ByteBuffer& buffer) override;
    void send(ByteBuffer& buffer) override;
    std::uint32_t doOpen() override;
    std::uint32_t doClose() override;

    // The process-wide instance, constructed with the library's static objects.
    static NullComponent& instance();
};
