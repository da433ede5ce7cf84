// An export filter that hands every call on to a real one, for tests that change one answer
// of a real writer (its preferred format, a failing frame) and keep the rest.
#pragma once

#include <memory>

#include "HXExportFilter.h"

class ForwardingExportFilter : public HXExportFilter {
public:
    explicit ForwardingExportFilter(std::unique_ptr<HXExportFilter> inner)
        : m_inner(std::move(inner)) {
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
        return m_inner->WriteData(data, frame);
    }
    bool GetPreferredFormat(std::span<MRPSTREAMINFO* const> streams) override {
        return m_inner->GetPreferredFormat(streams);
    }

protected:
    HXExportFilter& Inner() { return *m_inner; }

private:
    std::unique_ptr<HXExportFilter> m_inner;
};
