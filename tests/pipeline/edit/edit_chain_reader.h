// Reads frames of a manager's current source the way the player does, and tells which
// frame of the fake movie each delivered frame came from (fake frames carry their number).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "HXPackedBitmap.h"
#include "HXSoundBuffer.h"
#include "HXVideoSourceManager.h"

class EditChainReader {
public:
    explicit EditChainReader(HXVideoSourceManager& manager, int index = -1)
        : m_manager(manager), m_index(index < 0 ? manager.GetCurrentIndex() : index) {
        HXVideoSource* source = manager.GetSource(m_index);
        m_streams = source != nullptr ? source->GetStreamCount() : 0;
        for (int s = 0; s < m_streams; ++s) {
            m_opened.push_back(manager.OpenStream(m_index, s, manager.GetStreamInfo(m_index, s)));
        }
    }
    ~EditChainReader() {
        for (int s = 0; s < m_streams; ++s) {
            if (m_opened[static_cast<std::size_t>(s)]) {
                m_manager.CloseStream(m_index, s, m_manager.GetStreamInfo(m_index, s));
            }
        }
    }
    EditChainReader(const EditChainReader&) = delete;
    EditChainReader& operator=(const EditChainReader&) = delete;

    bool AllOpen() const {
        for (bool open : m_opened) {
            if (!open) {
                return false;
            }
        }
        return m_streams > 0;
    }

    // The first byte of the stream's data for the frame; nullopt when the read fails or no
    // data was delivered.
    std::optional<int> Value(int stream, int32_t frame, bool skip = false) {
        HXStreamBuffer* buffer = Read(stream, frame, skip);
        if (buffer == nullptr) {
            return std::nullopt;
        }
        if (buffer->Kind() == MRP_STREAM_VIDEO) {
            return static_cast<HXPackedBitmap*>(buffer)->GetBits()[0];
        }
        auto* sound = static_cast<HXSoundBuffer*>(buffer);
        if (sound->GetValidLength() == 0) {
            return std::nullopt;
        }
        return sound->GetData()[0];
    }

    std::vector<int> Values(int stream, int32_t count) {
        std::vector<int> values;
        for (int32_t f = 0; f < count; ++f) {
            values.push_back(Value(stream, f).value_or(-1));
        }
        return values;
    }

    HXStreamBuffer* Read(int stream, int32_t frame, bool skip = false) {
        HXWantedStreams wanted{};
        HXStreamBuffers out{};
        wanted[stream] = m_manager.GetStreamInfo(m_index, stream);
        if (!m_manager.ReadFrame(m_index, wanted, out, frame, -1, skip)) {
            return nullptr;
        }
        return out[stream];
    }

private:
    HXVideoSourceManager& m_manager;
    int m_index;
    int m_streams = 0;
    std::vector<bool> m_opened;
};
