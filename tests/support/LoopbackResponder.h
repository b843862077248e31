#pragma once
// A stand-in for adapters on loopback: a UDP socket on 127.0.0.1 whose thread waits for one
// request and answers its sender with a fixed list of datagrams, one after another. It can be
// told to take no notice of its first requests, as an adapter behind a lossy link would not see them.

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

    // Binds 127.0.0.1 on the given port (0: one of the system's choice).
    explicit LoopbackResponder(std::vector<Datagram> answers, std::uint16_t port = 0, int missedRequests = 0)
        : answers_(std::move(answers)), missedRequests_(missedRequests), thread_(this) {
        socket_.bind(SocketAddress(kLoopback, port));
        port_ = socket_.getLocalPort();
        thread_.start();
    }
    ~LoopbackResponder() override {
        socket_.close();
        thread_.wait(0xFFFFFFFF);
    }

    std::uint16_t port() const { return port_; }
    // True once the answers have been sent; waits at most `milliseconds`.
    bool waitAnswered(std::uint32_t milliseconds) { return thread_.wait(milliseconds); }
    const Datagram& request() const { return request_; }

    std::uint32_t run() override {
        SocketAddress sender;
        std::unique_ptr<ByteBuffer> request = socket_.receiveFrom(sender);
        for (int missed = 0; request && missed < missedRequests_; ++missed) request = socket_.receiveFrom(sender);
        if (!request) return 1;
        request_.assign(request->data(), request->data() + request->remaining());
        for (const Datagram& answer : answers_) {
            ByteBuffer out(answer.data(), static_cast<std::uint32_t>(answer.size()));
            socket_.sendTo(sender, out);
        }
        return 0;
    }

    static constexpr std::uint32_t kLoopback = 0x7F000001;

private:
    std::vector<Datagram> answers_;
    int missedRequests_;
    UdpSocket socket_;
    std::uint16_t port_ = 0;
    Datagram request_;
    Thread thread_;
};
