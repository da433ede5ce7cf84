// Fade In and Fade Out: the gain along the faded frames, and a fade over a segment of a real
// wave file read back through the chain.
#include <gtest/gtest.h>

#include <cstring>

#include "HXApplyFilter.h"
#include "HXFadeSoundFilter.h"
#include "HXFilterRegistry.h"
#include "HXSoundBuffer.h"
#include "HXVideoSourceManager.h"
#include "edit_frames.h"
#include "test_services.h"

namespace {

using Direction = HXFadeSoundFilter::Direction;

// Runs one movie frame of 16-bit sound through the filter: `frame` is the frame's place in a
// segment of `frames` frames. Lengths are counted in bytes, two for each sample, and input and
// output share one format because a fade changes only the level.
std::vector<int16_t> Fade(HXFadeSoundFilter& fade, int32_t frame, int32_t frames,
                          std::vector<int16_t> samples, uint16_t channels = 1) {
    MRPWAVEFORMATEX format = MakePcmFormat(8000, channels, 16);
    std::vector<int16_t> out(samples.size());
    const auto length = static_cast<uint32_t>(samples.size() * 2);
    MRPSOUNDFILTERDATA data{sizeof(data), MRP_FILTER_SOUND, samples.data(), length,
                            &format,      out.data(),       length,         &format};
    // The gain depends on where the frame lies in the segment, so the place must be set before
    // Filter. The filter keeps it, which lets one filter object serve successive frames here.
    fade.SetFramePlace(frame, frames);
    EXPECT_TRUE(fade.Filter(&data));
    return out;
}

// A level of 800 over eight faded samples makes each step exactly 100, so the expected values
// carry no rounding.
TEST(FadeFilter, RisesFromSilenceAndFallsToItSampleBySample) {
    const std::vector<int16_t> loud(4, 800);
    HXFadeInSoundFilter in;
    in.SetLength(2);
    // Two faded frames of four samples: 0/8 .. 7/8 of the level, then the level.
    EXPECT_EQ(Fade(in, 0, 5, loud), (std::vector<int16_t>{0, 100, 200, 300}));
    // The second faded frame goes on from sample 4 of 8, giving 800 * 4 / 8 = 400 first. Starting
    // the ramp again in each frame would give 0 here.
    EXPECT_EQ(Fade(in, 1, 5, loud), (std::vector<int16_t>{400, 500, 600, 700}));
    EXPECT_EQ(Fade(in, 2, 5, loud), loud);
    HXFadeOutSoundFilter out;
    out.SetLength(2);
    EXPECT_EQ(Fade(out, 2, 5, loud), loud);
    // A fade of 2 in a segment of 5 starts at frame 3. Its first sample already has 7/8 of the
    // level, so that the last one in frame 4 reaches exactly 0.
    EXPECT_EQ(Fade(out, 3, 5, loud), (std::vector<int16_t>{700, 600, 500, 400}));
    EXPECT_EQ(Fade(out, 4, 5, loud), (std::vector<int16_t>{300, 200, 100, 0}));
    // Length 0 (and a length past the segment) fades over the whole segment.
    HXFadeInSoundFilter whole;
    EXPECT_EQ(Fade(whole, 1, 2, loud), (std::vector<int16_t>{400, 500, 600, 700}));
    whole.SetLength(50);
    EXPECT_EQ(Fade(whole, 0, 2, loud), (std::vector<int16_t>{0, 100, 200, 300}));
    // The channels of one sample frame share its gain; negative samples fade alike.
    HXFadeInSoundFilter stereo;
    // Four samples in two channels are two sample frames, with gains 0/2 and 1/2. Counting samples
    // instead would give left and right different gains.
    EXPECT_EQ(Fade(stereo, 0, 1, {-800, 800, -800, 800}, 2),
              (std::vector<int16_t>{0, 0, -400, 400}));
}

TEST(FadeFilter, EightBitSoundFadesAroundItsMiddle) {
    HXFadeOutSoundFilter out;
    MRPWAVEFORMATEX format = MakePcmFormat(8000, 1, 8);
    std::vector<uint8_t> samples{228, 28, 228, 28};
    std::vector<uint8_t> result(4);
    MRPSOUNDFILTERDATA data{
        sizeof(data), MRP_FILTER_SOUND, samples.data(), 4, &format, result.data(), 4, &format};
    out.SetFramePlace(0, 1);
    ASSERT_TRUE(out.Filter(&data));
    // Silence in unsigned 8-bit sound is 128, so the gain applies to the distance from it. The
    // distances are +100, -100, +100 and -100 with gains 3/4, 2/4, 1/4 and 0: 128 + 75 = 203, 128
    // - 50 = 78, 128 + 25 = 153, and 128.
    EXPECT_EQ(result, (std::vector<uint8_t>{203, 78, 153, 128}));
}

TEST(FadeFilter, NamesOptionsAndMenu) {
    struct Case {
        std::string_view text;
        bool ok;
        int32_t length;
        const char* name;
    };
    const Case cases[] = {
        {"length=25", true, 25, "Fade In over 25 frames"},
        {"length=1", true, 1, "Fade In over 1 frame"},
        {"length=0", true, 0, "Fade In"},
        {"length=-1", false, 0, "Fade In"},
        {"level=3", false, 0, "Fade In"},
    };
    for (const Case& c : cases) {
        // A new filter for each case, so the length of 0 after a refused text is the untouched
        // default and not left from the case before.
        HXFadeInSoundFilter in;
        std::string error;
        EXPECT_EQ(in.SetOptionText(c.text, error), c.ok) << c.text;
        EXPECT_EQ(in.GetLength(), c.length) << c.text;
        std::string name;
        in.GetName(name);
        EXPECT_EQ(name, c.name);
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
        }
    }
    HXFadeOutSoundFilter out;
    std::string error;
    ASSERT_TRUE(out.SetOptionText("length=12", error));
    EXPECT_EQ(out.GetOptionText(), "length=12");
    // The name is asked of the clone, which shows that the length is copied along with the kind of
    // fade.
    const std::unique_ptr<HXEditFilter> clone = out.Clone();
    std::string name;
    clone->GetName(name);
    EXPECT_EQ(name, "Fade Out over 12 frames");
    EXPECT_STREQ(out.GetEditFilterInfo().menu, "Sound");
    EXPECT_STREQ(out.GetEditFilterInfo().item, "Fade &Out");
}

// The sound of every frame of the current movie, as 16-bit samples.
std::vector<std::vector<int16_t>> ReadSound(HXVideoSourceManager& manager) {
    const int index = manager.GetCurrentIndex();
    HXStreamInfoPtr info = manager.CopyStreamInfo(index, 0);
    std::vector<std::vector<int16_t>> frames;
    // A stream that cannot be opened gives an empty list, and a failed read cuts the list short.
    // Callers must therefore check the count before they index frames.
    if (!manager.OpenStream(index, 0, info.get())) {
        return frames;
    }
    for (int32_t f = 0; f < manager.GetCurrentMovieInfo()->frames; ++f) {
        HXWantedStreams wanted{info.get()};
        HXStreamBuffers out{};
        if (!manager.ReadFrame(index, wanted, out, f, -1, false) || out[0] == nullptr) {
            break;
        }
        const auto& sound = static_cast<const HXSoundBuffer&>(*out[0]);
        // The valid length is in bytes, so half of it is the number of 16-bit samples.
        std::vector<int16_t> samples(sound.GetValidLength() / 2);
        std::memcpy(samples.data(), sound.GetData(), samples.size() * 2);
        frames.push_back(std::move(samples));
    }
    manager.CloseStream(index, 0, info.get());
    return frames;
}

TEST(FadeFilter, AFadeOutOverASegmentOfAWaveEndsInSilenceAndLeavesTheRest) {
    HXTestServices services{HXTestRegistry::BuiltIn};
    HXVideoSourceManager manager{services.ui};
    const std::string wave =
        std::string(MIRASTEL_CORPUS_DIR) + "/sound/ff_pcm-s16_mono_22050_bitexact.wav";
    ASSERT_TRUE(manager.OpenFile(
        services.registry->CreateImportFilter(wave, 0, HXFilterRegistry::kAllStreams), "Load",
        false));
    const std::vector<std::vector<int16_t>> before = ReadSound(manager);
    ASSERT_EQ(before.size(), 8u); // 1470 samples a frame
    auto fade = std::make_unique<HXFadeOutSoundFilter>();
    fade->SetLength(2);
    // Both ends of the segment count: 2 to 5 is four frames, and a fade of 2 touches only the last
    // two, 4 and 5.
    ASSERT_EQ(ApplyFilter(manager, services.services, std::move(fade), 2, 5), HXOutcome::Done);
    const std::vector<std::vector<int16_t>> after = ReadSound(manager);
    ASSERT_EQ(after.size(), before.size());
    // Frames 2 and 3 lie inside the segment but before the fade, so they must match as exactly as
    // the frames outside it.
    for (std::size_t f : {0u, 1u, 2u, 3u, 6u, 7u}) {
        EXPECT_EQ(after[f], before[f]) << f;
    }
    // Frames 4 and 5 are the segment's last two: 2940 sample frames falling to silence.
    const int64_t total = 2 * 1470;
    for (std::size_t f : {4u, 5u}) {
        ASSERT_EQ(after[f].size(), 1470u);
        for (std::size_t i = 0; i < 1470; ++i) {
            const int64_t position = static_cast<int64_t>((f - 4) * 1470 + i);
            // The position runs on across both frames, from a gain of 2939/2940 down to 0/2940.
            // Multiplying before dividing matters, since the fraction alone would be 0 in
            // integers; the quotient is cut towards zero for either sign.
            EXPECT_EQ(after[f][i],
                      static_cast<int16_t>(before[f][i] * (total - 1 - position) / total))
                << f << " " << i;
        }
    }
    EXPECT_EQ(after[5].back(), 0);
}

} // namespace
