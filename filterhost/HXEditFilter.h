// An edit filter: transforms the frames or the sound of a segment, one frame per Filter call.
// Formats are MRPIMAGEDATAFORMAT for video filters and MRPSOUNDDATAFORMAT for sound filters;
// the data of Filter is MRPFILTERDATA or MRPSOUNDFILTERDATA accordingly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "HXFilter.h"
#include "mrpplugin.h"

class HXEditFilter : public HXFilter {
public:
    ~HXEditFilter() override = default;

    // Capability codes are the MRP_CAP_* values of the plug-in interface.
    virtual bool GetCaps(int32_t code, bool& value);
    virtual bool Filter(void* data) = 0;
    // Whether Filter may run for several frames at once, each with buffers of its own: true
    // only for built-in filters whose frames depend on nothing but their input frame and
    // whose Filter changes nothing in the filter. Plug-in filters never do.
    virtual bool CanFilterConcurrently() const { return false; }
    virtual bool GetPreferredFormat(void* format) = 0;
    virtual bool ModifyOptions(HXWindow parent);
    virtual bool OpenStream(void* input, void* output);
    virtual bool CloseStream();
    virtual bool GetOutputFormat(const void* input, void* output);
    virtual bool SetSize(int32_t width, int32_t height);
    virtual bool SetPalette(const MRPRGBQUAD* colours, int32_t count);
    // The format record (MRPIMAGEDATAFORMAT or MRPSOUNDDATAFORMAT) of the frames the filter is
    // about to be offered, for filters whose options depend on it; the rest ignore it.
    virtual void SetInputFormat(const void* /*format*/) {}
    // Where the frame about to be filtered lies: its number within the segment the filter
    // covers, of `frames` in all. For filters that change along the segment (a fade), which
    // therefore never filter concurrently; the rest ignore it.
    virtual void SetFramePlace(int32_t /*frame*/, int32_t /*frames*/) {}
    // Empty for built-in filters; the plug-in library's path otherwise.
    virtual std::string GetModuleName() const;
    virtual std::unique_ptr<HXEditFilter> Clone() = 0;
    // The filter's index inside its plug-in library; 0 for built-in filters.
    virtual int32_t GetFilterIndex() const;
    // The menu text without its "&" marks.
    virtual void GetName(std::string& name);

    const MRPEDITFILTERINFO& GetEditFilterInfo() const { return m_editInfo; }
    // Whether capability `code` is answered true.
    bool HasCapability(int32_t code);

    uint32_t GetCommandId() const;
    void SetCommandId(uint32_t id);

protected:
    HXEditFilter() = default;
    // Neither the record nor the command id is copied: a clone fills its own record and gets
    // its menu command only when the menus are built.
    HXEditFilter(const HXEditFilter& other) : HXExclusiveObject(), HXFilter(other) {}

    MRPEDITFILTERINFO m_editInfo{sizeof(MRPEDITFILTERINFO), 0, {}, {}, {}, {}, 0};

private:
    uint32_t m_commandId = 0;
};

static_assert(sizeof(MRPEDITFILTERINFO) == 364);
