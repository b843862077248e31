#include "discovery/RangePass.h"

#include "discovery/RangeSockets.h"

RangePass::RangePass(RangeSockets& sockets, std::uint32_t host, std::uint32_t mask)
    : sockets_(sockets), host_(host), mask_(mask), socket_(sockets.admit(host)), finished_(false) {}

RangePass::~RangePass() {
    if (!finished_) sockets_.abandon(host_);
}

std::uint32_t RangePass::sendQuery() { return sockets_.send(socket_, host_); }

PassTally RangePass::finish() {
    finished_ = true;
    return sockets_.finish(host_, mask_);
}
