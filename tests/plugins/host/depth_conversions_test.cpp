// The two colour-depth conversions the registry offers: "Convert to 24 bit" is built in, the
// reduction to 256 colours comes from the hxbmp24 plug-in. Together they take a movie from
// 16.8M colours to 256 and back.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "HXApplyFilter.h"
#include "HXBuildFromStills.h"
#include "HXBuiltInFilters.h"
#include "HXPackedBitmap.h"
#include "HXStreamBuffer.h"
#include "HXStreamInfo.h"
#include "HXUserInterface.h"
#include "HXVideoSourceManager.h"
#include "test_services.h"

namespace {

namespace fs = std::filesystem;

// Both paths come from build definitions, and the plug-in has to be built before these tests run.
const fs::path kBuiltFilters = fs::path(MIRASTEL_BINARY_DIR) / "bin" / "filters";
const std::string kStill = std::string(MIRASTEL_CORPUS_DIR) + "/images/im_bmp3-24_64x48_grad.bmp";

// Gives 0 when there is no image header, a depth that none of the expectations accept.
int CurrentBitCount(const HXVideoSourceManager& manager) {
    const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(manager.FindVideoInfo());
    return header != nullptr ? header->biBitCount : 0;
}

// Frame 0 of the current movie's video as the pipeline delivers it: its depth and its
// distinct pixel bytes (indices for 8 bits).
struct DeliveredFrame {
    int bitCount = 0;
    std::size_t distinctBytes = 0;
};

// Opens stream 0 of the current source, reads one frame and closes the stream again. If a step
// fails the result keeps its zeros, so the comparison in the test fails instead of the helper.
// There must be a current source, as its pointer is used unchecked.
DeliveredFrame ReadFirstFrame(HXVideoSourceManager& manager) {
    DeliveredFrame result;
    HXVideoSource* source = manager.GetCurrentSource();
    const int index = manager.GetCurrentIndex();
    // The same copy of the stream info serves to open, read and close, so it has to live until the
    // end of the function.
    HXStreamInfoPtr info = source->CopyStreamInfo(0);
    if (!info || !manager.OpenStream(index, 0, info.get())) {
        return result;
    }
    HXWantedStreams wanted{};
    HXStreamBuffers out{};
    wanted[0] = info.get();
    if (manager.ReadFrame(index, wanted, out, 0, -1, false)) {
        // A null buffer or one of another type fails the cast and leaves the result at zero. The
        // frame is examined while the stream is still open.
        const auto* frame = dynamic_cast<const HXPackedBitmap*>(out[0]);
        if (frame != nullptr && frame->GetHeader() != nullptr) {
            result.bitCount = frame->BitCount();
            const uint8_t* bits = frame->GetBits();
            result.distinctBytes = std::set<uint8_t>(bits, bits + frame->GetImageSize()).size();
        }
    }
    // Reached whether or not the read succeeded, so a successful open is matched by a close.
    manager.CloseStream(index, 0, info.get());
    return result;
}

// Gives each test a plug-in folder of its own, named after the process and the test so that
// parallel runs do not meet. The registry is borrowed from the services, which are therefore
// declared before it.
class DepthConversions : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("mirastel-depth-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier process with the same id would make copy_file throw, because
        // it does not overwrite.
        fs::remove_all(folder);
        fs::create_directories(folder / "hxbmp24");
        // Only hxbmp24 with its palette: other plug-ins of the build stay out of the question.
        fs::copy_file(kBuiltFilters / "hxbmp24.so", folder / "hxbmp24.so");
        fs::copy_file(kBuiltFilters / "hxbmp24" / "omni.pal", folder / "hxbmp24" / "omni.pal");
    }
    void TearDown() override { fs::remove_all(folder); }
    // Kept out of SetUp so that a test can look at the registry before the plug-in has been
    // loaded.
    bool LoadPlugins() { return registry->LoadPlugins(folder.string(), services.ui, nullptr); }

    HXTestServices services{HXTestRegistry::BuiltIn};
    HXFilterRegistry* registry = services.registry.get();
    HXVideoSourceManager manager{services.ui};
    fs::path folder;
};

TEST_F(DepthConversions, ReductionComesWithThePlugin) {
    ASSERT_NE(registry->CreateTo24BitFilter(), nullptr);
    // Without the plug-in the registry has nothing that reduces to 8 bits and answers with null,
    // while the way up to 24 bits is there from the start.
    EXPECT_EQ(registry->CreateTo8BitFilter(), nullptr);

    ASSERT_TRUE(LoadPlugins());
    std::unique_ptr<HXEditFilter> to24 = registry->CreateTo24BitFilter();
    std::unique_ptr<HXEditFilter> to8 = registry->CreateTo8BitFilter();
    ASSERT_NE(to24, nullptr);
    ASSERT_NE(to8, nullptr);
    // A built-in filter has an empty module name; one from a plug-in names its library.
    EXPECT_TRUE(to24->GetModuleName().empty());
    EXPECT_EQ(fs::path(to8->GetModuleName()).filename(), "hxbmp24.so");
    EXPECT_TRUE(to8->HasCapability(MRP_CAP_TO_8_BIT));
}

TEST_F(DepthConversions, MovieGoesTo256ColoursAndBack) {
    ASSERT_TRUE(LoadPlugins());
    const std::vector<std::string> files = {kStill};
    int built = -1;
    ASSERT_TRUE(BuildFromStills(manager, files, HXStillsPace::FramesPerSecond(10), built, "Build"));
    // Makes sure that the movie really starts at 24 bits, as otherwise the later return to 24
    // would prove little.
    ASSERT_EQ(CurrentBitCount(manager), 24);

    // The filter is created anew for each run and handed over to ApplyFilter. The depth is then
    // asked of the manager again, and a delivered frame is read as well, so the stream's header
    // and its actual pixels must agree.
    ASSERT_EQ(ApplyFilter(manager, services.services, registry->CreateTo8BitFilter(), 0, -1),
              HXOutcome::Done);
    EXPECT_EQ(CurrentBitCount(manager), 8);
    const DeliveredFrame reduced = ReadFirstFrame(manager);
    EXPECT_EQ(reduced.bitCount, 8);
    // A gradient does not collapse onto a handful of palette entries.
    EXPECT_GT(reduced.distinctBytes, 16u);

    ASSERT_EQ(ApplyFilter(manager, services.services, registry->CreateTo24BitFilter(), 0, -1),
              HXOutcome::Done);
    EXPECT_EQ(CurrentBitCount(manager), 24);
    // Only the depth is compared on the way back, not the colours, since a reduction to 256
    // entries cannot be undone.
    EXPECT_EQ(ReadFirstFrame(manager).bitCount, 24);
}

} // namespace
