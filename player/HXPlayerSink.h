// Where the player's pictures go, and what it needs of the document and the application.
// The movie view implements both; tests use recording fakes.
#pragma once

#include <cstdint>
#include <string_view>

class HXPackedBitmap;

class HXPlayerSink {
public:
    virtual ~HXPlayerSink() = default;
    // On a worker thread, with the player's paint lock held: the picture of movie frame
    // `number` to show in the video rectangle. The frame is reused once the call returns, so
    // the sink copies what it keeps.
    virtual void PresentFrame(const HXPackedBitmap& frame, int32_t number) = 0;
    // On a worker thread: a message shown instead of a picture.
    virtual void PresentMessage(std::string_view text) = 0;
};

class HXPlayerHost {
public:
    virtual ~HXPlayerHost() = default;
    // The document's selected segment; false when nothing is selected.
    virtual bool GetSelection(int32_t& first, int32_t& last) const = 0;
    virtual bool GetVideoFlag() const = 0;
    virtual bool GetSoundFlag() const = 0;
    // The application's wake-up event: any thread may call it to have the transport bars
    // refreshed.
    virtual void WakeUp() = 0;
};
