#pragma once

#include <winsock2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class Socket;

// Sockets that one thread waits on together, with one select over all of them. Windows Sockets
// reads an fd_set as a count followed by that many handles (its FD_SETSIZE only sizes the
// declared array), so the set is laid out the same way with room for every member; members
// are known by their position, in the order they were added.
class SocketSet {
public:
    // A run's window of 1,024 passes with sockets of their own, the few sockets its range passes
    // share, and the receiver's own wake-up socket.
    static constexpr std::size_t kMaxSockets = 1040;

    SocketSet();
    ~SocketSet();
    SocketSet(const SocketSet&) = delete;
    SocketSet& operator=(const SocketSet&) = delete;
    // Adds the socket's handle; the socket must stay open while the set is waited on. Returns
    // its position. Raises std::length_error beyond kMaxSockets.
    std::size_t add(const Socket& socket);
    // A member that is left out of later waits (its socket ended or is about to close).
    void leaveOut(std::size_t position);
    // Forgets every member; positions count from 0 again.
    void clear();
    std::size_t waitingCount() const { return waiting_; }
    // Members, left out ones included.
    std::size_t size() const { return handles_.size(); }

    // Waits up to `milliseconds` until a member that is not left out is readable; `ready` then
    // holds the positions of the readable ones, in the order of the set. False when the time
    // passed, or when no member is left to wait on. Raises WinSockException when select fails.
    bool waitReadable(std::uint32_t milliseconds, std::vector<std::size_t>& ready);

private:
    std::vector<SOCKET> handles_;
    std::vector<bool> leftOut_;
    std::size_t waiting_;
    std::unordered_map<SOCKET, std::size_t> positions_;
    struct LargeSet;
    // The count and the handles of one select, reused from wait to wait.
    std::unique_ptr<LargeSet> selectSet_;
};
