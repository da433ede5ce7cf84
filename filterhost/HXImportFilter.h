// An import filter: reads a movie file and delivers its frames and sound, one frame at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "HXFileFilter.h"
#include "HXMovieReader.h"
#include "mrpplugin.h"

class HXImportFilter : public HXFileFilter, public HXMovieReader {
public:
    static constexpr int32_t kClosed = -1;

    ~HXImportFilter() override = default;

    // The filter's own record; null when the filter is not valid.
    virtual const MRPIMPORTINFO* GetImportInfo();
    virtual bool GetImportInfo(MRPIMPORTINFO& info);
    // Opens and closes the file first when it is not open, so that the record is filled.
    MRPMOVIEINFO* GetMovieInfo() override;
    virtual bool GetMovieInfo(MRPMOVIEINFO& info);
    bool Open() override = 0;
    bool Close() override = 0;
    bool GetStreamInfo(MRPSTREAMINFO* info, int stream) override = 0;
    bool ReadData(std::span<MRPSTREAMDATA*> data, int32_t frame) override = 0;
    bool GetStreamInfoSize(int stream, uint32_t& size) override = 0;
    virtual bool ModifyOptions(HXWindow parent);
    virtual bool HasOptions();
    // Sets one named option of the reading machinery for every file the filter opens from now
    // on, as a command line gives it; false with a one-line reason in `error`.
    virtual bool SetOptionText(std::string_view key, std::string_view value, std::string& error);
    bool GetNearestKeyFrame(int stream, int32_t frame, int32_t& key) override = 0;
    virtual bool CanOpenFile(std::string_view path) = 0;
    // A new filter of the same kind and options bound to `path`; check it with IsValid.
    virtual std::unique_ptr<HXImportFilter> Clone(std::string_view path) = 0;

    bool HasAboutBox() override { return HXFilter::HasAboutBox(); }
    bool DisplayAboutBox(HXWindow parent) override { return HXFilter::DisplayAboutBox(parent); }
    bool Acquire() override { return HXFilter::Acquire(); }
    bool Release() override { return HXFilter::Release(); }

    bool IsOpen() const;

protected:
    HXImportFilter() = default;
    // Copies the records; the handle of the copy starts closed.
    HXImportFilter(const HXImportFilter& other);

    int32_t m_handle = kClosed;
    MRPIMPORTINFO m_importInfo{sizeof(MRPIMPORTINFO), {}, {}, 0, 0};
    MRPMOVIEINFO m_movieInfo{sizeof(MRPMOVIEINFO), 0, 0, 0};
};

static_assert(sizeof(MRPIMPORTINFO) == 272);
