// An export filter that writes through a real one but fails at a chosen frame, to show what a
// save leaves behind when writing breaks off half-way.
#pragma once

#include <memory>

#include "HXExportFilter.h"

class FailingExportFilter : public HXExportFilter {
public:
    FailingExportFilter(std::unique_ptr<HXExportFilter> inner, int32_t failAt)
        : m_inner(std::move(inner)), m_failAt(failAt) {
        if (m_inner && m_inner->GetExportInfo() != nullptr) {
            m_exportInfo = *m_inner->GetExportInfo();
        }
    }
    void SetFile(std::string_view path, bool deleteWhenDestroyed) override {
        HXExportFilter::SetFile(path, deleteWhenDestroyed);
        m_inner->SetFile(path, deleteWhenDestroyed);
    }
    bool Open(const MRPMOVIEINFO& movie, std::span<MRPSTREAMINFO* const> streams) override {
        return m_inner->Open(movie, streams);
    }
    bool Close() override { return m_inner->Close(); }
    bool WriteData(std::span<MRPSTREAMDATA* const> data, int32_t frame) override {
        ++written;
        return frame != m_failAt && m_inner->WriteData(data, frame);
    }
    std::unique_ptr<HXExportFilter> Clone(std::string_view path) override {
        return std::make_unique<FailingExportFilter>(m_inner->Clone(path), m_failAt);
    }
    bool GetPreferredFormat(std::span<MRPSTREAMINFO* const> streams) override {
        return m_inner->GetPreferredFormat(streams);
    }

    int written = 0;

private:
    std::unique_ptr<HXExportFilter> m_inner;
    int32_t m_failAt;
};
