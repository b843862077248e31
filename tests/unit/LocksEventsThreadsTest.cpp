/*
 * Checks the locks, the counter, the events that carry a code and the threads, using real Windows
 * threads and timed waits. Small Runnable types do the work on a second thread, and the test
 * thread observes them through atomics, wait results and an Event used as a gate. What a thread
 * uses is declared before its Thread, so it is destroyed after the Thread's destructor has joined.
 * Two tests swap the function that creates threads, which Thread holds statically, and a scope
 * object puts the former one back.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <process.h>

#include <atomic>
#include <cstdint>

#include "net/Win32Exception.h"
#include "os/AtomicCounter.h"
#include "os/CriticalSection.h"
#include "os/CriticalSectionLock.h"
#include "os/Event.h"
#include "os/Runnable.h"
#include "os/Thread.h"

namespace {

// Blocks in run() until released; records that it ran.
class GatedRunnable : public Runnable {
public:
    // The gate starts unsignalled and stays signalled once set, so a set() that comes before run()
    // reaches the wait still lets it through.
    GatedRunnable() : gate(true, false, std::string()) {}
    std::uint32_t run() override {
        // Set ahead of the wait, so that a thread held at the gate differs from one whose
        // procedure was not entered.
        ran = true;
        gate.wait(INFINITE);
        finished = true;
        return 77;
    }
    Event gate;
    std::atomic<bool> ran{false};
    std::atomic<bool> finished{false};
};

TEST(CriticalSection, IsRecursiveForItsOwnerAndFreeAfterEqualUnlocks) {
    CriticalSection section;
    {
        CriticalSectionLock outer(section);
        CriticalSectionLock inner(section);
        EXPECT_EQ(section.depth(), 2u);
    }
    EXPECT_EQ(section.depth(), 0u);
    std::atomic<bool> taken{false};
    // The owner could enter again even if a level were still held, so a second thread has to show
    // that the section is free.
    struct Taker : Runnable {
        CriticalSection* section;
        std::atomic<bool>* taken;
        std::uint32_t run() override {
            CriticalSectionLock guard(*section);
            *taken = true;
            return 0;
        }
    } taker;
    taker.section = &section;
    taker.taken = &taken;
    Thread thread(&taker);
    thread.start();
    EXPECT_TRUE(thread.wait(10000));
    EXPECT_TRUE(taken);
}

TEST(CriticalSectionLock, IsReleasedWhenAnExceptionLeavesTheBlock) {
    CriticalSection section;
    try {
        CriticalSectionLock guard(section);
        throw Win32Exception("x", 1);
    } catch (const Exception&) {
    }
    EXPECT_EQ(section.depth(), 0u);
}

TEST(AtomicCounter, CountsAndCompares) {
    AtomicCounter counter(0);
    EXPECT_EQ(counter.increment(), 1);
    EXPECT_EQ(counter.increment(), 2);
    EXPECT_EQ(counter.decrement(), 1);
    EXPECT_EQ(counter.decrement(), 0);
    EXPECT_EQ(counter.decrement(), -1);
    AtomicCounter other(-1);
    // By here the counter has gone 0, 1, 2, 1, 0, -1. A separate object built with -1 is equal, so
    // equals() compares values.
    EXPECT_TRUE(counter.equals(other));
    EXPECT_TRUE(counter.equals(counter));
    counter.clear();
    EXPECT_FALSE(counter.equals(other));
}

TEST(Event, CodeSurvivesASecondWaitOfTheSignalledEvent) {
    Event event(true, false, std::string());
    event.set(1325);
    // The wait returns false although the event is signalled: false means a time-out or a signal
    // with a code, so getCode() has to be read as well.
    EXPECT_FALSE(event.wait(4000));
    EXPECT_EQ(event.getCode(), 1325u);
    EXPECT_TRUE(event.wait(4000));  // still signalled; the code was consumed
    EXPECT_EQ(event.getCode(), 1325u);
}

TEST(Event, ResetWithoutSignalTimesOutWithCodeZero) {
    Event event(true, false, std::string());
    event.set(5);
    event.reset();
    const DWORD before = ::GetTickCount();
    EXPECT_FALSE(event.wait(300));
    // The limit is below 300 because GetTickCount advances in coarse steps. The unsigned
    // difference stays right when the tick count wraps to 0.
    EXPECT_GE(::GetTickCount() - before, 250u);  // it waited rather than returning at once
    EXPECT_EQ(event.getCode(), 0u);
}

TEST(Event, PlainSetAfterUnconsumedCodeStillReportsFailureWithCodeZero) {
    Event event(true, false, std::string());
    event.set(1117);
    // The plain set() replaces 1117 with 0 but leaves the failure pending, so the first wait
    // returns false with code 0 and the second returns true.
    event.set();
    EXPECT_FALSE(event.wait(1000));
    EXPECT_EQ(event.getCode(), 0u);
    EXPECT_TRUE(event.wait(1000));
}

TEST(Event, CarriesTheCodeAcrossThreads) {
    Event event(true, false, std::string());
    struct Signaller : Runnable {
        Event* event;
        std::uint32_t run() override {
            ::Sleep(50);
            event->set(1325);
            return 0;
        }
    } signaller;
    signaller.event = &event;
    Thread thread(&signaller);
    thread.start();
    EXPECT_FALSE(event.wait(10000));
    EXPECT_EQ(event.getCode(), 1325u);
}

TEST(Thread, StartReturnsWithTheThreadRunningAndWaitSeesItEnd) {
    GatedRunnable work;
    Thread thread(&work);
    thread.start();
    EXPECT_NE(thread.getThreadId(), 0u);
    EXPECT_FALSE(thread.wait(50));  // running, held at the gate
    work.gate.set();
    EXPECT_TRUE(thread.wait(10000));
    EXPECT_TRUE(work.ran);
    EXPECT_TRUE(work.finished);
}

TEST(Thread, DestructorJoinsARunningThread) {
    GatedRunnable work;
    struct Releaser : Runnable {
        Event* gate;
        std::uint32_t run() override {
            ::Sleep(200);
            gate->set();
            return 0;
        }
    } releaser;
    releaser.gate = &work.gate;
    Thread releaseThread(&releaser);
    {
        Thread thread(&work);
        thread.start();
        // Must start before the block ends: the destructor of the inner Thread waits for run(),
        // and the gate opens about 200 ms after this call.
        releaseThread.start();
    }
    EXPECT_TRUE(work.finished);  // the destructor returned only after run() had returned
}

// A creator whose thread ends at once with theEndingCode, without running the procedure it was
// given: what Windows may do with a thread it cannot run (seen under Wine when the process is
// out of file handles).
std::atomic<std::uint32_t> theEndingCode{0};

unsigned __stdcall endAtOnce(void*) { return theEndingCode.load(); }

std::uintptr_t createEndingThread(std::uint32_t stackSize, unsigned(__stdcall*)(void*), void*, unsigned* id) {
    // The requested procedure and its argument are dropped; the handle and id are those of a real
    // thread that runs endAtOnce.
    return ::_beginthreadex(nullptr, stackSize, &endAtOnce, nullptr, 0, id);
}

// Puts a creator in for one scope.
class CreatorInPlace {
public:
    explicit CreatorInPlace(Thread::Creator creator) : previous_(Thread::replaceCreator(creator)) {}
    ~CreatorInPlace() { Thread::replaceCreator(previous_); }
    // A copy would put the former creator back a second time, perhaps in the middle of another
    // scope.
    CreatorInPlace(const CreatorInPlace&) = delete;
    CreatorInPlace& operator=(const CreatorInPlace&) = delete;

private:
    Thread::Creator previous_;
};

TEST(Thread, StartRaisesWhenTheThreadEndsWithoutRunningItsProcedure) {
    struct EndingCase {
        std::uint32_t exitCode;
        std::uint32_t raised;
    };
    const EndingCase cases[] = {
        {0, 1359},  // no code of its own: ERROR_INTERNAL_ERROR
        {8, 8},
        {1455, 1455},
    };
    CreatorInPlace ending(&createEndingThread);
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.exitCode);
        // Stored before start(), because endAtOnce reads it on the new thread.
        theEndingCode = c.exitCode;
        GatedRunnable work;
        // The gate stays shut in this loop, so the destructor must not wait for a run() that was
        // not entered.
        Thread thread(&work);
        std::uint32_t raised = 0;
        try {
            thread.start();
        } catch (const Win32Exception& error) {
            raised = error.getCode();
            EXPECT_EQ(error.getMessage(), "Thread::start()");
        }
        EXPECT_EQ(raised, c.raised);
        EXPECT_FALSE(work.ran);
        std::uint32_t code = 0;
        EXPECT_FALSE(thread.getExitCode(code));  // left as never started
        EXPECT_EQ(thread.getThreadId(), 0u);
    }
}

TEST(Thread, StartsAgainOnceTheSystemsCreatorIsBack) {
    {
        CreatorInPlace ending(&createEndingThread);
        GatedRunnable work;
        Thread thread(&work);
        EXPECT_THROW(thread.start(), Win32Exception);
    }
    GatedRunnable work;
    Thread thread(&work);
    thread.start();
    work.gate.set();
    EXPECT_TRUE(thread.wait(10000));
    EXPECT_TRUE(work.ran);
}

TEST(Thread, NeverStartedIsDestroyedWithoutWaiting) {
    GatedRunnable work;
    {
        Thread thread(&work);
        EXPECT_FALSE(thread.wait(0));
    }
    EXPECT_FALSE(work.ran);
}

}  // namespace
