// What the import source needs from whatever reads a movie file. Import filters implement it;
// keeping it here lets the pipeline read files without knowing the filter classes.
#pragma once

#include <cstdint>
#include <span>

#include "HXWindow.h"
#include "mrpmedia.h"

class HXMovieReader {
public:
    virtual ~HXMovieReader() = default;

    // The reader's movie record, filled by a successful Open; null when it is not usable.
    virtual MRPMOVIEINFO* GetMovieInfo() = 0;
    virtual bool Open() = 0;
    virtual bool Close() = 0;
    // `info` is a zeroed block whose size word the caller set to its length - 8.
    virtual bool GetStreamInfo(MRPSTREAMINFO* info, int stream) = 0;
    // One record per stream; a null entry means the stream is not read.
    virtual bool ReadData(std::span<MRPSTREAMDATA*> data, int32_t frame) = 0;
    virtual bool GetStreamInfoSize(int stream, uint32_t& size) = 0;
    virtual bool GetNearestKeyFrame(int stream, int32_t frame, int32_t& key) = 0;
    virtual bool HasAboutBox() = 0;
    virtual bool DisplayAboutBox(HXWindow parent) = 0;
    // Keeps whatever the reader depends on (a plug-in library) loaded between the two.
    virtual bool Acquire() = 0;
    virtual bool Release() = 0;

protected:
    HXMovieReader() = default;
    HXMovieReader(const HXMovieReader&) = default;
    HXMovieReader& operator=(const HXMovieReader&) = default;
};
