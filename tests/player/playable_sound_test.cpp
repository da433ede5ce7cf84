// Wave files whose sound the device does not take (mu-law, 24-bit samples) reach the player as
// PCM it takes, through the source's sound conversion: the samples of the corpus' reference
// decode, every frame.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HXPlayableSound.h"
#include "HXSoundBuffer.h"
#include "HXUserInterface.h"
#include "HXVideoSourceManager.h"
#include "HXWaveImportFilter.h"
#include "HXWaveOutDevice.h"

namespace {

// Reads headerless 16-bit samples in the machine's byte order. An odd last byte is dropped, and a
// file that cannot be opened gives an empty vector.
std::vector<int16_t> Reference(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

TEST(PlayableSound, WavesTheDeviceCannotTakeArriveAsTheirReferenceDecode) {
    const struct {
        const char* name;
        // The sample width expected after conversion: mu-law widens to 16 bits, 24-bit samples to
        // 32.
        uint16_t playedBits;
    } kFiles[] = {{"ff_mulaw_mono_8000", 16}, {"sox_pcm-s24-extensible_mono_44100", 32}};
    for (const auto& file : kFiles) {
        const std::string base = std::string(MIRASTEL_CORPUS_DIR) + "/sound/" + file.name;
        HXScriptedUserInterface ui;
        HXVideoSourceManager manager{ui};
        HXWaveImportFilter prototype;
        ASSERT_TRUE(manager.OpenFile(prototype.Clone(base + ".wav"), "Load", false)) << file.name;
        const int source = manager.GetCurrentIndex();
        const MRPSTREAMINFO* native = manager.GetStreamInfo(source, 0);
        ASSERT_NE(StreamInfoSoundFormat(native), nullptr);
        // Without this the sound could pass through unconverted and the test would prove nothing
        // about the conversion.
        ASSERT_FALSE(HXWaveOutDevice::Plays(*StreamInfoSoundFormat(native))) << file.name;

        // Holds the converted format for the whole loop body: the reference below points into it,
        // and the same pointer opens the stream, asks for its frames and closes it, so it must
        // outlive all three.
        const HXStreamInfoPtr played = PlayableSoundInfo(native);
        ASSERT_TRUE(played) << file.name;
        const MRPWAVEFORMATEX& format = *StreamInfoSoundFormat(played.get());
        EXPECT_TRUE(HXWaveOutDevice::Plays(format));
        EXPECT_EQ(format.wBitsPerSample, file.playedBits) << file.name;
        ASSERT_TRUE(manager.OpenStream(source, 0, played.get())) << file.name;
        std::vector<int16_t> heard;
        for (int32_t frame = 0; frame < manager.GetMovieInfo(source)->frames; ++frame) {
            // Slot 0 asks for stream 0 in the converted format, and the matching slot of the
            // buffers receives the frame's sound.
            HXWantedStreams wanted{};
            wanted[0] = played.get();
            HXStreamBuffers out{};
            ASSERT_TRUE(manager.ReadFrame(source, wanted, out, frame, -1, false)) << frame;
            ASSERT_NE(out[0], nullptr);
            const auto& sound = static_cast<const HXSoundBuffer&>(*out[0]);
            const uint8_t* data = sound.GetData();
            // Steps by whole samples, 2 or 4 bytes, within the valid length; the bound stops
            // before a partial sample at the end could be read past it.
            for (uint32_t at = 0; at + format.wBitsPerSample / 8 <= sound.GetValidLength();
                 at += format.wBitsPerSample / 8) {
                int32_t value = 0;
                if (format.wBitsPerSample == 16) {
                    int16_t sample = 0;
                    // Copied rather than cast, since a byte pointer promises no alignment for
                    // wider types.
                    std::memcpy(&sample, data + at, 2);
                    value = sample;
                } else {
                    std::memcpy(&value, data + at, 4);
                    // For example, 0x12345600 becomes 0x1234. The shift keeps the sign, so the
                    // result always fits the 16-bit cast below.
                    value >>= 16; // the reference keeps the top 16 bits, as ffmpeg does
                }
                heard.push_back(static_cast<int16_t>(value));
            }
        }
        manager.CloseStream(source, 0, played.get());
        // Comparing whole vectors checks the length too, so a lost or repeated frame fails even
        // where the samples before it match.
        EXPECT_EQ(heard, Reference(base + ".s16")) << file.name;
    }
}

} // namespace
