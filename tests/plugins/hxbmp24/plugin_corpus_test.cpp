// Real pictures of the corpus reduced to the Omni palette and to the corpus palettes, each
// read by the plug-in itself, against the reference reading of the algorithm.
#include "corpus_files.h"
#include "filter_session.h"
#include "reference_dither.h"

#include <gtest/gtest.h>

namespace hxbmp24_test {
namespace {

// Runs the plug-in and an independent reference dither side by side over the same pictures and
// palettes and expects identical palette indices. A palette reaches the plug-in through its
// default options, either from the installed library or from a private copy whose Omni file is
// replaced. The palette given to the reference is taken from that same options record, so both
// sides work with the colours the plug-in really loaded.
struct Picture {
    const char* name;
    int width;
    int height;
};

// The .rgb data is used as a flat list, so the sizes are given here. Widths 17, 3 and 5 give
// 24-bit rows that need padding (51, 9 and 15 bytes); 64 does not.
constexpr Picture kPictures[] = {
    {"im_bmp3-24_64x48_grad", 64, 48},           {"pil_tga-24rle_64x48_c16", 64, 48},
    {"im_bmp-v5-24_17x9_grad", 17, 9},           {"pil_bmp-24_3x2_exact", 3, 2},
    {"script_bmp-topdown-24_5x3_exact15", 5, 3}, {"im_bmp3-8_64x48_256c", 64, 48},
};

std::vector<Rgb> PaletteOf(const hxbmp24::Hxbmp24Options& options) {
    std::vector<Rgb> colours;
    for (int i = 0; i < options.colourCount; ++i) {
        const MRPRGBQUAD& q = options.palette[i];
        colours.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue});
    }
    return colours;
}

void ExpectReferenceResults(const Hxbmp24Library& library, hxbmp24::Hxbmp24Options& options,
                            const std::string& paletteName) {
    const std::vector<Rgb> palette = PaletteOf(options);
    for (const Picture& picture : kPictures) {
        const std::vector<Rgb> pixels =
            ReadRgb(CorpusFile(std::string("images/") + picture.name + ".rgb"));
        ASSERT_EQ(pixels.size(), std::size_t(picture.width * picture.height)) << picture.name;
        FilterSession session(library, options, picture.width, picture.height);
        ASSERT_TRUE(session.Opened());
        // Created anew for each picture, like the session, so that both start without carried
        // errors.
        ReferenceDither reference(palette, picture.width);
        // Two frames: the second starts from the errors the first left behind.
        for (int frame = 0; frame < 2; ++frame) {
            bool ok = false;
            const std::vector<uint8_t> indices = session.Convert(pixels, &ok);
            ASSERT_TRUE(ok);
            EXPECT_EQ(indices, reference.Convert(pixels, picture.height))
                << picture.name << " with " << paletteName << ", frame " << frame;
        }
    }
}

TEST(PluginCorpus, PicturesReducedToTheOmniPalette) {
    Hxbmp24Library library;
    ASSERT_EQ(library.Error(), "");
    hxbmp24::Hxbmp24Options options = library.DefaultOptions();
    ASSERT_EQ(options.colourCount, 256);
    ExpectReferenceResults(library, options, "omni.pal");
}

TEST(PluginCorpus, PicturesReducedToCorpusPalettes) {
    // Declared before the library, so it is destroyed after it: the folder stays until the library
    // is closed.
    PluginCopy copy;
    Hxbmp24Library library(copy.LibraryFile());
    ASSERT_EQ(library.Error(), "");
    for (const char* name : {"devil_jasc-256_lf_from-8bit.pal", "script_jasc-16_crlf.pal",
                             "script_riff-16.pal", "script_riff-256.pal"}) {
        // The file must be in place before the defaults are requested, as that call is what loads
        // it. The library stays open throughout, so a palette remembered from the previous round
        // would show up as a mismatch.
        copy.WriteOmniFrom(CorpusFile(std::string("palettes/") + name));
        hxbmp24::Hxbmp24Options options = library.DefaultOptions();
        ASSERT_GT(options.colourCount, 0) << name;
        ExpectReferenceResults(library, options, name);
    }
}

} // namespace
} // namespace hxbmp24_test
