// An export filter: writes a movie file frame by frame.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "HXFileFilter.h"
#include "mrpplugin.h"

class HXExportFilter : public HXFileFilter {
public:
    ~HXExportFilter() override = default;

    // Creates the file; a null description means that stream is not written.
    virtual bool Open(const MRPMOVIEINFO& movie, std::span<MRPSTREAMINFO* const> streams) = 0;
    virtual bool Close() = 0;
    // `frame` counts the frames written, from 0.
    virtual bool WriteData(std::span<MRPSTREAMDATA* const> data, int32_t frame) = 0;
    virtual bool ModifyOptions(HXWindow parent);
    virtual bool HasOptions();
    // Sets one named option from text, as a command line gives it; false with a one-line reason
    // in `error`, the options unchanged.
    virtual bool SetOptionText(std::string_view key, std::string_view value, std::string& error);
    // The named options that SetOptionText turns the default options into these with,
    // "KEY=VALUE,..." (empty for a filter without options); false when they cannot be said so.
    virtual bool GetOptionText(std::string& text);
    // An empty path leaves the clone unbound.
    virtual std::unique_ptr<HXExportFilter> Clone(std::string_view path) = 0;
    // Turns each description into the format the filter wants to be given.
    virtual bool GetPreferredFormat(std::span<MRPSTREAMINFO* const> streams) = 0;

    // True for a filter that names its files itself from the path it is given (a numbered
    // series), so that a save cannot go through one temporary file; such a filter replaces each
    // of its files whole by itself.
    virtual bool WritesNumberedFiles() const { return false; }

    // The open descriptor of the file GetFile() names, made empty by the caller, who keeps it
    // open until the filter is closed and closes it; -1 (the default) when there is none. A
    // filter that can write through it does, instead of opening the file again by its name.
    void SetOutputDescriptor(int fd) { m_outputDescriptor = fd; }
    int GetOutputDescriptor() const { return m_outputDescriptor; }

    // Null when the filter is not valid.
    const MRPEXPORTINFO* GetExportInfo() const;

    // The file of frame `index` of `count` frames saved as `path` by a filter that writes a
    // still a frame: the path itself for a single frame, otherwise the path without its last 4
    // characters, the index padded with zeros to the number of digits of count, a dot and the
    // extension.
    static std::string NumberedFileName(std::string_view path, int32_t index, int32_t count,
                                        std::string_view extension);

protected:
    HXExportFilter() = default;
    HXExportFilter(const HXExportFilter& other)
        : HXExclusiveObject(), HXFileFilter(other), m_exportInfo(other.m_exportInfo) {}

    MRPEXPORTINFO m_exportInfo{sizeof(MRPEXPORTINFO), {}, {}, 0, 0};

private:
    int m_outputDescriptor = -1; // not copied: it belongs to one save
};
