// An export filter of a plug-in library, looking like any other export filter.
#pragma once

#include <memory>
#include <vector>

#include "HXExportFilter.h"
#include "HXPluginFilter.h"
#include "HXReplacingFile.h"

class HXPluginExportFilter : public HXExportFilter, public HXPluginFilter {
public:
    // Not valid when a required export is missing, the record is refused or the plug-in's
    // GetDefaultExportOptions answers false.
    HXPluginExportFilter(std::shared_ptr<HXFilterDLL> library, int32_t index);
    ~HXPluginExportFilter() override;

    // While the file is open the adapter holds one load of the library.
    bool Open(const MRPMOVIEINFO& movie, std::span<MRPSTREAMINFO* const> streams) override;
    bool Close() override;
    bool WriteData(std::span<MRPSTREAMDATA* const> data, int32_t frame) override;
    bool GetPreferredFormat(std::span<MRPSTREAMINFO* const> streams) override;
    bool HasOptions() override;
    bool ModifyOptions(HXWindow parent) override;
    // Through the plug-in's SetExportOptionText on a working copy of the options block.
    bool SetOptionText(std::string_view key, std::string_view value, std::string& error) override;
    // Through the plug-in's GetExportOptionText.
    bool GetOptionText(std::string& text) override;
    // Starts from the plug-in's default options, not from this adapter's.
    std::unique_ptr<HXExportFilter> Clone(std::string_view path) override;

    bool HasAboutBox() override { return PluginHasAboutBox(); }
    bool DisplayAboutBox(HXWindow parent) override { return PluginDisplayAboutBox(parent); }
    bool Acquire() override { return HXPluginFilter::Acquire(); }
    bool Release() override { return HXPluginFilter::Release(); }

    // A filter whose plug-in answers IsStillExport: a movie of several frames is written as
    // numbered files, one open of the plug-in's export per frame, all put in place together
    // once the last frame is written.
    bool WritesNumberedFiles() const override { return m_stills; }

    bool IsOpen() const;
    MRPFILTEROPTIONS* GetOptions() { return m_options.Get(); }

private:
    // A frame of a series waiting for its file: a copy of its packed image.
    struct PendingStill {
        int32_t frame = 0;
        int32_t stream = 0;
        uintptr_t pixelOffset = 0;
        std::vector<uint8_t> block;
    };
    // Takes a copy of the frame; the frames taken are written together, one per thread of the
    // shared pool, once there are as many as it has threads.
    bool WriteStill(std::span<MRPSTREAMDATA* const> data, int32_t frame);
    bool WritePending();
    // What writing a still needs, gathered for the pool's threads.
    struct StillTarget {
        HXFilterDLL& library;
        int32_t index;
        MRPFILTEROPTIONS* options;
        MRPMOVIEINFO movie;
        const std::vector<MRPSTREAMINFO*>& streams;
    };
    // The frame's file written beside its name and sealed; null when any step fails.
    static std::unique_ptr<HXReplacingFile>
    WriteStillFile(const StillTarget& target, const PendingStill& still, const std::string& name);
    bool CloseSeries();

    MRPHANDLE m_pluginHandle = MRP_INVALID_HANDLE;
    HXPluginOptionsBlock m_options;
    bool m_stills = false;
    // While a series is open: its movie and stream descriptions (the caller's, kept for the
    // save) and the frames written so far.
    bool m_seriesOpen = false;
    MRPMOVIEINFO m_seriesMovie{};
    std::vector<MRPSTREAMINFO*> m_seriesStreams;
    std::vector<std::unique_ptr<HXReplacingFile>> m_seriesFiles;
    std::vector<PendingStill> m_pending;
};
