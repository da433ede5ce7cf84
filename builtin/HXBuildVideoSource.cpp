/*
 * Serves a list of still files as a movie with one video stream. The constructor reads only the
 * first file, which fixes the format, and sets m_valid last. Opening the stream allocates a single
 * frame buffer, and ReadFrame loads the wanted file afresh, fits it into that buffer and hands out
 * a pointer to it. Opening, closing and reading each take the exclusive lock, because they share
 * the buffer.
 */
#include "HXBuildVideoSource.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "HXImageFile.h"
#include "HXImageFrame.h"
#include "HXStillDepth.h"

namespace {

// Stills usually share the movie's size and depth, and then the rows are copied as one block;
// only the others go through the pixel-by-pixel stretch. Both take the still's colour table.
// A still of another depth is first brought to the movie's.
bool CopyStill(const HXPackedBitmap& still, HXPackedBitmap& frame) {
    const uint16_t bits = frame.BitCount();
    if (still.BitCount() != bits) {
        // The second call relies on the converted still having the frame's depth; otherwise it
        // would convert again.
        const std::unique_ptr<HXPackedBitmap> converted = HXConvertStillDepth(still, frame);
        return converted != nullptr && CopyStill(*converted, frame);
    }
    // A height can be negative for rows stored top first, so its magnitude is used. A 64 x 48
    // frame at 24 bits has a stride of 192 and takes 9216 bytes.
    const std::size_t bytes =
        std::size_t{frame.GetRowStride()} * static_cast<std::size_t>(std::abs(frame.Height()));
    // Equal strides and uncompressed pixels make one block copy valid, and the capacity checks
    // keep it inside both buffers.
    const bool sameLayout = still.Width() == frame.Width() &&
                            std::abs(still.Height()) == std::abs(frame.Height()) &&
                            still.BitCount() == bits && bits % 8 == 0 &&
                            still.GetHeader()->biCompression == MRP_BI_RGB &&
                            frame.GetHeader()->biCompression == MRP_BI_RGB &&
                            still.GetRowStride() == frame.GetRowStride() &&
                            bytes <= still.GetPixelCapacity() && bytes <= frame.GetPixelCapacity();
    if (!sameLayout) {
        return frame.StretchCopyFrom(still);
    }
    // The smaller count bounds the copy, so a shorter table leaves the frame's remaining colours
    // as they were.
    const uint32_t entries = std::min(frame.GetColourCount(), still.GetColourCount());
    if (entries != 0) {
        std::memcpy(frame.GetColours(), still.GetColours(), entries * sizeof(MRPRGBQUAD));
    }
    std::memcpy(frame.GetBits(), still.GetBits(), bytes);
    return true;
}

} // namespace

HXBuildVideoSource::HXBuildVideoSource(HXVideoSourceManager* manager, int id,
                                       std::span<const std::string> files, HXStillsPace pace,
                                       HXStillReader reader)
    : HXVideoSource(manager, id), m_files(files.begin(), files.end()), m_reader(std::move(reader)) {
    // Microseconds per frame, rounded down: 25 frames per second gives 40000, 30 gives 33333. A
    // rate of zero or above 1000000 gives 0, which is refused below.
    uint32_t duration = pace.value;
    if (pace.unit == HXStillsPace::Unit::FramesPerSecond) {
        duration = pace.value == 0 ? 0 : 1000000u / pace.value;
    }
    // The frame count is kept as an int32_t, hence the upper limit. Returning early leaves m_valid
    // unset by this constructor.
    if (m_files.empty() || duration == 0 ||
        m_files.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        return;
    }
    // The first file decides the movie's size, depth and colour table.
    std::unique_ptr<HXPackedBitmap> first = LoadStill(m_files.front());
    if (!first || !first->IsValid()) {
        return;
    }
    // Describes the movie's frames, not the file: uncompressed, with a zero image size, which
    // BI_RGB allows. Stills of 1 or 4 bits make an 8-bit movie, and zero biClrUsed then means the
    // full 256 colours.
    MRPBITMAPINFOHEADER header = *first->GetHeader();
    header.biCompression = MRP_BI_RGB;
    header.biSizeImage = 0;
    if (header.biBitCount < 8) {
        header.biBitCount = 8;
    }
    const bool palettized = header.biBitCount == 8;
    if (palettized) {
        header.biClrUsed = 0;
    }
    AddStreamInfo(MakeVideoStreamInfo(header, palettized ? first->GetColours() : nullptr,
                                      palettized ? first->GetColourCount() : 0, 1));
    m_movieInfo =
        MRPMOVIEINFO{sizeof(MRPMOVIEINFO), static_cast<int32_t>(m_files.size()), duration, 1};
    m_valid = GetStreamInfo(0) != nullptr;
}

std::unique_ptr<HXPackedBitmap> HXBuildVideoSource::LoadStill(std::string_view path) const {
    return m_reader ? m_reader(path) : HXLoadImageFile(path);
}

bool HXBuildVideoSource::OpenStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    if (!m_valid || stream != 0) {
        return false;
    }
    // A buffer that fails is dropped at once, so a non-null m_frame is a usable one; ReadFrame
    // depends on that.
    const auto makeFrame = [this] {
        m_frame = std::make_unique<HXPackedBitmap>(GetStreamInfo(0));
        if (!m_frame->IsValid()) {
            m_frame.reset();
            return false;
        }
        return true;
    };
    return OpenCounted(0, wanted, makeFrame, [this] { m_frame.reset(); });
}

bool HXBuildVideoSource::CloseStream(int stream, const MRPSTREAMINFO* wanted) {
    HXExclusiveLock lock(*this);
    return stream == 0 && CloseCounted(0, wanted, [this] { m_frame.reset(); });
}

bool HXBuildVideoSource::ReadFrame(const HXWantedStreams& wanted, HXStreamBuffers& out,
                                   int32_t frame, int32_t reserved, bool skip) {
    HXExclusiveLock lock(*this);
    // When the video stream isn't wanted, no file is read and the frame number isn't checked here.
    if (wanted[0] != nullptr) {
        if (frame < 0 || frame >= m_movieInfo.frames || !m_frame) {
            return false;
        }
        // A file that has gone or changed depth since the build fails the frame rather than
        // showing the previous frame's picture again.
        std::unique_ptr<HXPackedBitmap> still = LoadStill(m_files[static_cast<std::size_t>(frame)]);
        if (!still || !still->IsValid() || !CopyStill(*still, *m_frame)) {
            return false;
        }
        // The still can go back now that its pixels are copied. The caller gets a pointer to
        // m_frame, which this source still owns and the next read overwrites.
        HXRecycleImageFrame(std::move(still));
        out[0] = m_frame.get();
    }
    return HXVideoSource::ReadFrame(wanted, out, frame, reserved, skip);
}

// The buffer is recognised by address; with no m_frame the comparison fails before the pointer is
// followed.
bool HXBuildVideoSource::MayTradeDelivered(int stream, const HXStreamBuffer& delivered) const {
    // Every read copies or stretches a whole still over the frame; a colour table is only
    // partly set again.
    return stream == 0 && &delivered == m_frame.get() && m_frame->BitCount() > 8;
}

// Each frame comes from its own file and needs no earlier one, so every frame is its own key
// frame.
bool HXBuildVideoSource::GetKeyFrame(int32_t frame, int32_t& key) {
    key = frame;
    return true;
}

bool HXBuildVideoSource::GetFirstFrame(int stream, int32_t& frame) {
    if (stream != 0 || !m_valid) {
        return false;
    }
    frame = 0;
    return true;
}

bool HXBuildVideoSource::GetLastFrame(int stream, int32_t& frame) {
    if (stream != 0 || !m_valid) {
        return false;
    }
    // Five files give 4. A valid source has at least one file, so this is never negative.
    frame = m_movieInfo.frames - 1;
    return true;
}
