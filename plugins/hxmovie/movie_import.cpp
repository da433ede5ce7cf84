/*
 * Opens a movie file and answers the host's requests for its stream records, pictures and sound.
 * Opening scans the file once into an index, then gives the video and the sound a demuxer and
 * decoder each, and settles the frame count and the rate that ties the two together. After that a
 * frame number is the only position the host passes: pictures go through the backward cache in
 * front of the video reader, and sound is cut into the sample range belonging to that frame.
 */
#include "movie_import.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "frame_rates.h"
#include "mrprowstride.h"
#include "packed_frame.h"

namespace hxmovie {

namespace {
// The 24-bit record ends where the colour table would begin, so the host need not allocate room
// for colours that do not exist.
constexpr size_t kVideoInfoBase = MRP_STREAMINFO_COLOURS_OFFSET;  // 24-bit record
constexpr size_t kPalettedVideoInfo = sizeof(MRPVIDEOSTREAMINFO); // with 256 colours
constexpr size_t kSoundInfo = MRP_STREAMINFO_FORMAT_OFFSET + sizeof(MRPWAVEFORMATEX);

} // namespace

std::unique_ptr<HXMovieImport> HXMovieImport::Open(const char* path) {
    HXAvInputPtr input = OpenInput(path);
    if (!input) {
        return nullptr;
    }
    // The constructor is private, which rules out make_unique here.
    std::unique_ptr<HXMovieImport> movie(new HXMovieImport());
    movie->m_index = std::make_unique<MovieIndex>();
    MovieIndex& index = *movie->m_index;
    if (!BuildMovieIndex(*input, index)) {
        return nullptr;
    }
    input.reset();
    // Each stream reads through its own demuxer so that video and sound reads never move
    // each other's file position.
    if (index.video.stream >= 0) {
        HXAvInputPtr videoInput = OpenInput(path);
        HXAvCodecContextPtr decoder =
            videoInput ? OpenDecoder(*videoInput->streams[index.video.stream]) : nullptr;
        // A picture that cannot be decoded fails the whole open, whereas sound that cannot be
        // decoded is left out further down and the movie opens without it.
        if (!decoder) {
            return nullptr;
        }
        movie->m_video = std::make_unique<HXVideoReader>(index.video, path, std::move(videoInput),
                                                         std::move(decoder));
        HXVideoReader& reader = *movie->m_video;
        // Both callbacks hold a plain reference to the reader owned by m_video, so that reader
        // must not be replaced while the cache exists. On destruction the order is right because
        // m_backward is declared after m_video and therefore goes first.
        HXBackwardCache::Source source{
            [&reader](int32_t frame, HXHeldPicture& into, bool alone) {
                return reader.ReadPicture(frame, into, alone);
            },
            [&reader](int32_t frame, std::span<uint8_t> pixels, MRPRGBQUAD* colours, bool alone) {
                return reader.ReadFrame(frame, pixels, colours, alone);
            }};
        movie->m_backward = std::make_unique<HXBackwardCache>(
            index.video, std::move(source),
            HXBackwardCache::Picture{reader.PictureWidth(), reader.PictureHeight(),
                                     reader.IsPalettized(), reader.Orientation()});
        // The host gets whole microseconds, so 30000/1001 becomes 33367. Remembering the exact
        // rate lets ExportFrameRate find it again from that rounded duration.
        movie->m_frameDuration = FrameDurationOf(index.video.frameRate);
        RememberSourceRate(index.video.frameRate);
        movie->m_frames = index.video.MovieFrames();
    }
    if (index.sound.stream >= 0) {
        HXAvInputPtr soundInput = OpenInput(path);
        HXAvCodecContextPtr decoder =
            soundInput ? OpenDecoder(*soundInput->streams[index.sound.stream]) : nullptr;
        if (decoder) {
            auto sound = std::make_unique<HXSoundReader>(index.sound, path, std::move(soundInput),
                                                         std::move(decoder));
            if (sound->IsValid()) {
                movie->m_sound = std::move(sound);
            }
        }
    }
    if (movie->m_sound) {
        // The sound is cut by the stream's own rational rate, not the rounded microseconds.
        movie->m_rate = movie->m_video
                            ? MRPFRAMERATE{static_cast<uint32_t>(index.video.frameRate.num),
                                           static_cast<uint32_t>(index.video.frameRate.den)}
                            : MRPFrameRateOfDuration(movie->m_frameDuration);
        const uint32_t rate = movie->m_sound->Format().nSamplesPerSec;
        const uint64_t capacity = MRPSoundFrameCapacity(rate, movie->m_rate);
        movie->m_samplesPerFrame = static_cast<uint32_t>(std::min<uint64_t>(capacity, UINT32_MAX));
        // With no room for even one sample frame the sound is dropped. A movie that has nothing
        // else then still has zero frames and is refused below.
        if (movie->m_samplesPerFrame == 0) {
            movie->m_sound.reset();
        } else if (!movie->m_video) {
            // Without a picture the sound sets the length, and the start offset is added so that
            // the silence ReadSound puts before the first sample is counted too. With a picture
            // the video's frame count stands, however long the sound is.
            const int64_t frames = MRPSoundFrameCount(
                movie->m_sound->TotalSamples() + index.sound.startOffset, rate, movie->m_rate);
            movie->m_frames = static_cast<int32_t>(std::min<int64_t>(frames, INT32_MAX));
        }
    }
    if ((!movie->m_video && !movie->m_sound) || movie->m_frames <= 0) {
        return nullptr;
    }
    return movie;
}

MRPMOVIEINFO HXMovieImport::MovieInfo() const {
    return MRPMOVIEINFO{sizeof(MRPMOVIEINFO), m_frames, m_frameDuration, StreamCount()};
}

int32_t HXMovieImport::StreamCount() const {
    return (m_video ? 1 : 0) + (m_sound ? 1 : 0);
}

// Gives 0 for a stream number the movie does not have, which StreamInfo takes as a refusal.
int32_t HXMovieImport::StreamInfoSize(int32_t stream) const {
    if (IsVideo(stream)) {
        return static_cast<int32_t>(m_video->IsPalettized() ? kPalettedVideoInfo : kVideoInfoBase);
    }
    if (IsSound(stream)) {
        return static_cast<int32_t>(kSoundInfo);
    }
    return 0;
}

// The record is built in a local of full size and only the needed bytes are copied out, so a
// 24-bit record never writes past the shorter buffer the host may have allocated. On failure the
// host's record is left untouched.
bool HXMovieImport::StreamInfo(MRPSTREAMINFO& info, int32_t stream) {
    const int32_t needed = StreamInfoSize(stream);
    // The host states the room it allocated in the size word: bytes from offset 8 on.
    if (needed <= 0 || static_cast<size_t>(info.size) + 8u < static_cast<size_t>(needed)) {
        return false;
    }
    auto* bytes = reinterpret_cast<uint8_t*>(&info);
    if (IsVideo(stream)) {
        MRPVIDEOSTREAMINFO record{};
        record.kind = MRP_STREAM_VIDEO;
        record.independentFrames = 1;
        // The size word leaves out the first 8 bytes of the record, matching the 8 added in the
        // check above.
        record.size = static_cast<uint32_t>(needed - 8);
        record.header =
            MakeFrameHeader(m_video->Width(), m_video->Height(), m_video->IsPalettized() ? 8 : 24);
        if (m_video->IsPalettized() &&
            !m_video->FirstPalette(std::span<MRPRGBQUAD, 256>(record.colours))) {
            return false;
        }
        std::memcpy(bytes, &record, static_cast<size_t>(needed));
        return true;
    }
    // A positive size for a stream that is not the video means it is the sound, so m_sound is set
    // here.
    MRPSOUNDSTREAMINFO record{};
    record.kind = MRP_STREAM_SOUND;
    record.independentFrames = 1;
    record.size = static_cast<uint32_t>(needed - 8);
    record.samplesPerFrame = m_samplesPerFrame;
    record.format = m_sound->Format();
    std::memcpy(bytes, &record, static_cast<size_t>(needed));
    return true;
}

// Fills a packed frame, one block holding header, colour table and pixels. The host has already
// written the header, and it must describe exactly the picture this movie delivers, since the
// sizes below are computed from it.
bool HXMovieImport::ReadVideo(MRPSTREAMDATA& data, int32_t frame) {
    auto* header = static_cast<MRPBITMAPINFOHEADER*>(data.header);
    if (data.kind != MRP_STREAM_VIDEO || header == nullptr) {
        return false;
    }
    const uint16_t bits = m_video->IsPalettized() ? 8 : 24;
    if (header->biWidth != m_video->Width() || header->biHeight != m_video->Height() ||
        header->biBitCount != bits || header->biCompression != MRP_BI_RGB) {
        return false;
    }
    const uint32_t entries = ColourTableEntries(*header);
    const size_t imageBytes =
        MRPRowStride(header->biWidth, bits) * static_cast<size_t>(header->biHeight);
    // For video, `data` is an offset from the header rather than an address. The pixels must
    // follow the colour table directly: with 256 entries they start 1024 bytes after the header's
    // end. The limit on entries also keeps the copy below inside the local table.
    if (entries > kPaletteEntries || data.data != sizeof(MRPBITMAPINFOHEADER) + 4u * entries ||
        data.length < imageBytes) {
        return false;
    }
    auto* block = reinterpret_cast<uint8_t*>(header);
    std::array<MRPRGBQUAD, kPaletteEntries> colours{};
    if (!m_backward->Read(frame, std::span<uint8_t>(block + data.data, imageBytes),
                          bits == 8 ? colours.data() : nullptr)) {
        return false;
    }
    // The reader fills a full table of 256 colours, but the host's block may have room for fewer,
    // so only the entries its header declares are copied.
    if (bits == 8) {
        std::memcpy(block + sizeof(MRPBITMAPINFOHEADER), colours.data(),
                    sizeof(MRPRGBQUAD) * entries);
    }
    return true;
}

// Here `data` is a real address, and `length` is the room in bytes on entry and the bytes filled
// on return. A null address is accepted only together with a length of zero.
bool HXMovieImport::ReadSound(MRPSTREAMDATA& data, int32_t frame) {
    if (data.kind != MRP_STREAM_SOUND || (data.data == 0 && data.length != 0)) {
        return false;
    }
    const uint32_t rate = m_sound->Format().nSamplesPerSec;
    const int64_t first = MRPSoundFrameStart(frame, rate, m_rate);
    // Taking the count as the distance to the next frame's start makes neighbouring frames meet
    // without gap or overlap, even where the rate does not divide evenly and frames differ in
    // length.
    const int64_t count = MRPSoundFrameStart(int64_t{frame} + 1, rate, m_rate) - first;
    const uint32_t blockAlign = m_sound->BytesPerSampleFrame();
    std::span<uint8_t> target(reinterpret_cast<uint8_t*>(data.data), data.length);
    // Movie sample frame m is the stream's sample frame m - offset; before the stream's first
    // one the movie is silent.
    const int64_t offset = m_index->sound.startOffset;
    // With an offset of 1000 and frames of 1764 sample frames, frame 0 gets 1000 silent ones and
    // then 764 from stream position 0. Frame 1 has none and reads on from 764. The upper bound
    // keeps the silence within both the frame and the host's buffer.
    const int64_t silent = std::clamp<int64_t>(
        offset - first, 0,
        std::min<int64_t>(count, static_cast<int64_t>(target.size() / blockAlign)));
    const auto silentBytes = static_cast<size_t>(silent) * blockAlign;
    // 8-bit PCM is unsigned with its midpoint at 0x80, so zero bytes would not be silence there.
    std::fill_n(target.begin(), silentBytes, m_sound->Format().wBitsPerSample == 8 ? 0x80 : 0);
    // A frame that lies wholly before the stream's start never reaches the reader.
    const int64_t read = silent == count ? 0
                                         : m_sound->Read(first + silent - offset, count - silent,
                                                         target.subspan(silentBytes));
    if (read < 0) {
        return false;
    }
    data.length = static_cast<uint32_t>(silent + read) * blockAlign;
    return true;
}

// `data` must hold one pointer per stream, in stream order. A null entry skips that stream, so the
// host can ask for sound or picture alone. The first failure ends the call, though a stream
// handled before it may already have been filled.
bool HXMovieImport::Read(MRPSTREAMDATA* const* data, int32_t frame) {
    if (data == nullptr || frame < 0 || frame >= m_frames) {
        return false;
    }
    for (int32_t stream = 0; stream < StreamCount(); ++stream) {
        MRPSTREAMDATA* record = data[stream];
        if (record == nullptr) {
            continue;
        }
        const bool ok = IsVideo(stream) ? ReadVideo(*record, frame) : ReadSound(*record, frame);
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Counts capacity rather than size, because memory the vectors have reserved is held whether used
// or not.
size_t HXMovieImport::IndexBytes() const {
    return m_index->video.packets.capacity() * sizeof(VideoPacketEntry) +
           m_index->video.display.capacity() * sizeof(int32_t) +
           m_index->video.slots.capacity() * sizeof(int32_t) +
           m_index->video.keySources.capacity() * sizeof(int32_t) +
           m_index->video.keyPackets.capacity() * sizeof(int32_t) +
           m_index->sound.packets.capacity() * sizeof(SoundPacketEntry);
}

} // namespace hxmovie
