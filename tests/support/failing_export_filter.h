// An export filter that writes through a real one but fails at a chosen frame, to show what a
// save leaves behind when writing breaks off half-way.
#pragma once

#include <memory>

#include "forwarding_export_filter.h"

class FailingExportFilter : public ForwardingExportFilter {
public:
    // Refuses to open when `failAt` is kRefuseOpen.
    static constexpr int32_t kRefuseOpen = -2;

    FailingExportFilter(std::unique_ptr<HXExportFilter> inner, int32_t failAt)
        : ForwardingExportFilter(std::move(inner)), m_failAt(failAt) {}
    bool Open(const MRPMOVIEINFO& movie, std::span<MRPSTREAMINFO* const> streams) override {
        return m_failAt != kRefuseOpen && ForwardingExportFilter::Open(movie, streams);
    }
    bool WriteData(std::span<MRPSTREAMDATA* const> data, int32_t frame) override {
        ++written;
        return frame != m_failAt && ForwardingExportFilter::WriteData(data, frame);
    }
    std::unique_ptr<HXExportFilter> Clone(std::string_view path) override {
        return std::make_unique<FailingExportFilter>(Inner().Clone(path), m_failAt);
    }

    int written = 0;

private:
    int32_t m_failAt;
};
