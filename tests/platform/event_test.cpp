/*
 * Checks the event's two reset modes, its timed waits, the wait on several events and the end of
 * the program while a thread still waits. A wait of 0 ms serves as a poll, so the reset rules are
 * tested on one thread without delays. Where a wake-up is tested, a second thread sets the event
 * after 10 ms and is joined before the events go out of scope. The exit test runs in a forked
 * child, so that a hang there cannot hang the test program.
 */
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <thread>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "HXEvent.h"

namespace {

using namespace std::chrono_literals;

TEST(EventTest, ManualResetStaysSignalledForEveryWaiterUntilReset) {
    HXEvent event(HXEvent::Reset::Manual, false);
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_TRUE(event.Wait(0));
    event.ResetEvent();
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(0));
}

TEST(EventTest, AutomaticResetReleasesOneWaitThenClears) {
    HXEvent event(HXEvent::Reset::Automatic, true);
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
    EXPECT_FALSE(event.IsSet());
}

TEST(EventTest, TimedWaitTimesOutWithoutSignal) {
    HXEvent event;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.Wait(30));
    // The bound lies 5 ms under the 30 asked for: a slightly early wake passes, an immediate
    // return does not.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 25ms);
}

TEST(EventTest, WaitWakesWhenAnotherThreadSets) {
    HXEvent event;
    std::thread setter([&] {
        std::this_thread::sleep_for(10ms);
        event.Set();
    });
    EXPECT_TRUE(event.Wait(5000));
    setter.join();
}

TEST(EventTest, WaitForAnyReportsFirstSignalledAndResetsOnlyAutomaticOnes) {
    HXEvent manual(HXEvent::Reset::Manual);
    HXEvent automatic(HXEvent::Reset::Automatic);
    const std::array<HXEvent*, 2> events{&manual, &automatic};
    EXPECT_EQ(HXEvent::WaitForAny(events, 0), HXEvent::kTimeout);

    automatic.Set();
    EXPECT_EQ(HXEvent::WaitForAny(events, 0), 1);
    EXPECT_FALSE(automatic.IsSet());

    manual.Set();
    automatic.Set();
    // The automatic event is set too, but the wait reports only index 0 and must leave the other's
    // signal for a later wait.
    EXPECT_EQ(HXEvent::WaitForAny(events, 0), 0); // the lowest index wins
    EXPECT_TRUE(manual.IsSet());
    EXPECT_TRUE(automatic.IsSet());
}

TEST(EventTest, WaitForAnyWakesForTheEventSetLater) {
    HXEvent first;
    HXEvent second;
    const std::array<HXEvent*, 2> events{&first, &second};
    std::thread setter([&] {
        std::this_thread::sleep_for(10ms);
        second.Set();
    });
    EXPECT_EQ(HXEvent::WaitForAny(events, 5000), 1);
    setter.join();
}

// Qt ends the program with exit() when its display goes away, while the player's threads
// still wait on their events; the exit must not wait for them.
TEST(EventTest, AnExitWhileAThreadWaitsForeverEndsTheProgram) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Static, so that exit() runs its destructor while the waiter is still blocked on it;
        // exit() does not destroy locals.
        static HXEvent never;
        std::thread waiter([] { never.Wait(HXEvent::kInfinite); });
        waiter.detach();
        std::this_thread::sleep_for(50ms);
        std::exit(0);
    }
    int status = 0;
    pid_t ended = 0;
    // waitpid with WNOHANG returns 0 while the child runs, so 500 tries of 20 ms give it about 10
    // s.
    for (int tries = 0; tries < 500 && ended == 0; ++tries) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0) {
            std::this_thread::sleep_for(20ms);
        }
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        // Reaps the killed child. Its result is not stored, so ended stays 0 and the check below
        // fails.
        waitpid(child, &status, 0);
    }
    EXPECT_EQ(ended, child) << "exit() was still waiting after 10 s";
}

} // namespace
