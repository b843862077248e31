#pragma once
// A stand-in for adapters on loopback: a UDP socket on a loopback address (127.0.0.1 unless
// told another of 127.0.0.0/8) whose thread waits for a request and answers its sender with a
// fixed list of datagrams, one after another, and then goes on counting the requests that come.
// It can be told to take no notice of its first requests, as an adapter behind a lossy link
// would not see them, to answer only after a delay, and to answer from another address than
// the one asked, as an adapter behind a NAT or with a second address may.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/SocketAddress.h"
#include "net/UdpSocket.h"
#include "os/Runnable.h"
#include "os/Thread.h"

class LoopbackResponder : public Runnable {
public:
    using Datagram = std::vector<std::uint8_t>;

    static constexpr std::uint32_t kLoopback = 0x7F000001;

    struct Behaviour {
        std::uint32_t address = kLoopback;  // where it listens
        std::uint32_t delayMs = 0;          // between the request and the answers
        std::uint32_t answerFrom = 0;       // another loopback address to answer from; 0 none
    };

    // Binds 127.0.0.1 on the given port (0: one of the system's choice).
    explicit LoopbackResponder(std::vector<Datagram> answers, std::uint16_t port = 0, int missedRequests = 0)
        : LoopbackResponder(std::move(answers), port, missedRequests, Behaviour{}) {}
    LoopbackResponder(std::vector<Datagram> answers, std::uint16_t port, int missedRequests, Behaviour behaviour)
        : answers_(std::move(answers)), missedRequests_(missedRequests), behaviour_(behaviour), thread_(this) {
        socket_.bind(SocketAddress(behaviour.address, port));
        port_ = socket_.getLocalPort();
        if (behaviour.answerFrom != 0) {
            other_ = std::make_unique<UdpSocket>();
            other_->bind(SocketAddress(behaviour.answerFrom, 0));
        }
        thread_.start();
    }
    ~LoopbackResponder() override {
        socket_.close();
        thread_.wait(0xFFFFFFFF);
    }

    std::uint16_t port() const { return port_; }
    // True once the answers have been sent; waits at most `milliseconds`.
    bool waitAnswered(std::uint32_t milliseconds) {
        for (std::uint32_t waited = 0; !answered_ && waited < milliseconds; waited += 5) ::Sleep(5);
        return answered_;
    }
    const Datagram& request() const { return request_; }
    // Requests received so far, those it took no notice of included.
    int requests() const { return requests_; }

    std::uint32_t run() override {
        for (;;) {
            SocketAddress sender;
            std::unique_ptr<ByteBuffer> request = socket_.receiveFrom(sender);
            if (!request) return answered_ ? 0 : 1;
            if (++requests_ != missedRequests_ + 1) continue;
            request_.assign(request->data(), request->data() + request->remaining());
            if (behaviour_.delayMs != 0) ::Sleep(behaviour_.delayMs);
            UdpSocket& from = other_ ? *other_ : socket_;
            for (const Datagram& answer : answers_) {
                ByteBuffer out(answer.data(), static_cast<std::uint32_t>(answer.size()));
                from.sendTo(sender, out);
            }
            answered_ = true;
        }
    }

private:
    std::vector<Datagram> answers_;
    int missedRequests_;
    Behaviour behaviour_;
    UdpSocket socket_;
    std::unique_ptr<UdpSocket> other_;
    std::uint16_t port_ = 0;
    Datagram request_;
    std::atomic<int> requests_{0};
    std::atomic<bool> answered_{false};
    Thread thread_;
};
