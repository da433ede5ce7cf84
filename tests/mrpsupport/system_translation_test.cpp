// Built with -fnon-call-exceptions, which translation needs in the faulting code.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

#include "BitmapSpace/PackedBitmap.h"
#include "ExceptionSpace/Exceptions.h"
#include "ImageFilterSpace/BrightnessFilter.h"
#include "ImageFilterSpace/RgbFilter.h"

namespace {

int ReadThrough(volatile int* pointer) {
    return *pointer;
}

int ReadNull() {
    volatile int* nothing = nullptr;
    return ReadThrough(nothing);
}

MRPFILTEROPTIONS& AsOptions(auto& block) {
    return reinterpret_cast<MRPFILTEROPTIONS&>(block);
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

// The row loops inside the library are built without -fnon-call-exceptions; a fault in them
// still unwinds into the caller's handler. The header sits at the end of a readable page and
// the rows would start on the next, unreadable one.
TEST(SystemTranslation, AFaultInsideAFilterRowLandsInTheSystemHandler) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* pages =
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(::mprotect(static_cast<char*>(pages) + page, page, PROT_NONE), 0);
    auto* header = reinterpret_cast<BitmapSpace::BitmapInfo*>(static_cast<char*>(pages) + page -
                                                              sizeof(BitmapSpace::BitmapInfo));
    std::memset(header, 0, sizeof *header);
    header->biSize = sizeof *header;
    header->biWidth = 64;
    header->biHeight = 4;
    header->biPlanes = 1;
    header->biBitCount = 24;
    header->biSizeImage = 64 * 3 * 4;
    // Brightness adds in blocks, these RGB levels go through the tables.
    ImageFilterSpace::BrightnessFilter brightness;
    ImageFilterSpace::RgbOptions levels{sizeof levels, nullptr, 0.5F, 0.0F, -0.5F};
    ImageFilterSpace::RgbFilter rgb(AsOptions(levels));
    ExceptionSpace::System::Enable();
    for (ImageFilterSpace::ImageFilter* filter :
         {static_cast<ImageFilterSpace::ImageFilter*>(&brightness),
          static_cast<ImageFilterSpace::ImageFilter*>(&rgb)}) {
        EXPECT_THROW(filter->PerformModify(*header), ExceptionSpace::System);
    }
    ExceptionSpace::System::Disable();
    ::munmap(pages, 2 * page);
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
