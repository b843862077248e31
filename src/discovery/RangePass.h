#pragma once

#include <cstddef>
#include <cstdint>

#include "discovery/OpenPass.h"

class RangeSockets;

// The pass of one range host: no chain, socket, event or text of its own, only its place in
// the sockets that the run's range passes share. Its records are those of a chain for the
// host, with the range's mask.
class RangePass : public OpenPass {
public:
    // Opens the pass in the shared sockets, which must be ready. Raises std::bad_alloc.
    RangePass(RangeSockets& sockets, std::uint32_t host, std::uint32_t mask);
    ~RangePass() override;
    RangePass(const RangePass&) = delete;
    RangePass& operator=(const RangePass&) = delete;

    std::uint32_t sendQuery() override;
    PassTally finish() override;

private:
    RangeSockets& sockets_;
    std::uint32_t host_;
    std::uint32_t mask_;
    std::size_t socket_;
    bool finished_;
};
