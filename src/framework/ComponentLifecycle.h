#pragma once

#include <cstdint>

class Component;

// Counted opening: only the first open reaches doOpen, and only when it returns 0 is the open
// counted. Later opens count and return 0. Opening and closing one chain must not race; the
// engines guarantee that by using their chains under the API lock.
std::uint32_t openComponent(Component& component);

// Counted closing: only the close that brings the count to 0 reaches doClose. A close without
// an open leaves the count one below zero and calls nothing.
std::uint32_t closeComponent(Component& component);
