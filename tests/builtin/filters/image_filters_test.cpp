/*
 * Checks that pictures pass unchanged between image files and the stream records filters exchange,
 * in both directions. On import, a prototype is cloned for a path, its stream description lays out
 * a frame, and the pixels read through the frame's record are compared with what HXLoadImageFile
 * returns. On export, a clone is opened with the movie and stream descriptions, given one record
 * per frame index and then closed, and the files on disk are examined. Closing is part of the
 * contract: a series takes its final names only then. The export tests that write files first
 * empty a folder of their own under the build directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "HXExtractExportFilter.h"
#include "HXImageFile.h"
#include "HXImageImportFilter.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"

namespace {

namespace fs = std::filesystem;
// The slash at the end is needed, as file names are appended directly.
const std::string kImages = std::string(MIRASTEL_CORPUS_DIR) + "/images/";

TEST(ImageImportTest, AStillImageIsOneFrameWithoutARate) {
    HXTargaImageImportFilter prototype;
    EXPECT_STREQ(prototype.GetImportInfo()->extension, "tga");
    EXPECT_STREQ(prototype.GetImportInfo()->name, "Truevision Targa");
    EXPECT_EQ(prototype.GetImportInfo()->streamTypes, MRP_STREAM_VIDEO);
    auto clone = prototype.Clone(kImages + "im_tga-24_64x48_grad.tga");
    ASSERT_TRUE(clone->IsValid());
    const MRPMOVIEINFO* movie = clone->GetMovieInfo();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->frames, 1);
    EXPECT_EQ(movie->frameDuration, MRP_NO_FRAME_RATE);
    EXPECT_EQ(movie->streams, 1);
    uint32_t size = 0;
    EXPECT_TRUE(clone->GetStreamInfoSize(0, size));
    // This is the room a caller must allocate before asking for the description; the tests below
    // pass the same 1080 to AllocateStreamInfo. A 24-bit picture reports it too, though it needs
    // no colour table.
    EXPECT_EQ(size, 1080u);
}

// The description and the pixels delivered through the records equal the image library's.
void ExpectDeliveredAsLoaded(HXImportFilter& prototype, const std::string& file) {
    // The helper runs for several files, so the trace names the one that failed.
    SCOPED_TRACE(file);
    auto filter = prototype.Clone(kImages + file);
    ASSERT_TRUE(filter->Open());
    auto info = AllocateStreamInfo(1080);
    ASSERT_TRUE(filter->GetStreamInfo(info.get(), 0));
    EXPECT_EQ(info->kind, MRP_STREAM_VIDEO);
    EXPECT_EQ(info->independentFrames, 1u);
    EXPECT_EQ(info->size, 1072u);
    const auto loaded = HXLoadImageFile(kImages + file);
    ASSERT_NE(loaded, nullptr);
    // The 40 bytes are the whole bitmap header, so size, depth, compression and colour count all
    // have to agree with the loaded picture.
    EXPECT_EQ(std::memcmp(StreamInfoImageHeader(info.get()), loaded->GetHeader(), 40), 0);

    // The frame is laid out from the description, so this must come after GetStreamInfo has filled
    // it. The record made from the frame leads ReadData to the frame's own pixels, which is why
    // the comparison below looks at `frame`.
    HXPackedBitmap frame(info.get());
    ASSERT_TRUE(frame.IsValid());
    auto record = frame.CreateStreamData();
    MRPSTREAMDATA* records[1] = {record.get()};
    ASSERT_TRUE(filter->ReadData(records, 0));
    ASSERT_TRUE(filter->ReadData(records, 5)); // every frame is the same picture
    EXPECT_EQ(std::memcmp(frame.GetBits(), loaded->GetBits(), loaded->GetImageSize()), 0);
    // Only depths up to 8 bits carry a colour table. It reaches the frame with the description,
    // and as many entries are compared as the loaded picture has.
    if (loaded->BitCount() <= 8) {
        EXPECT_EQ(std::memcmp(frame.GetColours(), loaded->GetColours(),
                              loaded->GetColourCount() * sizeof(MRPRGBQUAD)),
                  0);
    }
    EXPECT_TRUE(filter->Close());
}

TEST(ImageImportTest, FramesArriveThroughTheRecordsAsTheImageLibraryLoadsThem) {
    HXBitmapImageImportFilter bitmap;
    ExpectDeliveredAsLoaded(bitmap, "im_bmp3-24_64x48_grad.bmp");
    ExpectDeliveredAsLoaded(bitmap, "im_bmp3-8_64x48_256c.bmp");
    HXTargaImageImportFilter targa;
    ExpectDeliveredAsLoaded(targa, "pil_tga-24rle_64x48_c16.tga");
    HXPCXImageImportFilter pcx;
    ExpectDeliveredAsLoaded(pcx, "im_pcx-8_64x48_256c.pcx");
}

TEST(ImageImportTest, UnreadableImagesAreRefused) {
    HXBitmapImageImportFilter bitmap;
    for (const char* file : {"broken_bmp-truncated-pixels_64x48.bmp", "broken_bmp-width0_3x2.bmp",
                             "broken_bmp-huge-100000x100000_3x2.bmp", "missing.bmp"}) {
        EXPECT_FALSE(bitmap.CanOpenFile(kImages + file)) << file;
        // Cloning for an unreadable or absent file still yields a filter object. The failure shows
        // only when the description is asked for, so callers must check that result.
        auto clone = bitmap.Clone(kImages + file);
        auto info = AllocateStreamInfo(1080);
        EXPECT_FALSE(clone->GetStreamInfo(info.get(), 0)) << file;
    }
    // The bitmap filter reads any picture the library can.
    EXPECT_TRUE(bitmap.CanOpenFile(kImages + "pil_pcx-24_17x9_grad.pcx"));
    // A description without room for the colour table is refused, not overrun.
    auto clone = bitmap.Clone(kImages + "im_bmp3-8_64x48_256c.bmp");
    // A table of 256 colours at 4 bytes each needs 1024 bytes, far more than the 200 given here.
    auto small = AllocateStreamInfo(200);
    EXPECT_FALSE(clone->GetStreamInfo(small.get(), 0));
}

// The number of digits is that of the count, not of the highest index: 10 frames give walk00 to
// walk09, and 9 frames need one digit. A count of 1 or 0 leaves the number out. The extension is
// replaced by the one passed in, so walk.pcx becomes walk1000.bmp.
TEST(ExtractExportTest, FrameNamesCountDigitsOfTheFramesWritten) {
    struct Case {
        const char* path;
        int32_t index;
        int32_t count;
        const char* expected;
    };
    const Case cases[] = {
        {"/out/walk.bmp", 0, 120, "/out/walk000.bmp"},
        {"/out/walk.bmp", 119, 120, "/out/walk119.bmp"},
        {"/out/walk.bmp", 0, 10, "/out/walk00.bmp"},
        {"/out/walk.bmp", 9, 10, "/out/walk09.bmp"},
        {"/out/walk.bmp", 5, 9, "/out/walk5.bmp"},
        {"/out/picture.tga", 0, 1, "/out/picture.tga"},
        {"/out/picture.tga", 0, 0, "/out/picture.tga"},
        {"/out/walk.pcx", 1000, 1001, "/out/walk1000.bmp"},
        {"ab", 1, 2, "1.bmp"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HXExtractExportFilter::FrameFileName(c.path, c.index, c.count, "bmp"),
                  c.expected);
    }
}

TEST(ExtractExportTest, PreferredFormatIsUncompressedVideoPastAnyGap) {
    HXTargaExtractExportFilter filter;
    auto first = MakeVideoStreamInfo(MakeImageHeader(8, 8, 8, MRP_BI_RLE8));
    auto sound = MakeSoundStreamInfo(MakePcmFormat(22050, 2, 16), 1469);
    auto after = MakeVideoStreamInfo(MakeImageHeader(8, 8, 8, MRP_BI_RLE8));
    // The filter edits the descriptions in place, so a copy is kept to show that the sound was
    // left alone.
    const auto soundBefore = CopyStreamInfo(sound.get());
    MRPSTREAMINFO* streams[4] = {first.get(), sound.get(), nullptr, after.get()};
    EXPECT_TRUE(filter.GetPreferredFormat(streams));
    EXPECT_EQ(StreamInfoImageHeader(first.get())->biCompression, MRP_BI_RGB);
    EXPECT_EQ(std::memcmp(sound.get(), soundBefore.get(), MRPStreamInfoLength(sound.get())), 0);
    // A left-out stream before the video must not leave the video compressed.
    EXPECT_EQ(StreamInfoImageHeader(after.get())->biCompression, MRP_BI_RGB);
}

TEST(ExtractExportTest, WritesOneNumberedFilePerFrame) {
    const fs::path folder = fs::path(MIRASTEL_BINARY_DIR) / "tests" / "extract_export";
    // Files left by an earlier run would satisfy the checks for existence below, so the folder
    // starts out empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
    HXPCXExtractExportFilter prototype;
    EXPECT_STREQ(prototype.GetExportInfo()->name, "ZSoft Paintbrush");
    auto filter = prototype.Clone((folder / "walk.pcx").string());
    auto info = MakeVideoStreamInfo(MakeImageHeader(5, 3, 24));
    HXPackedBitmap frame(info.get());
    auto record = frame.CreateStreamData();
    MRPSTREAMDATA* records[1] = {record.get()};
    MRPSTREAMINFO* streams[1] = {info.get()};
    ASSERT_TRUE(filter->Open(MRPMOVIEINFO{16, 12, 66666, 1}, streams));
    for (int32_t i = 0; i < 12; ++i) {
        // The record refers to the frame's pixels, so refilling them changes what the next
        // WriteData saves. Steps of 20 give each file its own value, and the last, 11 * 20 = 220,
        // still fits in a byte.
        std::memset(frame.GetBits(), i * 20, frame.GetImageSize());
        ASSERT_TRUE(filter->WriteData(records, i));
    }
    EXPECT_TRUE(filter->Close());
    const auto eleventh = HXLoadImageFile((folder / "walk11.pcx").string());
    ASSERT_NE(eleventh, nullptr);
    EXPECT_EQ(eleventh->GetBits()[0], 220);
    EXPECT_TRUE(fs::exists(folder / "walk00.pcx"));
    // In a series of more than one frame, the name without a number is never created.
    EXPECT_FALSE(fs::exists(folder / "walk.pcx"));

    // A single frame keeps the given name; a frame that cannot be saved ends the export.
    auto single = prototype.Clone((folder / "picture.pcx").string());
    ASSERT_TRUE(single->Open(MRPMOVIEINFO{16, 1, 66666, 1}, streams));
    ASSERT_TRUE(single->WriteData(records, 0));
    EXPECT_TRUE(single->Close());
    EXPECT_TRUE(fs::exists(folder / "picture.pcx"));
    auto nowhere = prototype.Clone((folder / "missing" / "walk.pcx").string());
    // Open accepts a path in a folder that does not exist; the error appears with the first frame
    // written.
    ASSERT_TRUE(nowhere->Open(MRPMOVIEINFO{16, 3, 66666, 1}, streams));
    EXPECT_FALSE(nowhere->WriteData(records, 0));
    MRPSTREAMDATA* none[1] = {nullptr};
    EXPECT_FALSE(single->WriteData(none, 0));
}

// The files of a series take their names together once the last frame is written; a series
// that stops short, or a filter that goes without closing, leaves the names as they were and
// nothing beside them.
TEST(ExtractExportTest, ASeriesTakesItsNamesOnlyOnceEveryFrameIsWritten) {
    const fs::path folder = fs::path(MIRASTEL_BINARY_DIR) / "tests" / "extract_series";
    fs::remove_all(folder);
    fs::create_directories(folder);
    HXBitmapExtractExportFilter prototype;
    auto info = MakeVideoStreamInfo(MakeImageHeader(4, 2, 24));
    HXPackedBitmap frame(info.get());
    auto record = frame.CreateStreamData();
    MRPSTREAMDATA* records[1] = {record.get()};
    MRPSTREAMINFO* streams[1] = {info.get()};
    // Returns the first pixel byte of a numbered file, or -1 if it cannot be loaded. No byte has
    // that value, so a lost file cannot pass for an old or a new one.
    const auto firstByte = [&](int index) {
        const auto loaded =
            HXLoadImageFile((folder / ("f" + std::to_string(index) + ".bmp")).string());
        return loaded ? int{loaded->GetBits()[0]} : -1;
    };
    const auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // The order of directory iteration is unspecified, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    };
    // Writes frames 0..written-1 of a five-frame series filled with `value`; closes unless told.
    const auto save = [&](int written, uint8_t value, bool close) {
        // The filter belongs to this lambda and is destroyed on return. With `close` false, that
        // is how a filter goes away without being closed.
        auto filter = prototype.Clone((folder / "f.bmp").string());
        if (!filter->Open(MRPMOVIEINFO{16, 5, 66666, 1}, streams)) {
            return false;
        }
        std::memset(frame.GetBits(), value, frame.GetImageSize());
        for (int i = 0; i < written; ++i) {
            if (!filter->WriteData(records, i)) {
                return false;
            }
        }
        return !close || filter->Close();
    };
    ASSERT_TRUE(save(5, 10, true));
    const std::vector<std::string> series = {"f0.bmp", "f1.bmp", "f2.bmp", "f3.bmp", "f4.bmp"};
    ASSERT_EQ(entries(), series);

    // Three frames of five are written, so Close reports failure. The next call writes four and
    // drops the filter unclosed; it returns true because each write succeeded.
    EXPECT_FALSE(save(3, 20, true));
    EXPECT_TRUE(save(4, 30, false));
    // An exact match of the listing also shows that no working files remain from the two
    // unfinished exports.
    EXPECT_EQ(entries(), series);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(firstByte(i), 10) << i;
    }
    ASSERT_TRUE(save(5, 40, true));
    EXPECT_EQ(entries(), series);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(firstByte(i), 40) << i;
    }

    // While the frames are being written, the old files stay under their names.
    auto filter = prototype.Clone((folder / "f.bmp").string());
    ASSERT_TRUE(filter->Open(MRPMOVIEINFO{16, 5, 66666, 1}, streams));
    std::memset(frame.GetBits(), 50, frame.GetImageSize());
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(filter->WriteData(records, i));
        // This holds even after the fifth and last frame: writing it does not replace anything,
        // only Close does.
        EXPECT_EQ(firstByte(i), 40) << i;
    }
    // The folder now holds the five old files and five new ones under other names.
    EXPECT_EQ(entries().size(), 10u);
    ASSERT_TRUE(filter->Close());
    EXPECT_EQ(entries(), series);
    EXPECT_EQ(firstByte(4), 50);
}

} // namespace
