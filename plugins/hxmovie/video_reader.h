// Decodes the video stream of one movie frame-exactly: any frame in any order, by seeking
// to the key frame at or before it and decoding forward; sequential reads decode one frame.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ffmpeg_owners.h"
#include "frame_converter.h"
#include "held_picture.h"
#include "movie_index.h"
#include "mrpmedia.h"
#include "picture_orientation.h"

namespace hxmovie {

class HXVideoReader {
public:
    // The index must outlive the reader.
    HXVideoReader(const VideoIndex& index, std::string path, HXAvInputPtr input,
                  HXAvCodecContextPtr decoder);

    // Fixed when the reader is made: safe to ask while another thread decodes. The frames'
    // size, turned upright as the stream says; the pictures' size as decoded; how they are
    // turned.
    int32_t Width() const { return m_converter.ShownWidth(); }
    int32_t Height() const { return m_converter.ShownHeight(); }
    int32_t PictureWidth() const { return m_width; }
    int32_t PictureHeight() const { return m_height; }
    HXOrientation Orientation() const { return m_orientation; }
    bool IsPalettized() const { return m_palettized; }
    // The colour table of the first frame, for the stream description of 8-bit sources.
    bool FirstPalette(std::span<MRPRGBQUAD, 256> colours);

    // Writes movie frame n into a packed frame of this stream's layout: the pixels at
    // `pixels` (rows bottom-up), and for 8-bit sources the colour table at `colours`.
    // `alone` says the next read is not expected to be the frame after: a frame reached by a
    // seek is then taken by draining the decoder, which hands it over without waiting for
    // the decoder's threads to fill up with later frames; a next read in sequence then seeks
    // again.
    bool ReadFrame(int32_t movieFrame, std::span<uint8_t> pixels, MRPRGBQUAD* colours,
                   bool alone = false);
    // Decodes movie frame n as ReadFrame does and keeps the decoder's picture itself (a
    // reference, no copy) with its colour table, for converting later.
    bool ReadPicture(int32_t movieFrame, HXHeldPicture& into, bool alone = false);

private:
    bool DecodeSource(int32_t source, bool alone = false);
    bool DecodeMovieFrame(int32_t movieFrame, bool alone);
    bool Seek(int32_t keySource);
    bool Reopen(); // back to the file's first packet with a fresh demuxer
    void DiscardOtherStreams();
    bool ReceiveNext(); // decodes until a new frame lies in m_current
    int32_t SourceOfPts(int64_t pts) const;
    int32_t UntimedSource();
    // The current picture's colour table: the one the packets last gave, else the decoder's.
    const uint32_t* FrameColours() const;

    const VideoIndex& m_index;
    std::string m_path;
    HXAvInputPtr m_input;
    HXAvCodecContextPtr m_decoder;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_palettized = false;
    HXOrientation m_orientation;
    HXAvPacketPtr m_packet;
    HXAvFramePtr m_current;
    HXFrameConverter m_converter;
    int32_t m_currentSource = -1;  // source frame held in m_current, -1 for none
    int32_t m_nextOrdinal = 0;     // untimed streams: source frame of the next output
    bool m_flushing = false;       // end of file reached, decoder draining
    bool m_drainAtTarget = false;  // timed streams: drain once the wanted picture was sent
    bool m_drained = false;        // drained before the end of the file: seek to go on
    bool m_positioned = false;     // the decoder continues from a seek or the start
    bool m_seekPending = false;    // untimed streams: first packet after a seek not read yet
    bool m_seekedFromStart = true; // the next picture is the file's first
    int64_t m_stampOrigin = AV_NOPTS_VALUE; // untimed streams: stamp of the first picture
    bool m_counting = false;                // untimed streams: placed, now counting pictures
    bool m_awaitKeyPicture = false;         // untimed streams: seeked, key picture not seen
    int64_t m_targetPts = AV_NOPTS_VALUE;   // timed streams: the picture being decoded to
};

} // namespace hxmovie
