// Built with -fnon-call-exceptions, which translation needs in the faulting code.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "ExceptionSpace/Exceptions.h"

namespace {

int ReadThrough(volatile int* pointer) {
    return *pointer;
}

int ReadNull() {
    volatile int* nothing = nullptr;
    return ReadThrough(nothing);
}

} // namespace

TEST(SystemTranslation, AFaultAfterEnableLandsInTheSystemHandler) {
    ExceptionSpace::System::Enable();
    bool caught = false;
    for (int round = 0; round < 2; ++round) { // the signal stays usable after the first
        try {
            ReadNull();
        } catch (const ExceptionSpace::System& fault) {
            caught = true;
            EXPECT_STREQ(fault.HintText(), "System derived instance thrown");
            EXPECT_EQ(fault.Unfinished(), GeneralSpace::NotSet);
        }
        EXPECT_TRUE(caught);
        caught = false;
    }
    ExceptionSpace::System::Disable();
}

TEST(SystemTranslationDeathTest, AThreadWithoutEnableKeepsTheDefaultAction) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ExceptionSpace::System::Enable();
            std::thread other([] {
                try {
                    ReadNull();
                } catch (...) {
                    std::_Exit(3);
                }
            });
            other.join();
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGSEGV), "");
}
