/*
 * Starts a Thread on a Runnable that raises, waits for it and compares the exit code, which shows
 * that no exception leaves the thread and ends the process.
 */
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "net/WinSockException.h"
#include "os/Runnable.h"
#include "os/Thread.h"

namespace {

class Raising : public Runnable {
public:
    explicit Raising(void (*raise)()) : raise_(raise) {}
    std::uint32_t run() override {
        raise_();
        return 0;
    }

private:
    // A plain function pointer suffices because the lambdas in the table capture nothing.
    void (*raise_)();
};

TEST(ThreadBoundary, ARunThatRaisesEndsItsThreadWithTheCodeAndTheProcessGoesOn) {
    struct RaiseCase {
        const char* what;
        void (*raise)();
        std::uint32_t exitCode;
    };
    const RaiseCase cases[] = {
        {"returns normally", [] {}, 0},
        {"the plug-in's own", [] { throw WinSockException("Test::raise()", 10054); }, 10054},
        {"out of memory", [] { throw std::bad_alloc(); }, 8},
        {"a standard error", [] { throw std::runtime_error("broken"); }, 1359},
        {"a value that is no exception class", [] { throw 7; }, 1359},
    };
    for (const RaiseCase& c : cases) {
        SCOPED_TRACE(c.what);
        Raising raising(c.raise);
        Thread thread(&raising);
        thread.start();
        ASSERT_TRUE(thread.wait(30000));
        // Differs from each expected code, so an exit code that was never filled in fails the
        // comparison.
        std::uint32_t exitCode = 0xFFFFFFFF;
        ASSERT_TRUE(thread.getExitCode(exitCode));
        EXPECT_EQ(exitCode, c.exitCode);
    }
}

}  // namespace
