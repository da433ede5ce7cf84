// Opening inputs and decoders the way every reader of the plug-in does; the owners of the
// FFmpeg objects come from HXAvOwners.h.
#pragma once

#include "HXAvOwners.h"

namespace hxmovie {

// Opens a file for demuxing and reads its stream parameters; null when it is no movie.
HXAvInputPtr OpenInput(const char* path);

// A decoder for one stream of an opened input, with the thread count the plug-in uses.
HXAvCodecContextPtr OpenDecoder(const AVStream& stream);

// av_read_frame, retried while the demuxer asks to be called again (a bounded number of
// times, so a hostile file cannot spin the reader forever).
int ReadPacket(AVFormatContext& input, AVPacket& packet);

// Threads for one codec: HXMOVIE_THREADS when set (1 to 16), otherwise chosen by FFmpeg.
int DecoderThreadCount();

// The most threads a video decoder opened afterwards may use, 0 for no bound (FFmpeg's own
// choice, one per core). HXMOVIE_THREADS, when set, still decides.
void SetDecoderThreadLimit(int limit);

} // namespace hxmovie
