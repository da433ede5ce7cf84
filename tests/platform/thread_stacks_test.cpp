// The stack every thread gets: raised to what the deepest chain needs when the program was
// started with less, for the main thread and for the threads started after, however they are
// started.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/resource.h>
#include <thread>

#include "HXThreadStacks.h"

namespace {

constexpr std::size_t kWanted = std::size_t{8} << 20;

std::size_t OwnStackBytes() {
    pthread_attr_t attributes;
    if (::pthread_getattr_np(::pthread_self(), &attributes) != 0) {
        return 0;
    }
    std::size_t size = 0;
    ::pthread_attr_getstacksize(&attributes, &size);
    ::pthread_attr_destroy(&attributes);
    return size;
}

// Puts the process's defaults back however the test ends.
class SavedStackDefaults {
public:
    SavedStackDefaults() {
        ::getrlimit(RLIMIT_STACK, &m_limit);
        ::pthread_getattr_default_np(&m_attributes);
    }
    ~SavedStackDefaults() {
        ::setrlimit(RLIMIT_STACK, &m_limit);
        ::pthread_setattr_default_np(&m_attributes);
        ::pthread_attr_destroy(&m_attributes);
    }
    SavedStackDefaults(const SavedStackDefaults&) = delete;
    SavedStackDefaults& operator=(const SavedStackDefaults&) = delete;

    const rlimit& Limit() const { return m_limit; }

private:
    rlimit m_limit{};
    pthread_attr_t m_attributes{};
};

TEST(ThreadStacksTest, SmallerStacksAreRaisedForTheMainThreadAndEveryLaterThread) {
    const SavedStackDefaults saved;
    // As if started under "ulimit -s 1024".
    pthread_attr_t small;
    ASSERT_EQ(::pthread_attr_init(&small), 0);
    ASSERT_EQ(::pthread_attr_setstacksize(&small, std::size_t{1} << 20), 0);
    ASSERT_EQ(::pthread_setattr_default_np(&small), 0);
    ::pthread_attr_destroy(&small);
    rlimit lowered = saved.Limit();
    lowered.rlim_cur = std::size_t{1} << 20;
    const bool mayRaise = lowered.rlim_max == RLIM_INFINITY || lowered.rlim_max >= kWanted;
    ASSERT_EQ(::setrlimit(RLIMIT_STACK, &lowered), 0);
    ASSERT_LT(HXDefaultThreadStackBytes(), kWanted);

    EXPECT_EQ(HXEnsureThreadStacks(kWanted), mayRaise);
    EXPECT_GE(HXDefaultThreadStackBytes(), kWanted);
    std::size_t threadStack = 0;
    std::thread([&] { threadStack = OwnStackBytes(); }).join();
    EXPECT_GE(threadStack, kWanted);
    rlimit now{};
    ASSERT_EQ(::getrlimit(RLIMIT_STACK, &now), 0);
    if (mayRaise) {
        EXPECT_GE(now.rlim_cur, kWanted);
    }

    // Larger stacks stay as they are.
    EXPECT_TRUE(HXEnsureThreadStacks(std::size_t{1} << 20));
    EXPECT_GE(HXDefaultThreadStackBytes(), kWanted);
}

} // namespace
