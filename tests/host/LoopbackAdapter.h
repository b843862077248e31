#pragma once
// Answers discovery queries on 127.0.0.1:5353 with fixed replies, from a thread of its own, the
// way an adapter answers a search aimed at a single host. Plain Windows Sockets: the host
// tests do not link the plug-in's code.

#include <winsock2.h>

#include <atomic>
#include <thread>
#include <vector>

#include "os/unique_any.h"

// A socket of the Windows Sockets library this program links, closed with it.
using OwnedSocket = unique_any<SOCKET, &::closesocket, INVALID_SOCKET>;

class LoopbackAdapter {
public:
    using Datagram = std::vector<unsigned char>;

    explicit LoopbackAdapter(std::vector<Datagram> answers) : answers_(std::move(answers)) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        socket_.reset(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP));
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(5353);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Test runs of other checkouts on this computer answer on 127.0.0.1:5353 too, each for a
        // few seconds: a port they hold is waited for, within a generous bound.
        for (int waited = 0; !bound_ && waited < kPortWaitMs; waited += 100) {
            bound_ = ::bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            if (!bound_ && ::WSAGetLastError() != WSAEADDRINUSE) break;
            if (!bound_) ::Sleep(100);
        }
        // The thread gets the handle itself: the owner changes when the destructor closes it.
        if (bound_) thread_ = std::thread([this, socket = socket_.get()] { answerQueries(socket); });
    }
    ~LoopbackAdapter() {
        closed_ = true;
        socket_.reset();  // ends the thread's wait for a query
        if (thread_.joinable()) thread_.join();
        WSACleanup();
    }
    LoopbackAdapter(const LoopbackAdapter&) = delete;
    LoopbackAdapter& operator=(const LoopbackAdapter&) = delete;

    bool bound() const { return bound_; }
    int queries() const { return queries_; }

private:
    static constexpr int kPortWaitMs = 60000;

    void answerQueries(SOCKET socket) {
        while (!closed_) {
            char request[1024];
            sockaddr_in sender = {};
            int senderLength = sizeof sender;
            const int received =
                ::recvfrom(socket, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&sender), &senderLength);
            if (received < 0) return;
            ++queries_;
            for (const Datagram& answer : answers_) {
                ::sendto(socket, reinterpret_cast<const char*>(answer.data()), static_cast<int>(answer.size()), 0,
                         reinterpret_cast<sockaddr*>(&sender), senderLength);
            }
        }
    }

    std::vector<Datagram> answers_;
    OwnedSocket socket_;
    bool bound_ = false;
    std::atomic<bool> closed_{false};
    std::atomic<int> queries_{0};
    std::thread thread_;
};
