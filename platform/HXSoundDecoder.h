// Compressed wave formats decoded with libavcodec; the format tag is mapped to a codec
// through libavformat's RIFF audio tag table.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "HXAvOwners.h"
#include "HXWaveFormat.h"

class HXSoundDecoder {
public:
    static bool CanDecode(const HXWaveFormat& format);
    static std::unique_ptr<HXSoundDecoder> Open(const HXWaveFormat& format);

    using FrameSink = std::function<bool(const AVFrame&)>;
    // Decodes the whole blocks of `in` (a trailing partial block is kept for the next call)
    // and hands every decoded frame to `sink`. False when the data does not decode or the
    // sink refuses a frame.
    bool Decode(std::span<const uint8_t> in, const FrameSink& sink);

private:
    bool SendPacket(const uint8_t* data, std::size_t size, const FrameSink& sink);

    HXAvCodecContextPtr m_context;
    HXAvParserPtr m_parser;
    HXAvPacketPtr m_packet;
    HXAvFramePtr m_frame;
    std::size_t m_blockAlign = 1;
    std::vector<uint8_t> m_pending;
};
