#include "platform/EventLoop.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace event_loop_test {

using platform::EventLoop;

namespace {

constexpr auto kTimeout = std::chrono::seconds(30);

// Pumps without blocking forever, so a lost wake-up fails the test instead of hanging it.
template <class Pred>
bool pumpUntil(EventLoop& loop, Pred done) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!loop.PumpOnce(false)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Pipe {
    Pipe() {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        readFd = fds[0];
        writeFd = fds[1];
    }
    ~Pipe() {
        closeWrite();
        if (readFd >= 0) close(readFd);
    }
    void closeWrite() {
        if (writeFd >= 0) close(writeFd);
        writeFd = -1;
    }
    void put(char c) { ASSERT_EQ(write(writeFd, &c, 1), 1); }
    int readFd = -1;
    int writeFd = -1;
};

// Collects what reaches the error hook for the length of a test.
struct ErrorCapture {
    ErrorCapture() {
        platform::SetCallbackErrorHook([this](const std::string& where, const std::string& message) {
            lines.push_back(where + ": " + message);
        });
    }
    ~ErrorCapture() { platform::SetCallbackErrorHook({}); }
    std::vector<std::string> lines;
};

TEST(EventLoop, PostedCallsRunInOrderFromAnyThread) {
    EventLoop loop;
    std::vector<int> order;
    loop.Post([&] { order.push_back(1); });
    std::thread other([&] {
        loop.Post([&] { order.push_back(2); });
        loop.Post([&] { order.push_back(3); });
    });
    other.join();
    loop.Post([&] { order.push_back(4); });
    ASSERT_TRUE(pumpUntil(loop, [&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(loop.PumpOnce(false));  // nothing left
}

TEST(EventLoop, InvokeAndWaitRunsOnTheLoopThreadAndBlocksTheCaller) {
    EventLoop loop;
    const auto loopId = std::this_thread::get_id();
    std::atomic<bool> returned{false};
    std::thread::id ranOn;
    int value = 0;
    std::thread caller([&] {
        EXPECT_TRUE(loop.InvokeAndWait([&] {
            ranOn = std::this_thread::get_id();
            value = 42;
        }));
        EXPECT_EQ(value, 42);  // the call has finished before InvokeAndWait returns
        returned = true;
    });
    ASSERT_TRUE(pumpUntil(loop, [&] { return returned.load(); }));
    caller.join();
    EXPECT_EQ(ranOn, loopId);

    // On the loop thread itself it is a plain call, even with nothing pumping.
    bool direct = false;
    EXPECT_TRUE(loop.InvokeAndWait([&] { direct = true; }));
    EXPECT_TRUE(direct);
}

TEST(EventLoop, InvokeAndWaitKeepsOrderWithPostsAndRethrowsInTheCaller) {
    EventLoop loop;
    std::vector<int> order;
    std::atomic<bool> returned{false};
    std::string caught;
    loop.Post([&] { order.push_back(1); });
    std::thread caller([&] {
        try {
            (void)loop.InvokeAndWait([&] {
                order.push_back(2);
                throw std::runtime_error("refused in test call");
            });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        returned = true;
    });
    ASSERT_TRUE(pumpUntil(loop, [&] { return returned.load(); }));
    caller.join();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(caught, "refused in test call");
}

TEST(EventLoop, InvokeAndWaitGivesUpWhenStoppedBeforeTheLoopTakesItUp) {
    EventLoop loop;
    bool ran = false;
    std::atomic<bool> result{true};
    std::jthread caller([&](std::stop_token stop) { result = loop.InvokeAndWait([&] { ran = true; }, stop); });
    caller.request_stop();
    caller.join();
    EXPECT_FALSE(result.load());
    while (loop.PumpOnce(false)) {
    }
    EXPECT_FALSE(ran);  // the abandoned call never touches the caller's objects
}

TEST(EventLoop, WatchReportsReadableAndHangUpOnAPipe) {
    EventLoop loop;
    Pipe p;
    std::vector<unsigned> seen;
    const auto id = loop.AddWatch(p.readFd, platform::IoReadable, [&](int fd, unsigned conditions) {
        EXPECT_EQ(fd, p.readFd);
        seen.push_back(conditions);
        char c;
        if (conditions & platform::IoReadable) (void)read(fd, &c, 1);
    });
    EXPECT_FALSE(loop.PumpOnce(false));
    p.put('x');
    ASSERT_TRUE(pumpUntil(loop, [&] { return !seen.empty(); }));
    EXPECT_EQ(seen[0], unsigned{platform::IoReadable});

    // Not watched for reading: the byte waits; watched again: it is reported.
    seen.clear();
    loop.ChangeWatch(id, 0);
    p.put('y');
    EXPECT_FALSE(loop.PumpOnce(false));
    EXPECT_TRUE(seen.empty());
    loop.ChangeWatch(id, platform::IoReadable);
    ASSERT_TRUE(pumpUntil(loop, [&] { return !seen.empty(); }));

    // The writer goes away: hang-up is reported though only reading was asked for.
    seen.clear();
    p.closeWrite();
    ASSERT_TRUE(pumpUntil(loop, [&] { return !seen.empty(); }));
    EXPECT_TRUE(seen.back() & platform::IoHangUp);
    loop.RemoveWatch(id);
}

TEST(EventLoop, WatchReportsWritableAndMayRemoveItselfInItsHandler) {
    EventLoop loop;
    Pipe p;
    int calls = 0;
    EventLoop::WatchId id = 0;
    id = loop.AddWatch(p.writeFd, platform::IoWritable, [&](int, unsigned conditions) {
        ++calls;
        EXPECT_TRUE(conditions & platform::IoWritable);
        loop.RemoveWatch(id);
    });
    ASSERT_TRUE(pumpUntil(loop, [&] { return calls > 0; }));
    while (loop.PumpOnce(false)) {
    }
    EXPECT_EQ(calls, 1);
    loop.RemoveWatch(id);  // already gone: ignored
}

TEST(EventLoop, NestedPumpInsideACallRunsTheLaterCalls) {
    EventLoop loop;
    std::vector<std::string> order;
    loop.Post([&] {
        order.push_back("outer start");
        // A modal wait: pump until the call queued behind this one has run.
        ASSERT_TRUE(pumpUntil(loop, [&] { return order.size() == 2; }));
        order.push_back("outer end");
    });
    loop.Post([&] { order.push_back("inner"); });
    ASSERT_TRUE(pumpUntil(loop, [&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"outer start", "inner", "outer end"}));
}

TEST(EventLoop, FailingCallsGoToTheErrorHookAndTheLoopGoesOn) {
    ErrorCapture errors;
    EventLoop loop;
    Pipe p;
    bool after = false;
    loop.Post([] { throw std::runtime_error("posted call failed"); });
    loop.Post([&] { after = true; });
    const auto id = loop.AddWatch(p.readFd, platform::IoReadable, [&](int fd, unsigned) {
        char c;
        (void)read(fd, &c, 1);
        throw 7;  // not even an exception class
    });
    p.put('x');
    ASSERT_TRUE(pumpUntil(loop, [&] { return after && errors.lines.size() == 2; }));
    EXPECT_EQ(errors.lines[0], "posted call: posted call failed");
    EXPECT_EQ(errors.lines[1], "fd watch: unknown exception");
    loop.RemoveWatch(id);
}

TEST(EventLoop, RunEndsAtQuitFromAnotherThreadAndRunsNest) {
    EventLoop loop;
    std::vector<std::string> order;
    loop.Post([&] {
        order.push_back("outer");
        loop.Post([&] {
            order.push_back("inner");
            std::thread([&] { loop.Quit(); }).join();  // ends the inner run only
        });
        loop.Run();
        order.push_back("inner returned");
        loop.Quit();
    });
    loop.Run();
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "inner returned"}));
}

TEST(EventLoop, QuitSurvivesANestedRunThatBeginsAndEndsAfterIt) {
    // A handler asks the loop to end and then, before it returns, waits in a nested run (a
    // modal wait). The nested run used to clear the request when it began and again when
    // it ended, so the program went on after its main loop had been told to stop.
    EventLoop loop;
    std::vector<std::string> order;
    loop.Post([&] {
        loop.Quit();
        EXPECT_TRUE(loop.QuitRequested());
        loop.Post([&] {
            order.push_back("nested run went on");
            loop.Quit();
        });
        loop.Run();  // asked to end with the run it is nested in: returns at once
        order.push_back("nested run returned");
        EXPECT_TRUE(loop.QuitRequested());  // still there for the outer run
        loop.Post([&] {
            order.push_back("outer run went on");
            loop.Quit();
        });
    });
    loop.Run();
    EXPECT_EQ(order, std::vector<std::string>{"nested run returned"});
    EXPECT_FALSE(loop.QuitRequested());
    while (loop.PumpOnce(false)) {
    }
}

TEST(EventLoop, WatchCallsOffTheLoopThreadAreRefused) {
    EventLoop loop;
    std::thread other([&] {
        EXPECT_THROW(loop.AddWatch(0, platform::IoReadable, [](int, unsigned) {}), std::logic_error);
        EXPECT_THROW(loop.PumpOnce(false), std::logic_error);
    });
    other.join();
}

TEST(EventLoop, MainLoopIsOneObject) { EXPECT_EQ(&platform::MainLoop(), &platform::MainLoop()); }

}  // namespace

}  // namespace event_loop_test
