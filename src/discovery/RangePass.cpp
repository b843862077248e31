#include "discovery/RangePass.h"

#include "discovery/RangeSockets.h"

RangePass::RangePass(RangeSockets& sockets, std::uint32_t host, std::uint32_t mask)
    : sockets_(sockets), host_(host), mask_(mask), socket_(sockets.admit(host)), finished_(false) {}

RangePass::~RangePass() {
    if (!finished_) sockets_.abandon(host_);
}

void RangePass::sendQuery() { sockets_.send(socket_, host_); }

void RangePass::finish() {
    finished_ = true;
    sockets_.finish(host_, mask_);
}
