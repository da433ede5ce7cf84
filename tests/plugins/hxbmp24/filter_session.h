// Runs frames through the filter the way a process source does: negotiate the formats,
// open the stream, filter frame after frame, close.
#ifndef TESTS_HXBMP24_FILTER_SESSION_H
#define TESTS_HXBMP24_FILTER_SESSION_H

#include "hxbmp24_library.h"
#include "packed_frame.h"

#include <cstring>
#include <vector>

namespace hxbmp24_test {

// Gives a view of the caller's own options, not a copy, so whatever the filter writes through it
// lands there.
inline MRPFILTEROPTIONS* Block(hxbmp24::Hxbmp24Options& options) {
    return reinterpret_cast<MRPFILTEROPTIONS*>(&options);
}

inline std::vector<MRPRGBQUAD> Quads(const std::vector<Rgb>& colours) {
    std::vector<MRPRGBQUAD> quads;
    for (const Rgb& c : colours) {
        // Reverses the triple and adds a zero: {10, 20, 30} becomes {30, 20, 10, 0}.
        quads.push_back({c[2], c[1], c[0], 0});
    }
    return quads;
}

// Holds the library and options by reference, so both must outlive the session. It cannot be
// copied, as each copy would close the same stream.
class FilterSession {
public:
    FilterSession(const Hxbmp24Library& library, hxbmp24::Hxbmp24Options& options, int width,
                  int height)
        : library_(library), options_(options), width_(width), height_(height) {
        PackedFrame frame(width, height, 24);
        input_ = ImageFormat(frame.Header());
        output_ = input_;
        // The order is fixed and the chain stops at the first refusal. Only a successful
        // openFilterStream sets opened_, so the destructor never closes a stream that was not
        // opened.
        opened_ = MRP_BOOL16_OK(library.getPreferredFormat(&input_, 0)) &&
                  MRP_BOOL16_OK(library.getOutputFormat(Block(options), &input_, &output_, 0)) &&
                  MRP_BOOL16_OK(library.openFilterStream(Block(options), &input_, &output_, 0));
    }
    ~FilterSession() {
        if (opened_) {
            library_.closeFilterStream(Block(options_), 0);
        }
    }
    FilterSession(const FilterSession&) = delete;
    FilterSession& operator=(const FilterSession&) = delete;

    bool Opened() const { return opened_; }

    // Screen-order pixels in, screen-order indices out; `ok` is the Filter result.
    std::vector<uint8_t> Convert(const std::vector<Rgb>& pixels, bool* ok = nullptr,
                                 PackedFrame* destinationOut = nullptr) {
        // Both frames are new for each call; only the library's stream and the options carry over
        // between frames.
        PackedFrame source(width_, height_, 24);
        source.SetScreenPixels(pixels);
        PackedFrame destination(width_, height_, 8);
        // Replaces the frame's own header with the negotiated one, so the filter gets the output
        // format it agreed to.
        std::memcpy(&destination.Header(), &output_.header, sizeof output_.header);
        MRPFILTERDATA data = FilterData(source, destination);
        const bool result = MRP_BOOL16_OK(library_.filter(Block(options_), &data, 0));
        if (ok != nullptr) {
            *ok = result;
        }
        // Read even when the filter failed, so check ok before relying on the indices.
        std::vector<uint8_t> indices = destination.ScreenIndices();
        if (destinationOut != nullptr) {
            *destinationOut = destination;
        }
        return indices;
    }

private:
    const Hxbmp24Library& library_;
    hxbmp24::Hxbmp24Options& options_;
    int width_;
    int height_;
    MRPIMAGEDATAFORMAT input_{};
    MRPIMAGEDATAFORMAT output_{};
    bool opened_ = false;
};

} // namespace hxbmp24_test

#endif
