#pragma once

#include <new>

// A lazily created singleton whose memory could not be had is stored as created but null. This
// forgets it again, so that the next call tries anew, and raises std::bad_alloc for the call
// that met it; a singleton that exists is returned as it is.
template <class T>
T* requireMade(T* instance, void (*forget)()) {
    if (instance != nullptr) return instance;
    forget();
    throw std::bad_alloc();
}
