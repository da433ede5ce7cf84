// What the source manager needs from the document that owns it. The movie document implements
// it; tests use small fakes.
#pragma once

#include <cstdint>

class HXManagerDocument {
public:
    virtual ~HXManagerDocument() = default;

    // Stops the player of every view so that the current source's streams get closed.
    virtual void StopPlayback() = 0;
    // Passes an update to every view except `sender` (which may be null).
    virtual void UpdateViews(void* sender, int64_t hint, void* data) = 0;

protected:
    HXManagerDocument() = default;
    HXManagerDocument(const HXManagerDocument&) = default;
    HXManagerDocument& operator=(const HXManagerDocument&) = default;
};
