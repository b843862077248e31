#include "net/SocketSet.h"

#include <cstddef>
#include <stdexcept>

#include "net/Socket.h"
#include "net/WinSockException.h"
#include "settings/IpLibrary.h"

// fd_set's layout, for a set larger than the declared array: a u_int count (padded to the
// alignment of a handle) and then the handles.
struct SocketSet::LargeSet {
    u_int count;
    SOCKET handles[SocketSet::kMaxSockets];
};
SocketSet::SocketSet() : waiting_(0), selectSet_(std::make_unique<LargeSet>()) {
    static_assert(offsetof(LargeSet, handles) == offsetof(fd_set, fd_array), "the layout of fd_set");
}

SocketSet::~SocketSet() = default;

std::size_t SocketSet::add(const Socket& socket) {
    if (handles_.size() >= kMaxSockets) throw std::length_error("SocketSet");
    const SOCKET handle = socket.getHandle();
    handles_.push_back(handle);
    leftOut_.push_back(false);
    positions_[handle] = handles_.size() - 1;
    ++waiting_;
    return handles_.size() - 1;
}

void SocketSet::leaveOut(std::size_t position) {
    if (position >= leftOut_.size() || leftOut_[position]) return;
    leftOut_[position] = true;
    --waiting_;
}

void SocketSet::clear() {
    handles_.clear();
    leftOut_.clear();
    positions_.clear();
    waiting_ = 0;
}

bool SocketSet::waitReadable(std::uint32_t milliseconds, std::vector<std::size_t>& ready) {
    ready.clear();
    // Windows' select refuses a wait without any socket; nothing is left to wait on anyway.
    if (waiting_ == 0) return false;
    LargeSet* set = selectSet_.get();
    u_int count = 0;
    for (std::size_t at = 0; at < handles_.size(); ++at) {
        if (!leftOut_[at]) set->handles[count++] = handles_[at];
    }
    set->count = count;
    timeval limit;
    limit.tv_sec = static_cast<long>(milliseconds / 1000);
    limit.tv_usec = static_cast<long>(milliseconds % 1000) * 1000;
    const int result =
        IpLibrary::getInstance()->select(0, reinterpret_cast<fd_set*>(set), nullptr, nullptr, &limit);
    if (result == SOCKET_ERROR) throwSocketError(IpLibrary::getInstance()->WSAGetLastError());
    // On return the set holds the readable handles only.
    for (u_int at = 0; at < set->count && at < count; ++at) {
        const auto found = positions_.find(set->handles[at]);
        if (found != positions_.end()) ready.push_back(found->second);
    }
    return !ready.empty();
}
