// What one demuxing pass over a movie file learns: where every video and sound packet is,
// without decoding a picture. Reading any frame later starts from this index.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ffmpeg_owners.h"

namespace hxmovie {

struct VideoPacketEntry {
    int64_t pts; // AV_NOPTS_VALUE when the container does not store it (AVI)
    int64_t dts;
    bool key;
    // Decoded for the pictures after it but never shown: an edit list hides it (an MP4 cut
    // by stream copy keeps the pictures from the key frame before the cut).
    bool hidden;
};

struct SoundPacketEntry {
    int64_t pts;
    int64_t dts;
    int64_t firstSample;  // position of its first decoded sample in the whole sound
    int64_t filePosition; // byte offset of the packet, -1 when the demuxer does not say
};

struct VideoIndex {
    int stream = -1;
    std::vector<VideoPacketEntry> packets; // decode order
    // Presentation order: display[n] is the decode-order packet shown as source frame n.
    // Hidden packets have no place in it.
    std::vector<int32_t> display;
    // Source frame per movie frame; empty when the stream is on the constant grid already.
    std::vector<int32_t> slots;
    bool timestamped = false; // frames are matched by pts, otherwise by output order
    AVRational frameRate{0, 1};

    int32_t SourceFrame(int32_t movieFrame) const;
    int32_t MovieFrames() const;
    // Source frame of the last key packet that makes the given source frame decodable.
    int32_t KeySourceFrame(int32_t sourceFrame) const;
    const VideoPacketEntry& Entry(int32_t sourceFrame) const {
        return packets[static_cast<size_t>(display[static_cast<size_t>(sourceFrame)])];
    }
    // The key packet decoding starts from for a source frame KeySourceFrame gave.
    const VideoPacketEntry& KeyEntry(int32_t keySource) const;

    // Key packets by the first source frame they make decodable, ascending: a shown key
    // packet's own frame, for a hidden one the first frame shown after it. keyPackets holds
    // each one's decode-order packet.
    std::vector<int32_t> keySources;
    std::vector<int32_t> keyPackets;

    // Colour tables the container hands over in the packets (AVI palette changes), as ARGB
    // words: each holds from its decode-order packet on. A decoder forgets them across a seek,
    // so a picture takes its colours from here.
    struct PaletteChange {
        int32_t packet;
        std::array<uint32_t, 256> argb;
    };
    std::vector<PaletteChange> palettes; // ascending by packet
    // The table in effect for a source frame, or null when the packets carry none.
    const std::array<uint32_t, 256>* PaletteOf(int32_t sourceFrame) const;
};

struct SoundIndex {
    int stream = -1;
    std::vector<SoundPacketEntry> packets;
    int64_t totalSamples = 0;

    // The packet holding the given sample position, by binary search.
    size_t PacketAt(int64_t sample) const;
    // The packet stored at a byte offset, or null.
    const SoundPacketEntry* PacketStoredAt(int64_t filePosition) const;
    bool positionsAscending = false; // file positions known and increasing
    int64_t firstPacketSkip = 0;     // priming the decoder drops from the first packet
    // Where the stream's first decoded sample lies in the movie, in sample frames from the
    // first picture: silence comes before it when positive; when negative the stream's first
    // samples fall before the movie's start and are not heard.
    int64_t startOffset = 0;
};

struct MovieIndex {
    VideoIndex video;
    SoundIndex sound;
};

// Demuxes the whole file once. False when the file has no decodable stream or a stream
// whose packets cannot be indexed.
bool BuildMovieIndex(AVFormatContext& input, MovieIndex& index);

} // namespace hxmovie
