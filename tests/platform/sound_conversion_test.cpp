/*
 * Converts sound between formats through conversion streams and checks the bytes that come out.
 * Source and target are described by stream infos, which choose the conversion and also size the
 * buffers. A stream must be opened before Convert is called, and Convert reads the valid length of
 * the input buffer and sets that of the output. Decoding is compared with stored reference
 * samples; damaged, random or impossible input has to be refused or stay within the output buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "HXFormatConversionStream.h"
#include "HXSoundBuffer.h"
#include "HXSoundConverter.h"
#include "HXStreamInfo.h"
#include "test_files.h"

namespace {

// A sound description from a wave file's fmt chunk, its extra bytes included.
HXStreamInfoPtr InfoFromFormatChunk(const std::vector<uint8_t>& chunk, uint32_t samples) {
    // A plain PCM chunk may be only 16 bytes long and end before cbSize. The record starts zeroed
    // and no more than the chunk holds is copied, so absent fields read as 0.
    MRPWAVEFORMATEX format{};
    std::memcpy(&format, chunk.data(), std::min(chunk.size(), sizeof format));
    // A chunk one byte short would fill half of cbSize, so the field counts only when the whole
    // record was present.
    if (chunk.size() < sizeof format) {
        format.cbSize = 0;
    }
    // The extra bytes follow directly after the record, so a nonzero cbSize needs that many more
    // bytes in the chunk. The pointer leads into the chunk and is good only as long as the chunk
    // is.
    const uint8_t* extra = format.cbSize != 0 ? chunk.data() + sizeof format : nullptr;
    return MakeSoundStreamInfo(format, samples, extra);
}

// Runs `data` through a conversion stream in pieces of `chunk` bytes and gathers the output;
// nullopt when the stream cannot be made or a piece fails to convert.
std::optional<std::vector<uint8_t>> ConvertAll(const MRPSTREAMINFO* from, const MRPSTREAMINFO* to,
                                               const std::vector<uint8_t>& data,
                                               std::size_t chunk) {
    auto stream = CreateConversionStream(from, to);
    // Creating a stream can succeed for formats it cannot convert; Open is where such a pair is
    // turned down.
    if (!stream || !stream->Open()) {
        return std::nullopt;
    }
    HXSoundBuffer in(from);
    HXSoundBuffer out(to);
    // The input buffer is sized from the sample count in `from`, so callers must describe at least
    // one piece's worth of sound. Without this check the copy below could run past the buffer.
    if (!in.IsValid() || !out.IsValid() || in.GetCapacityBytes() < chunk) {
        return std::nullopt;
    }
    std::vector<uint8_t> result;
    // chunk must not be 0, or the loop would never advance. The last piece is shorter when the
    // data is not a multiple of it.
    for (std::size_t at = 0; at < data.size(); at += chunk) {
        const std::size_t piece = std::min(chunk, data.size() - at);
        std::memcpy(in.GetData(), data.data() + at, piece);
        in.SetValidLength(static_cast<uint32_t>(piece));
        if (!stream->Convert(in, out, false)) {
            return std::nullopt;
        }
        // Each Convert call sets the output's valid length anew, so the bytes have to be gathered
        // before the next piece. A piece may add more or less than its share when the converter
        // holds samples back.
        result.insert(result.end(), out.GetData(), out.GetData() + out.GetValidLength());
    }
    stream->Close();
    return result;
}

struct ReferenceCase {
    const char* wave;
    const char* reference;
    std::size_t chunk; // whole blocks of the source format
};

class SoundReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(SoundReferenceTest, CompressedWaveDecodesToTheReferenceSamples) {
    const ReferenceCase& c = GetParam();
    const auto wave = ReadWave(c.wave);
    ASSERT_TRUE(wave.has_value()) << c.wave;
    const std::vector<uint8_t> reference = ReadWholeFile(c.reference);
    ASSERT_FALSE(reference.empty());
    MRPWAVEFORMATEX source{};
    // The first 16 bytes hold everything up to the bits per sample and are present in even the
    // shortest format chunk; the rate and the channel count lie within them.
    std::memcpy(&source, wave->format.data(), 16);
    const uint32_t rate = source.nSamplesPerSec;
    // Using the rate as the sample count makes both buffers one second long, which is more than
    // any piece below needs.
    auto from = InfoFromFormatChunk(wave->format, rate);
    auto to = MakeSoundStreamInfo(MakePcmFormat(rate, source.nChannels, 16), rate);
    const auto decoded = ConvertAll(from.get(), to.get(), wave->data, c.chunk);
    ASSERT_TRUE(decoded.has_value());
    // Sizes are compared first, so a lost or repeated block is reported as a length and not just
    // as unequal data.
    ASSERT_EQ(decoded->size(), reference.size());
    EXPECT_TRUE(*decoded == reference);
}

// Except for the MP3 case, each piece is a whole number of source blocks: 4 of 256 bytes, 800
// one-byte samples, 2 of 1024 and 5 of 65. All but the smallest files therefore need several
// calls, which tests the state kept between them.
INSTANTIATE_TEST_SUITE_P(
    Corpus, SoundReferenceTest,
    ::testing::Values(ReferenceCase{MIRASTEL_CORPUS_DIR "/sound/sox_ima-adpcm_mono_22050.wav",
                                    MIRASTEL_CORPUS_DIR "/sound/sox_ima-adpcm_mono_22050.s16",
                                    4 * 256},
                      ReferenceCase{MIRASTEL_CORPUS_DIR "/sound/ff_mulaw_mono_8000.wav",
                                    MIRASTEL_CORPUS_DIR "/sound/ff_mulaw_mono_8000.s16", 800},
                      ReferenceCase{MIRASTEL_PLATFORM_DATA_DIR "/ff_adpcm-ms_mono_22050.wav",
                                    MIRASTEL_PLATFORM_DATA_DIR "/ff_adpcm-ms_mono_22050.s16",
                                    2 * 1024},
                      ReferenceCase{MIRASTEL_PLATFORM_DATA_DIR "/ff_gsm-ms_mono_8000.wav",
                                    MIRASTEL_PLATFORM_DATA_DIR "/ff_gsm-ms_mono_8000.s16", 5 * 65},
                      // MPEG frames do not line up with the pieces; the parser has to find them.
                      ReferenceCase{MIRASTEL_PLATFORM_DATA_DIR "/ff_mp3_mono_22050.wav",
                                    MIRASTEL_PLATFORM_DATA_DIR "/ff_mp3_mono_22050.s16", 500}));

TEST(SoundConversionTest, Extensible24BitPcmConvertsBySubFormatToTheReference) {
    const auto wave = ReadWave(CorpusPath("sound/sox_pcm-s24-extensible_mono_44100.wav"));
    ASSERT_TRUE(wave.has_value());
    const std::vector<uint8_t> reference =
        ReadWholeFile(CorpusPath("sound/sox_pcm-s24-extensible_mono_44100.s16"));
    auto from = InfoFromFormatChunk(wave->format, 4410);
    auto to = MakeSoundStreamInfo(MakePcmFormat(44100, 1, 16), 4410);
    // A piece is 4410 samples of 3 bytes, or 13230 bytes, a tenth of a second at 44100 Hz.
    const auto converted = ConvertAll(from.get(), to.get(), wave->data, 4410 * 3);
    ASSERT_TRUE(converted.has_value());
    ASSERT_EQ(converted->size(), reference.size());
    // Narrowing may round differently from the reference tool by one step.
    for (std::size_t i = 0; i + 1 < reference.size(); i += 2) {
        // The shift binds tighter than the or, so this joins a little-endian pair. The cast
        // restores the sign: FF FF is 65535 as an int and becomes -1.
        const int a = int16_t((*converted)[i] | (*converted)[i + 1] << 8);
        const int b = int16_t(reference[i] | reference[i + 1] << 8);
        ASSERT_NEAR(a, b, 1) << i / 2;
    }
}

TEST(SoundConversionTest, EightBitMono22050To16BitStereo44100GivesEightTimesTheBytes) {
    const auto wave = ReadWave(CorpusPath("sound/ff_pcm-u8_mono_22050.wav"));
    ASSERT_TRUE(wave.has_value());
    // One movie frame at 15 frames per second.
    auto from = MakeSoundStreamInfo(MakePcmFormat(22050, 1, 8), 1470);
    auto to = MakeSoundStreamInfo(MakePcmFormat(44100, 2, 16), 2940);
    auto stream = CreateConversionStream(from.get(), to.get());
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->CanConvert());
    ASSERT_TRUE(stream->Open());
    HXSoundBuffer in(from.get());
    HXSoundBuffer out(to.get());
    // At 22050 Hz, a fifteenth of a second is 1470 one-byte samples. The copies below write
    // exactly that many bytes.
    ASSERT_EQ(in.GetCapacityBytes(), 1470u);
    std::size_t inBytes = 0;
    std::size_t outBytes = 0;
    // Only whole movie frames are converted; a shorter remainder at the end of the file is left
    // out of both totals.
    for (std::size_t at = 0; at + 1470 <= wave->data.size(); at += 1470) {
        std::memcpy(in.GetData(), wave->data.data() + at, 1470);
        in.SetValidLength(1470);
        ASSERT_TRUE(stream->Convert(in, out, false));
        // A stereo 16-bit sample takes 4 bytes, so any other remainder would mean a sample cut in
        // two.
        EXPECT_EQ(out.GetValidLength() % 4, 0u);
        inBytes += in.GetValidLength();
        // Twice the rate, twice the channels and twice the sample size give the factor of 8 that
        // the totals are checked against.
        outBytes += out.GetValidLength();
    }
    // The resampler holds back a few samples of filter delay; everything else comes through.
    EXPECT_NEAR(static_cast<double>(outBytes) / static_cast<double>(inBytes), 8.0, 0.1);
    // This is the length of the last piece alone: at least 11172 of the ideal 11760 bytes. The
    // filter delay is thus held back once at the start and not lost again in every piece.
    EXPECT_GT(out.GetValidLength(), 1470u * 8 * 95 / 100);
}

TEST(SoundConversionTest, DamagedCompressedBlockFailsTheConversion) {
    const auto wave = ReadWave(CorpusPath("sound/sox_ima-adpcm_mono_22050.wav"));
    ASSERT_TRUE(wave.has_value());
    // Two blocks of 256 bytes go through in a single call. The first stays intact, so the test
    // also shows that one good block does not hide the failure of the next.
    std::vector<uint8_t> damaged(wave->data.begin(), wave->data.begin() + 2 * 256);
    damaged[256 + 2] = 200; // the second block's step index, far beyond the table
    auto from = InfoFromFormatChunk(wave->format, 22050);
    auto to = MakeSoundStreamInfo(MakePcmFormat(22050, 1, 16), 22050);
    EXPECT_FALSE(ConvertAll(from.get(), to.get(), damaged, damaged.size()).has_value());

    const auto ms = ReadWave(PlatformDataPath("ff_adpcm-ms_mono_22050.wav"));
    ASSERT_TRUE(ms.has_value());
    std::vector<uint8_t> badPredictor(ms->data.begin(), ms->data.begin() + 1024);
    badPredictor[0] = 9; // only seven predictors exist
    auto msFrom = InfoFromFormatChunk(ms->format, 22050);
    EXPECT_FALSE(ConvertAll(msFrom.get(), to.get(), badPredictor, 1024).has_value());
}

TEST(SoundConversionTest, RandomBytesInCompressedFormatsFailOrDecodeWithinTheBuffer) {
    const char* const waves[] = {"sox_ima-adpcm_mono_22050.wav", "ff_mulaw_mono_8000.wav"};
    const char* const fixtures[] = {"ff_adpcm-ms_mono_22050.wav", "ff_gsm-ms_mono_8000.wav",
                                    "ff_mp3_mono_22050.wav"};
    std::vector<std::string> paths;
    for (const char* wave : waves) {
        paths.push_back(CorpusPath(std::string("sound/") + wave));
    }
    for (const char* fixture : fixtures) {
        paths.push_back(PlatformDataPath(fixture));
    }
    // The seed is fixed, and one generator runs through all the files, so changing their order
    // changes the bytes each of them gets.
    std::mt19937 random(5);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const auto wave = ReadWave(path);
        ASSERT_TRUE(wave.has_value());
        MRPWAVEFORMATEX source{};
        std::memcpy(&source, wave->format.data(), 16);
        auto from = InfoFromFormatChunk(wave->format, source.nSamplesPerSec);
        // A small output buffer, so that decoded sound overflowing it would show.
        auto to = MakeSoundStreamInfo(MakePcmFormat(source.nSamplesPerSec, 1, 16), 64);
        auto stream = CreateConversionStream(from.get(), to.get());
        // One open stream serves all 20 rounds, so whatever a failed round leaves in the decoder
        // is carried into the next.
        ASSERT_TRUE(stream && stream->Open());
        HXSoundBuffer in(from.get());
        // 64 mono 16-bit samples make 128 bytes, while the input buffer is described as a full
        // second of sound.
        HXSoundBuffer out(to.get());
        for (int round = 0; round < 20; ++round) {
            // Lengths run from 0 to one below the capacity, so empty input and partial blocks are
            // both possible.
            const uint32_t length = static_cast<uint32_t>(random() % in.GetCapacityBytes());
            for (uint32_t i = 0; i < length; ++i) {
                in.GetData()[i] = static_cast<uint8_t>(random());
            }
            in.SetValidLength(length);
            // Random bytes may happen to decode, so both results are accepted. What has to hold is
            // that success stays within the capacity and failure leaves an empty output, so that
            // no stale samples can be taken for converted ones.
            if (stream->Convert(in, out, false)) {
                EXPECT_LE(out.GetValidLength(), out.GetCapacityBytes());
            } else {
                EXPECT_EQ(out.GetValidLength(), 0u);
            }
        }
    }
}

TEST(SoundConversionTest, ConversionsNobodyCanDoAreRefused) {
    const auto pcm16 = MakePcmFormat(22050, 1, 16);
    auto good = MakeSoundStreamInfo(pcm16, 100);
    MRPWAVEFORMATEX mulaw = MakePcmFormat(8000, 1, 8);
    // Only the tag changes. 8000 Hz, one channel and 8 bits already describe ordinary mu-law, so
    // the pair is refused for its direction and not for broken fields.
    mulaw.wFormatTag = 7;
    MRPWAVEFORMATEX unknown = pcm16;
    unknown.wFormatTag = 0x7A7A;
    MRPWAVEFORMATEX badAlign = pcm16;
    // One channel of 16 bits makes blocks of 2 bytes, so 3 contradicts the other fields.
    badAlign.nBlockAlign = 3;
    MRPWAVEFORMATEX noChannels = pcm16;
    noChannels.nChannels = 0;
    MRPWAVEFORMATEX manyChannels = MakePcmFormat(22050, 200, 16);
    struct Pair {
        const char* what;
        HXStreamInfoPtr from;
        HXStreamInfoPtr to;
    };
    // In each pair one side is a copy of the good format, so the refusal can only be due to the
    // other side.
    Pair pairs[] = {
        {"into 24-bit PCM", CopyStreamInfo(good.get()),
         MakeSoundStreamInfo(MakePcmFormat(22050, 1, 24), 100)},
        {"into mu-law", CopyStreamInfo(good.get()), MakeSoundStreamInfo(mulaw, 100)},
        {"unknown tag", MakeSoundStreamInfo(unknown, 100), CopyStreamInfo(good.get())},
        {"block alignment", MakeSoundStreamInfo(badAlign, 100), CopyStreamInfo(good.get())},
        {"no channels", MakeSoundStreamInfo(noChannels, 100), CopyStreamInfo(good.get())},
        {"200 channels", MakeSoundStreamInfo(manyChannels, 100), CopyStreamInfo(good.get())},
    };
    for (Pair& pair : pairs) {
        SCOPED_TRACE(pair.what);
        auto stream = CreateConversionStream(pair.from.get(), pair.to.get());
        // Even an impossible pair yields a stream object; CanConvert and Open are what report the
        // refusal.
        ASSERT_NE(stream, nullptr);
        EXPECT_FALSE(stream->CanConvert());
        EXPECT_FALSE(stream->Open());
        // Nothing was opened, so there is nothing to close, and Close says so with false.
        EXPECT_FALSE(stream->Close());
    }
}

TEST(SoundConversionTest, ExtraSizeBeyondTheRecordIsNotRead) {
    MRPWAVEFORMATEX ima{};
    ima.wFormatTag = 0x11;
    ima.nChannels = 1;
    ima.nSamplesPerSec = 22050;
    ima.nAvgBytesPerSec = 11100;
    ima.nBlockAlign = 256;
    ima.wBitsPerSample = 4;
    // No extra bytes are passed here, although this format needs them to state its samples per
    // block.
    auto from = MakeSoundStreamInfo(ima, 100);
    StreamInfoSoundFormat(from.get())->cbSize = 0xFFFF; // says more than the record holds
    auto to = MakeSoundStreamInfo(MakePcmFormat(22050, 1, 16), 100);
    auto stream = CreateConversionStream(from.get(), to.get());
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->CanConvert());

    // Little-endian fields: tag 0x11, one channel, 0x5622 = 22050 Hz, no byte rate, blocks of
    // 0x0100 = 256 bytes, 4 bits and a cbSize of 2.
    const uint8_t header[18] = {0x11, 0, 1, 0, 0x22, 0x56, 0, 0, 0, 0, 0, 0, 0, 1, 4, 0, 2, 0};
    // The first span ends where its two promised extra bytes would begin. The second has 16 bytes
    // and so no cbSize at all. Both lengths have to be respected, since the array ends there too.
    EXPECT_FALSE(CanConvertSound(std::span(header, 18), std::span(header, 16)));
}

TEST(SoundConversionTest, SameLinearFormatIsCopiedEvenWhereNoConversionTargetsIt) {
    // A stream that only changes its dependency flag still needs a stage; 24-bit PCM is no
    // conversion target, but a copy of it is no conversion.
    auto from = MakeSoundStreamInfo(MakePcmFormat(44100, 2, 24), 10, nullptr, 0);
    auto to = MakeSoundStreamInfo(MakePcmFormat(44100, 2, 24), 10, nullptr, 1);
    // Ten stereo samples of 3 bytes per channel make 60 bytes.
    std::vector<uint8_t> samples(60);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Neighbouring bytes differ, so swapped or shifted bytes would show in the comparison.
        samples[i] = static_cast<uint8_t>(i * 5);
    }
    const auto copied = ConvertAll(from.get(), to.get(), samples, samples.size());
    ASSERT_TRUE(copied.has_value());
    EXPECT_EQ(*copied, samples);
}

TEST(SoundConversionTest, OpenIsCountedAndConvertNeedsAnOpenStream) {
    auto from = MakeSoundStreamInfo(MakePcmFormat(11025, 1, 8), 100);
    auto to = MakeSoundStreamInfo(MakePcmFormat(11025, 1, 16), 100);
    auto stream = CreateConversionStream(from.get(), to.get());
    ASSERT_NE(stream, nullptr);
    HXSoundBuffer in(from.get());
    HXSoundBuffer out(to.get());
    in.Clear();
    // The stream has not been opened yet, so Convert has to refuse valid buffers too.
    EXPECT_FALSE(stream->Convert(in, out, false));
    ASSERT_TRUE(stream->Open());
    ASSERT_TRUE(stream->Open());
    // Two opens need two closes: after this first one the stream is still open and the conversion
    // below works.
    EXPECT_TRUE(stream->Close());
    ASSERT_TRUE(stream->Convert(in, out, false));
    // The cleared input holds 100 one-byte samples, each of which becomes two bytes.
    EXPECT_EQ(out.GetValidLength(), 200u);
    EXPECT_EQ(out.GetData()[0], 0); // 8-bit silence is 16-bit silence
    EXPECT_EQ(out.GetData()[1], 0);
    EXPECT_TRUE(stream->Close());
    // The second Close brought the count back to zero. Convert is refused again, and one more
    // Close returns false instead of taking the count below zero.
    EXPECT_FALSE(stream->Convert(in, out, false));
    EXPECT_FALSE(stream->Close());
}

} // namespace
