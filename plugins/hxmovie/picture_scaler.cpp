/*
 * Converts a picture between two pixel formats without copying its planes first. MakePictureScaler
 * prepares a swscale context for one size and one pair of formats. ScalePicture then wraps both
 * sides' pointers in short-lived frames and runs that context, so it needs the same size and
 * formats again. ReadableAfter is a separate test of whether a picture's memory can be read
 * slightly past its end.
 */
#include "picture_scaler.h"

#include <algorithm>

#include <unistd.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

namespace hxmovie {

namespace {

void KeepBuffer(void*, uint8_t*) {}

// A frame over borrowed planes. The frame interface wants reference-counted buffers: one
// that frees nothing spans the first plane, and the frame's own pointers lead to the rest.
HXAvFramePtr Borrow(int width, int height, AVPixelFormat format, const PicturePlanes& planes) {
    HXAvFramePtr frame(av_frame_alloc());
    if (!frame || planes.data[0] == nullptr || height <= 0) {
        return nullptr;
    }
    frame->width = width;
    frame->height = height;
    frame->format = format;
    for (int p = 0; p < 4; ++p) {
        frame->data[p] = const_cast<uint8_t*>(planes.data[p]);
        frame->linesize[p] = planes.linesize[p];
    }
    // Rows stored bottom-up start at the highest address, so the buffer begins at the lower of the
    // first and last rows. With 3 rows and a step of -100, the last row lies 200 bytes below the
    // first, and the span is 200 + 100 = 300.
    const ptrdiff_t step = planes.linesize[0];
    const uint8_t* first = planes.data[0];
    const uint8_t* last = first + step * (height - 1);
    const uint8_t* low = std::min(first, last);
    const size_t span = static_cast<size_t>(std::max(first, last) - low) +
                        static_cast<size_t>(step < 0 ? -step : step);
    frame->buf[0] = av_buffer_create(const_cast<uint8_t*>(low), span, KeepBuffer, nullptr, 0);
    return frame->buf[0] != nullptr ? std::move(frame) : nullptr;
}

} // namespace

HXSwsPtr MakePictureScaler(int width, int height, AVPixelFormat from, AVPixelFormat to) {
    HXSwsPtr scaler(sws_alloc_context());
    if (!scaler) {
        return nullptr;
    }
    SwsContext* c = scaler.get();
    if (av_opt_set_int(c, "srcw", width, 0) < 0 || av_opt_set_int(c, "srch", height, 0) < 0 ||
        av_opt_set_int(c, "dstw", width, 0) < 0 || av_opt_set_int(c, "dsth", height, 0) < 0 ||
        av_opt_set_int(c, "src_format", from, 0) < 0 ||
        av_opt_set_int(c, "dst_format", to, 0) < 0 ||
        av_opt_set_int(c, "sws_flags", SWS_BICUBIC, 0) < 0 ||
        av_opt_set_int(c, "threads", 1, 0) < 0 || sws_init_context(c, nullptr, nullptr) < 0) {
        return nullptr;
    }
    return scaler;
}

bool ScalePicture(SwsContext& scaler, int width, int height, AVPixelFormat from,
                  const PicturePlanes& in, AVPixelFormat to, const PicturePlanes& out) {
    HXAvFramePtr source = Borrow(width, height, from, in);
    HXAvFramePtr target = Borrow(width, height, to, out);
    return source && target && sws_scale_frame(&scaler, target.get(), source.get()) >= 0;
}

bool ReadableAfter(const uint8_t* end) {
    static const auto pageBytes = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // With pages of 4096 bytes, an end at offset 4000 gives 3999 and 4063, the same page, so true.
    // An end exactly on a page boundary gives 4095 and 4159, so false.
    const auto last = reinterpret_cast<uintptr_t>(end) - 1;
    return last / pageBytes == (last + kConverterOverread) / pageBytes;
}

} // namespace hxmovie
