// What the document needs from a view of its movie: playback control, the current frame, the
// measured playback rate and the updates. The movie view implements it; the command-line tool
// and tests use small stand-ins.
#pragma once

#include <cstdint>

class HXDocumentView {
public:
    virtual ~HXDocumentView() = default;

    // Stops playback and releases the streams the player holds.
    virtual void StopPlayback() = 0;
    // Stops playback, remembering whether it was playing.
    virtual void SuspendPlayback() = 0;
    // Starts playback again when it was playing at the last suspend.
    virtual void ResumePlayback() = 0;
    virtual int32_t GetCurrentFrame() const = 0;
    // Percent of real time the player achieved; -1 while it has not measured yet.
    virtual int GetMeasuredPlaybackRate() = 0;
    // The framework's update of the view; data may point to an HXUpdateHint.
    virtual void OnUpdate(void* sender, int64_t hint, void* data) = 0;
    virtual void OnSelectionChanged(int32_t /*first*/, int32_t /*last*/) {}
    virtual void OnStreamFlagsChanged(bool /*video*/, bool /*sound*/) {}

protected:
    HXDocumentView() = default;
    HXDocumentView(const HXDocumentView&) = default;
    HXDocumentView& operator=(const HXDocumentView&) = default;
};

// The record passed to the views after frames were removed (kind 0); updates whose record has
// kind 1 do not run the render warning.
struct HXUpdateHint {
    int32_t kind = 0;
    int32_t first = 0;
    int32_t last = -1;
    int32_t video = 1;
    int32_t sound = 1;
};
