// The export engine: the filter's preferred format reconciled with the movie, the real
// palette of 8-bit movies, and silence where a movie's sound is shorter than its video.
#include <algorithm>
#include <cstring>

#include "HXApplyFilter.h"
#include "HXDocumentStrings.h"
#include "HXEditFilter.h"
#include "HXExportFilter.h"
#include "HXFileNames.h"
#include "HXPackedBitmap.h"
#include "HXStreamInfo.h"
#include "document_fixture.h"
#include "forwarding_export_filter.h"
#include "mrprowstride.h"

namespace {

namespace T = HXDocumentText;

// Saves movies through scripted Save As dialogs or calls Export directly, then checks the bytes or
// pixels that come out. Small filters defined here stand at both ends of the engine: one asks for
// another picture format, one marks each frame with a running count, and one collects those marks
// in place of a file. The bitmap checks read fields at fixed offsets, counting 14 bytes of file
// header and 40 of bitmap header before the palette. Conversions made for a save must not reach
// the movie in the document.
const std::string kGradient24 = "images/im_bmp3-24_64x48_grad.bmp";
const std::string kColours256 = "images/im_bmp3-8_64x48_256c.bmp";
const std::string kMono22050 = "sound/ff_pcm-s16_mono_22050_bitexact.wav";

// A bitmap writer that wants its video in another depth or size.
class PreferringExportFilter : public ForwardingExportFilter {
public:
    PreferringExportFilter(std::unique_ptr<HXExportFilter> inner, uint16_t bits, int32_t width,
                           int32_t height)
        : ForwardingExportFilter(std::move(inner)), m_bits(bits), m_width(width), m_height(height) {
    }
    // The clone of the inner filter is wrapped again with the same wishes; handing back the bare
    // inner clone would lose the preferred depth and size.
    std::unique_ptr<HXExportFilter> Clone(std::string_view path) override {
        return std::make_unique<PreferringExportFilter>(Inner().Clone(path), m_bits, m_width,
                                                        m_height);
    }
    // Writes the wanted format into the video headers and only then asks the inner filter, so that
    // filter sees the changed request. Streams without an image header, such as sound, are passed
    // on untouched.
    bool GetPreferredFormat(std::span<MRPSTREAMINFO* const> streams) override {
        for (MRPSTREAMINFO* info : streams) {
            if (MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info)) {
                header->biBitCount = m_bits;
                header->biWidth = m_width;
                header->biHeight = m_height;
                // The image size has to follow the new width and depth: 32 x 24 at 24 bits has
                // rows of 96 bytes, so 2304 bytes in all.
                header->biSizeImage =
                    static_cast<uint32_t>(MRPRowStride(m_width, m_bits) * uint32_t(m_height));
                // Zero means that no separate number of colours is given, so a count from an 8-bit
                // source does not linger in a 24-bit header.
                header->biClrUsed = 0;
            }
        }
        return ForwardingExportFilter::GetPreferredFormat(streams);
    }

private:
    uint16_t m_bits;
    int32_t m_width;
    int32_t m_height;
};

// An 8-bit filter that remembers how many frames it has seen and writes that count into every
// pixel, as a stand-in for filters that carry state (error rows, colour caches) from frame to
// frame.
class FrameCountingFilter : public HXEditFilter {
public:
    FrameCountingFilter() {
        m_editInfo.streamKind = MRP_FILTER_VIDEO;
        std::strcpy(m_editInfo.item, "Count Frames");
    }
    bool GetPreferredFormat(void* format) override {
        // Asks for uncompressed pixels, because Filter fills the bits with one plain byte value;
        // in run-length data those bytes would be codes, not pixels.
        static_cast<MRPIMAGEDATAFORMAT*>(format)->header.biCompression = MRP_BI_RGB;
        return true;
    }
    bool Filter(void* data) override {
        const auto* record = static_cast<MRPFILTERDATA*>(data);
        // Both bitmaps are only borrowed: the record's memory stays with the caller and must not
        // be freed here.
        HXPackedBitmap source(record->source, HXPackedBitmap::Borrow{});
        HXPackedBitmap destination(record->destination, HXPackedBitmap::Borrow{});
        // The destination needs its own copy of all 256 palette entries, since only the pixel
        // indices are replaced.
        std::memcpy(destination.GetColours(), source.GetColours(), 256 * sizeof(MRPRGBQUAD));
        // The count goes up after it is written, so the first frame gets 0 and the next 1. The
        // fill keeps only the low byte, so counts are distinct up to 255.
        std::memset(destination.GetBits(), m_seen++, destination.GetImageSize());
        return true;
    }
    // A clone starts counting from zero again and does not take over the frames already seen.
    std::unique_ptr<HXEditFilter> Clone() override {
        return std::make_unique<FrameCountingFilter>();
    }

private:
    int m_seen = 0;
};

// Keeps the first pixel of every video frame it is given.
class FirstPixelExportFilter : public HXExportFilter {
public:
    // Declares video only and has no file behind it; Open and Close simply succeed.
    FirstPixelExportFilter() { m_exportInfo.streamTypes = MRP_STREAM_VIDEO; }
    bool Open(const MRPMOVIEINFO&, std::span<MRPSTREAMINFO* const>) override { return true; }
    bool Close() override { return true; }
    bool WriteData(std::span<MRPSTREAMDATA* const> data, int32_t) override {
        // A video record's data is the offset of the pixels from its header.
        if (data.empty() || data[0] == nullptr || data[0]->header == nullptr) {
            return false;
        }
        pixels.push_back(static_cast<const uint8_t*>(data[0]->header)[data[0]->data]);
        return true;
    }
    std::unique_ptr<HXExportFilter> Clone(std::string_view) override {
        return std::make_unique<FirstPixelExportFilter>();
    }
    bool GetPreferredFormat(std::span<MRPSTREAMINFO* const>) override { return true; }

    // One entry for each frame written, in the order of writing. Behind FrameCountingFilter every
    // pixel of a frame is the same, so the first one tells which pass produced it.
    std::vector<int> pixels;
};

class ExportTest : public DocumentFixture {
protected:
    // Builds a Save As answer whose filter is made on demand. The sizes are captured by value
    // because the function runs during the save, after this call has returned. The name x.bmp
    // serves only to pick the bitmap writer; the real target is the path given here.
    HXScriptedDocumentDialogs::SaveAsScript Preferring(const std::string& path, uint16_t bits,
                                                       int32_t width, int32_t height) {
        return {path,
                [this, bits, width, height] {
                    return std::make_unique<PreferringExportFilter>(
                        registry->CreateExportFilterForFile("x.bmp", 0), bits, width, height);
                },
                2};
    }
};

TEST_F(ExportTest, AnotherDepthIsOfferedAndRefusingEndsTheSaveQuietly) {
    auto document = Open(Corpus(kColours256));
    ASSERT_TRUE(document);
    const std::string out = InFolder("true.bmp");
    dialogs.saveAs.push_back(Preferring(out, 24, 64, 48));
    ui.answers = {HXAnswer::No};
    EXPECT_FALSE(document->SaveAs());
    // The one message is the question itself. An error after the refusal would make it two.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, T::kConvertToTrueColour);
    EXPECT_FALSE(FileExists(out));

    dialogs.saveAs.push_back(Preferring(out, 24, 64, 48));
    ui.answers = {HXAnswer::Yes};
    ASSERT_TRUE(document->SaveAs());
    const std::vector<uint8_t> written = ReadAll(out);
    ASSERT_GT(written.size(), 30u);
    // Offset 28 is the 14-byte file header plus 14 bytes into the bitmap header.
    EXPECT_EQ(written[28], 24); // biBitCount
    // The count includes the question from the refused save, so this save asked once.
    EXPECT_EQ(ui.messages.size(), 2u);
    // The movie itself is not converted.
    EXPECT_EQ(StreamInfoImageHeader(document->GetManager().FindVideoInfo())->biBitCount, 8);
}

TEST_F(ExportTest, AnotherSizeIsOfferedWithTheWantedSize) {
    auto document = Open(Corpus(kGradient24));
    ASSERT_TRUE(document);
    const std::string out = InFolder("small.bmp");
    dialogs.saveAs.push_back(Preferring(out, 24, 32, 24));
    ui.answers = {HXAnswer::Yes};
    ASSERT_TRUE(document->SaveAs());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "This operation can only be performed on 32 x 24 movies.\nResize the movie?");
    const std::vector<uint8_t> written = ReadAll(out);
    ASSERT_GT(written.size(), 26u);
    int32_t width = 0;
    // The width is a 32-bit field at offset 18, which is 14 + 4. It is copied out because that
    // address is not aligned for an int32_t.
    std::memcpy(&width, written.data() + 18, 4);
    EXPECT_EQ(width, 32);
}

TEST_F(ExportTest, AnEightBitMovieIsWrittenWithThePaletteOfItsFirstFrame) {
    auto document = Open(Corpus(kColours256));
    ASSERT_TRUE(document);
    const std::string out = InFolder("eight.bmp");
    dialogs.saveAs.push_back({out, nullptr, 0});
    ASSERT_TRUE(document->SaveAs());
    const std::vector<uint8_t> written = ReadAll(out);
    const std::vector<uint8_t> source = ReadAll(Corpus(kColours256));
    // 1024 bytes are 256 palette entries of four bytes each, starting right after the 54 bytes of
    // headers.
    ASSERT_GE(written.size(), 54u + 1024u);
    ASSERT_GE(source.size(), 54u + 1024u);
    EXPECT_TRUE(std::equal(written.begin() + 54, written.begin() + 54 + 1024, source.begin() + 54));
}

TEST_F(ExportTest, SoundShorterThanTheVideoIsWrittenAsSilence) {
    auto document = Open(Corpus(kGradient24));
    ASSERT_TRUE(document);
    ASSERT_TRUE(document->InsertFile(Corpus(kMono22050), "Insert", false, true));
    // One frame from the still and eight from the sound that follows it.
    ASSERT_EQ(document->GetFrameCount(), 9);
    const std::string out = InFolder("sound.wav");
    dialogs.saveAs.push_back({out, nullptr, 0});
    ASSERT_TRUE(document->SaveAs());
    const MRPSTREAMINFO* sound = document->GetManager().GetCurrentStreamInfo(1);
    // Two bytes a sample, as the inserted sound is 16-bit mono. Stream 1 is that sound; the video
    // of the still is stream 0.
    const uint32_t frameBytes = StreamInfoSamplesPerFrame(sound) * 2;
    const std::vector<uint8_t> written = WaveData(ReadAll(out));
    const std::vector<uint8_t> original = WaveData(ReadAll(Corpus(kMono22050)));
    // The still's frame as silence, then every sample of the inserted sound.
    ASSERT_EQ(written.size(), frameBytes + original.size());
    EXPECT_TRUE(std::all_of(written.begin(), written.begin() + frameBytes,
                            [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(written.begin() + frameBytes, written.end(), original.begin()));
}

// Exports one frame, a later part and the whole movie, each time behind a new counting filter. The
// second case expects 0 and 1 for frames 1 and 2, because the count starts with the first frame
// exported. Were the first frame fetched once for its palette and again for writing, the list
// would begin with 1.
TEST_F(ExportTest, EachFrameOfTheRangeGoesThroughTheChainOnceAndInOrder) {
    auto document = BuildFrom(Corpus(kColours256), 3);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->GetFrameCount(), 3);
    struct Case {
        int32_t first;
        int32_t last;
        std::vector<int> seen;
    };
    for (const Case& range : {Case{0, 0, {0}}, Case{1, 2, {0, 1}}, Case{0, -1, {0, 1, 2}}}) {
        ASSERT_EQ(ApplyFilter(document->GetManager(), *services,
                              std::make_unique<FrameCountingFilter>(), 0, -1),
                  HXOutcome::Done);
        FirstPixelExportFilter filter;
        std::unique_ptr<HXProgress> progress = dialogs.OpenProgress("Saving");
        ASSERT_TRUE(document->Export(filter, *progress, range.first, range.last,
                                     HXFilterRegistry::kAllStreams, false));
        EXPECT_EQ(filter.pixels, range.seen) << range.first << ".." << range.last;
        // Takes the counting filter off again; otherwise the next range would run through two of
        // them.
        ASSERT_TRUE(document->OnUndo());
    }
}

} // namespace
