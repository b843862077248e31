#include <gtest/gtest.h>

#include <windows.h>

#include <process.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "entry/Exports.h"
#include "entry/Singletons.h"
#include "host/LoopbackAdapter.h"
#include "os/CriticalSection.h"
#include "os/Thread.h"
#include "vectors/LoopbackRecords.h"
#include "vectors/ReplyVectors.inc"

// Every datagram of these tests goes to 127.0.0.0/8 only.

namespace {

// Threads that the system creates but that end without running their procedure, as Windows may
// end a thread it cannot run: from the theFirstEnding-th thread that the plug-in starts from now
// on, theEnding of them (0: all).
std::atomic<int> theStarts{0};
std::atomic<int> theFirstEnding{1};
std::atomic<int> theEnding{0};

unsigned __stdcall endAtOnce(void*) { return 0; }

std::uintptr_t createSomeEnding(std::uint32_t stackSize, unsigned(__stdcall* procedure)(void*), void* argument,
                                unsigned* id) {
    const int start = ++theStarts;
    const bool ends = start >= theFirstEnding && (theEnding == 0 || start < theFirstEnding + theEnding);
    return ::_beginthreadex(nullptr, stackSize, ends ? &endAtOnce : procedure, ends ? nullptr : argument, 0, id);
}

// Puts the creator in for one scope, counting from the next start.
class EndingThreads {
public:
    EndingThreads(int first, int count) {
        theStarts = 0;
        theFirstEnding = first;
        theEnding = count;
        previous_ = Thread::replaceCreator(&createSomeEnding);
    }
    ~EndingThreads() { Thread::replaceCreator(previous_); }
    EndingThreads(const EndingThreads&) = delete;
    EndingThreads& operator=(const EndingThreads&) = delete;
    int starts() const { return theStarts.load(); }

private:
    Thread::Creator previous_;
};

// A generous bound on a call that must not hang: past it the process ends with a message,
// since a call that never returns cannot be failed any other way.
class HangBound {
public:
    explicit HangBound(const char* what)
        : watcher_([this, what] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::seconds(60), [this] { return finished_; })) {
                  std::fprintf(stderr, "%s did not return within 60 s\n", what);
                  std::fflush(stderr);
                  std::_Exit(3);
              }
          }) {}
    ~HangBound() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_all();
        watcher_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread watcher_;
};

std::string remoteHosts(int count) {
    std::string entries;
    for (int host = 1; host <= count; ++host) entries += "127.0.0." + std::to_string(host) + ":255.255.255.255;";
    return entries;
}

std::string search(int hosts, int parallel) {
    return "<LocalSubnets>0</LocalSubnets><RemoteSubnets>" + remoteHosts(hosts) + "</RemoteSubnets><PARALLEL>" +
           std::to_string(parallel) + "</PARALLEL><TIMEOUT>300</TIMEOUT>";
}

std::vector<std::string> enumerated() {
    std::vector<char> buffer(8192, 'x');
    std::uint32_t needed = 0;
    const std::uint32_t result = Enumerate(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &needed, "");
    if (result != 0) return {"error " + std::to_string(result)};
    std::vector<std::string> records;
    for (std::uint32_t at = 0; at < needed; at += static_cast<std::uint32_t>(records.back().size()) + 1)
        records.emplace_back(buffer.data() + at);
    return records;
}

const std::vector<std::string> kBothPorts = {loopbackrecords::kPort1, loopbackrecords::kPort2};

class ThreadStartFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Initialize(), 0u);
        ASSERT_TRUE(adapter.bound()) << "127.0.0.1:5353 is taken";
    }
    void TearDown() override { Uninitialize(); }

    LoopbackAdapter adapter{{LoopbackAdapter::Datagram(std::begin(replyvectors::kHostConfigFullName),
                                                       std::end(replyvectors::kHostConfigFullName))}};
};

// Each row: the search, and which of the threads it starts end without running. A run has one
// receiving thread for all of its passes, started when its first pass opens; a thread that
// cannot run leaves the pass that needed it unsearched, and the next pass tries again, so a
// thread that runs serves every later pass of the run.
TEST_F(ThreadStartFaults, ADiscoverWhoseThreadsEndWithoutRunningReturnsAndLosesOnlyThosePasses) {
    struct StartCase {
        const char* what;
        int hosts;
        int parallel;
        int firstEnding;
        int ending;
        std::vector<std::string> records;
        int starts;  // receiving threads the run tried to start
    };
    const StartCase cases[] = {
        {"every thread of a window of 16", 16, 16, 1, 0, {}, 16},
        {"every thread of a window of 2", 2, 2, 1, 0, {}, 2},
        {"the first thread: 127.0.0.1 unsearched, the next pass starts one", 4, 2, 1, 1, {}, 2},
        {"the second thread: never needed, the first serves the whole run", 4, 2, 2, 1, kBothPorts, 1},
        {"every thread, passes one after another", 3, 1, 1, 0, {}, 3},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = adapter.queries();
        std::uint32_t result = 0;
        int starts = 0;
        {
            EndingThreads ending(c.firstEnding, c.ending);
            HangBound bound("Discover");
            result = Discover(search(c.hosts, c.parallel).c_str());
            starts = ending.starts();
        }
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(enumerated(), c.records);
        EXPECT_EQ(adapter.queries(), before + (c.records.empty() ? 0 : 1));
        EXPECT_EQ(apiLock().depth(), 0u);
    }
    // Threads that start again: the same search finds the adapter.
    HangBound bound("Discover");
    EXPECT_EQ(Discover(search(2, 2).c_str()), 0u);
    EXPECT_EQ(enumerated(), kBothPorts);
}

// The service's own searches run one pass after another; a pass whose receiving thread ends
// without running sends nothing and stores nothing.
TEST_F(ThreadStartFaults, ASequentialPassWhoseThreadEndsWithoutRunningReturns) {
    {
        EndingThreads ending(1, 0);
        HangBound bound("Discover");
        EXPECT_EQ(Discover(search(1, 1).c_str()), 0u);
    }
    EXPECT_EQ(enumerated(), std::vector<std::string>{});
    HangBound bound("Discover");
    EXPECT_EQ(Discover(search(1, 1).c_str()), 0u);
    EXPECT_EQ(enumerated(), kBothPorts);
    EXPECT_EQ(Uninitialize(), 0u);  // the API lock is free
}

}  // namespace
