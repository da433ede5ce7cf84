// Reads of the player's movie for the strip, on the strip's own thread. The player's threads
// hold the use lock of a stream from each read until they are done with its buffer, and so do
// these reads: the source's buffer of a stream is never read over while the other uses it.
#include <algorithm>

#include "HXBitmapConversionStream.h"
#include "HXPackedBitmap.h"
#include "HXPlayer.h"
#include "HXSoundBuffer.h"
#include "HXVideoSourceManager.h"

bool HXPlayer::BeginSideReads() {
    if (!IsOpen() || !OpenStreams()) {
        return false;
    }
    m_sideSound = -1;
    for (int i = 0; i < kStreamSlots; ++i) {
        if (m_infos[i] && m_infos[i]->kind == MRP_STREAM_SOUND) {
            m_sideSound = i;
        }
    }
    m_sideConversion.reset();
    m_sideBuffer.reset();
    if (const int video = m_videoStream; video >= 0) {
        HXStreamInfoPtr bufferInfo = CopyStreamInfo(m_infos[video].get());
        if (MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(bufferInfo.get())) {
            header->biCompression = MRP_BI_RGB;
            header->biBitCount = 24;
            header->biClrUsed = 0;
            header->biSizeImage = 0;
            m_sideBuffer = std::make_unique<HXPackedBitmap>(bufferInfo.get());
            m_sideConversion =
                std::make_unique<HXBitmapConversionStream>(m_infos[video].get(), bufferInfo.get());
            m_sideConversion->Open();
        }
    }
    return true;
}

void HXPlayer::EndSideReads() {
    if (m_sideConversion) {
        m_sideConversion->Close();
    }
    m_sideConversion.reset();
    m_sideBuffer.reset();
    CloseStreams();
}

bool HXPlayer::SideReadPicture(int32_t frame, int width, int height, HXStripPicture& picture) {
    if (m_videoStream < 0 || frame < 0 || frame > m_lastFrame) {
        return false;
    }
    std::lock_guard use(m_videoUse);
    // Another reader of the chain (a save) may read the source meanwhile: it is held until
    // the picture is copied out of its buffer.
    HXVideoSource* source = m_manager.load()->GetSource(m_source);
    if (source == nullptr) {
        return false;
    }
    HXExclusiveLock hold(*source);
    HXStreamBuffer* buffer = nullptr;
    if (!ReadStream(m_videoStream, frame, false, buffer) || buffer == nullptr ||
        buffer->Kind() != MRP_STREAM_VIDEO) {
        return false;
    }
    const auto& bitmap = static_cast<const HXPackedBitmap&>(*buffer);
    if (ScaleStripPicture(bitmap, width, height, picture)) {
        return true;
    }
    // A compressed frame is decompressed first.
    return m_sideConversion && m_sideConversion->CanConvert() &&
           m_sideConversion->Convert(*buffer, *m_sideBuffer, false) &&
           ScaleStripPicture(*m_sideBuffer, width, height, picture);
}

bool HXPlayer::SideReadSound(int32_t frame, std::span<HXSoundLevel> bins) {
    if (m_sideSound < 0 || bins.empty() || frame < 0 || frame > m_lastFrame) {
        return false;
    }
    std::lock_guard use(m_soundUse);
    HXVideoSource* source = m_manager.load()->GetSource(m_source);
    if (source == nullptr) {
        return false;
    }
    HXExclusiveLock hold(*source);
    HXStreamBuffer* buffer = nullptr;
    if (!ReadStream(m_sideSound, frame, false, buffer) || buffer == nullptr ||
        buffer->Kind() != MRP_STREAM_SOUND) {
        return false;
    }
    const auto& sound = static_cast<const HXSoundBuffer&>(*buffer);
    const MRPWAVEFORMATEX* format = sound.GetFormat();
    if (format == nullptr) {
        return false;
    }
    const std::size_t block = std::max<std::size_t>(format->nBlockAlign, 1);
    const std::size_t sampleFrames = sound.GetValidLength() / block;
    const std::span<const uint8_t> data(sound.GetData(), sampleFrames * block);
    for (std::size_t bin = 0; bin < bins.size(); ++bin) {
        const std::size_t from = sampleFrames * bin / bins.size();
        const std::size_t to = sampleFrames * (bin + 1) / bins.size();
        bins[bin] = {};
        MeasureSound(data.subspan(from * block, (to - from) * block), *format, bins[bin]);
    }
    return true;
}

int32_t HXPlayer::SideKeyFrame(int32_t frame) {
    HXVideoSourceManager* manager = m_manager;
    int32_t key = frame;
    if (manager == nullptr || !manager->GetKeyFrame(m_source, frame, key)) {
        return frame;
    }
    return key;
}
