// What the transport bar reads and changes in the movie's document: the selection and the
// stream flags. The movie view passes the document on; tests use a fake.
#pragma once

#include <cstdint>

class HXVCRBarDocument {
public:
    virtual ~HXVCRBarDocument() = default;
    virtual bool GetSelection(int32_t& first, int32_t& last) const = 0;
    virtual void SetSelection(int32_t first, int32_t last) = 0;
    virtual bool GetVideoFlag() const = 0;
    virtual bool GetSoundFlag() const = 0;
    virtual void SetVideoFlag(bool on) = 0;
    virtual void SetSoundFlag(bool on) = 0;
};
