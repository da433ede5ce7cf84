/*
 * Presents one filter of a plug-in library, picked by its index, as an edit filter. The
 * constructor reads the filter's record and capabilities and prepares its options block, which
 * most later calls hand back to the library. OpenStream loads the library and the last matching
 * CloseStream unloads it; Filter runs between the two, whereas the format, size and palette calls
 * go through CallLoaded. Apart from the constructor, GetModuleName and GetFilterIndex, the methods
 * hold the object's exclusive lock, so calls on one filter do not overlap.
 */
#include "HXPluginEditFilter.h"

#include <cstring>

namespace {

// Stream opening and closing and the option texts are not in this list; the code checks for those
// exports where it uses them.
constexpr HXPluginExport kRequiredEditExports[] = {
    HXPluginExport::GetEditFilterInformation,
    HXPluginExport::Filter,
    HXPluginExport::GetPreferredFormat,
    HXPluginExport::GetFilterCaps,
};

// Like imports, edit filters run with whatever their defaults call left in the block; their
// options always start with the common MRPFILTEROPTIONS head the host fills in.
constexpr HXDefaultOptionsRule kEditDefaults{HXPluginExport::GetDefaultFilterOptions,
                                             HXDefaultsFailure::Ignored, sizeof(MRPFILTEROPTIONS)};

} // namespace

HXPluginEditFilter::HXPluginEditFilter(std::shared_ptr<HXFilterDLL> library, int32_t index)
    : HXExclusiveObject(), HXPluginFilter(std::move(library), index) {
    const auto describe = [this](HXFilterDLL& dll) {
        // The record is cleared and its size word set before the library sees it. The texts are
        // terminated afterwards even when the call fails, since the library may have filled a
        // field to its last byte.
        m_editInfo = MRPEDITFILTERINFO{};
        m_editInfo.size = sizeof(MRPEDITFILTERINFO);
        const bool described = MRP_BOOL16_OK(dll.GetEditFilterInformation(&m_editInfo, GetIndex()));
        TerminateRecordText(m_editInfo.menu);
        TerminateRecordText(m_editInfo.subMenu);
        TerminateRecordText(m_editInfo.item);
        TerminateRecordText(m_editInfo.description);
        if (described) {
            // Capabilities are asked for once, here, and kept as 0 or 1, so GetCaps can answer
            // without calling the library.
            for (int32_t code = 0; code < MRP_CAP_COUNT; ++code) {
                m_caps[static_cast<std::size_t>(code)] =
                    MRP_BOOL16_OK(dll.GetFilterCaps(code, GetIndex())) ? 1 : 0;
            }
        }
        return described;
    };
    const auto defaults = [this](HXFilterDLL& dll) {
        return dll.GetDefaultFilterOptions(m_options.Get(), GetIndex());
    };
    SetValid(BindToLibrary(kRequiredEditExports, describe, m_editInfo.optionsSize, m_options,
                           kEditDefaults, defaults));
}

HXPluginEditFilter::~HXPluginEditFilter() {
    HXExclusiveLock lock(*this);
    // Setting the count to 1 makes a single CloseStream do the real close and unload, however many
    // opens are outstanding: 3 becomes 1, then 0. CloseStream takes the lock again while it is
    // held here, so the lock has to be re-entrant.
    if (m_streamOpen > 0) {
        m_streamOpen = 1;
        CloseStream();
    }
}

bool HXPluginEditFilter::GetCaps(int32_t code, bool& value) {
    HXExclusiveLock lock(*this);
    // False means that there is no answer, and value is left untouched; a capability the filter
    // lacks gives true with value false.
    if (!IsValid() || code < 0 || code >= MRP_CAP_COUNT) {
        return false;
    }
    value = m_caps[static_cast<std::size_t>(code)] != 0;
    return true;
}

bool HXPluginEditFilter::Filter(void* data) {
    HXExclusiveLock lock(*this);
    // Without an open stream the library may not be loaded; its entry point is then gone and
    // the call fails rather than running.
    return IsValid() && MRP_BOOL16_OK(GetLibrary().Filter(m_options.Get(), data, GetIndex()));
}

bool HXPluginEditFilter::GetPreferredFormat(void* format) {
    HXExclusiveLock lock(*this);
    return IsValid() &&
           CallLoaded([&](HXFilterDLL& dll) { return dll.GetPreferredFormat(format, GetIndex()); });
}

bool HXPluginEditFilter::GetOutputFormat(const void* input, void* output) {
    HXExclusiveLock lock(*this);
    return IsValid() && CallLoaded([&](HXFilterDLL& dll) {
               return dll.GetOutputFormat(m_options.Get(), const_cast<void*>(input), output,
                                          GetIndex());
           });
}

bool HXPluginEditFilter::OpenStream(void* input, void* output) {
    HXExclusiveLock lock(*this);
    if (!IsValid()) {
        return false;
    }
    // Only the first open reaches the library. Later ones just raise the count, and their input
    // and output formats are not looked at.
    if (m_streamOpen == 0) {
        HXFilterDLL& dll = GetLibrary();
        if (!dll.Load()) {
            return false;
        }
        // A library without this export has nothing to prepare, and the open succeeds. On a
        // refusal Unload balances the Load above and the count stays 0, so a later open starts
        // afresh.
        if (dll.HasExport(HXPluginExport::OpenFilterStream) &&
            !MRP_BOOL16_OK(dll.OpenFilterStream(m_options.Get(), input, output, GetIndex()))) {
            dll.Unload();
            return false;
        }
    }
    ++m_streamOpen;
    return true;
}

bool HXPluginEditFilter::CloseStream() {
    HXExclusiveLock lock(*this);
    if (!IsValid()) {
        return false;
    }
    // After two opens the first close only lowers the count from 2 to 1, and the second one closes
    // the stream in the library.
    if (m_streamOpen > 1) {
        --m_streamOpen;
        return true;
    }
    // Closing a stream that is not open counts as success and must not reach Unload, which would
    // have no Load to match.
    if (m_streamOpen == 0) {
        return true;
    }
    HXFilterDLL& dll = GetLibrary();
    bool closed = true;
    if (dll.HasExport(HXPluginExport::CloseFilterStream)) {
        closed = MRP_BOOL16_OK(dll.CloseFilterStream(m_options.Get(), GetIndex()));
    }
    // The count is reset and the library unloaded even when it reports a failed close. The result
    // only passes that report on; calling again finds a count of 0 and returns true.
    m_streamOpen = 0;
    dll.Unload();
    return closed;
}

bool HXPluginEditFilter::SetSize(int32_t width, int32_t height) {
    HXExclusiveLock lock(*this);
    return IsValid() && CallLoaded([&](HXFilterDLL& dll) {
               return dll.SetSize(width, height, m_options.Get(), GetIndex());
           });
}

bool HXPluginEditFilter::SetPalette(const MRPRGBQUAD* colours, int32_t count) {
    HXExclusiveLock lock(*this);
    return IsValid() && CallLoaded([&](HXFilterDLL& dll) {
               return dll.SetPalette(colours, count, m_options.Get(), GetIndex());
           });
}

// The library works on the block that ModifyOptionsThrough passes in, not directly on m_options,
// so that helper decides what becomes of the changes.
bool HXPluginEditFilter::ModifyOptions(HXWindow parent) {
    HXExclusiveLock lock(*this);
    return IsValid() &&
           ModifyOptionsThrough(
               m_options, HXPluginExport::ModifyFilterOptions, [&](MRPFILTEROPTIONS* copy) {
                   return GetLibrary().ModifyFilterOptions(copy, parent, GetIndex());
               });
}

// The handle is tested first because GetLibrary needs a library to refer to.
std::string HXPluginEditFilter::GetModuleName() const {
    return GetLibraryHandle() != nullptr ? GetLibrary().GetPath() : std::string{};
}

int32_t HXPluginEditFilter::GetFilterIndex() const {
    return GetIndex();
}

// The clone runs the constructor again for the same library and index, so it is described anew,
// starts from the library's default options and has no stream open. It can come out invalid, so
// the caller has to check IsValid.
std::unique_ptr<HXEditFilter> HXPluginEditFilter::Clone() {
    HXExclusiveLock lock(*this);
    return std::make_unique<HXPluginEditFilter>(GetLibraryHandle(), GetIndex());
}

int HXPluginEditFilter::GetStreamOpenCount() const {
    HXExclusiveLock lock(*this);
    return m_streamOpen;
}

bool HXPluginEditFilter::SetOptionText(std::string_view key, std::string_view value,
                                       std::string& error) {
    HXExclusiveLock lock(*this);
    error.clear();
    if (!IsValid()) {
        error = "this edit filter is not available";
        return false;
    }
    // Two helpers are nested here: SetOptionTextThrough supplies the C strings and the message
    // buffer, and ModifyOptionsThrough supplies the options block to change.
    const auto set = [&](const char* keyText, const char* valueText, char* message, int32_t size) {
        return ModifyOptionsThrough(m_options, HXPluginExport::SetFilterOptionText,
                                    [&](MRPFILTEROPTIONS* copy) {
                                        return GetLibrary().SetFilterOptionText(
                                            copy, keyText, valueText, message, size, GetIndex());
                                    });
    };
    if (SetOptionTextThrough(key, value, error, set)) {
        return true;
    }
    // A message from the library is kept as it is. Only when there is none does the host choose a
    // text, telling a filter that cannot take options at all from one that turned down this key.
    if (error.empty()) {
        error = m_options.Empty() || !PluginHasExport(HXPluginExport::SetFilterOptionText)
                    ? "this edit filter has no options"
                    : "the edit filter refused option " + std::string(key);
    }
    return false;
}

bool HXPluginEditFilter::GetOptionText(std::string& text) {
    HXExclusiveLock lock(*this);
    // Cleared before the checks, so an early false never leaves the caller with an older text.
    text.clear();
    if (!IsValid() || m_options.Empty() || GetLibraryHandle() == nullptr) {
        return false;
    }
    return OptionTextThrough(
        HXPluginExport::GetFilterOptionText, text, [&](char* buffer, int32_t size) {
            return GetLibrary().GetFilterOptionText(m_options.Get(), buffer, size, GetIndex());
        });
}

// Returns a copy that later option changes do not touch. Validity is not checked; an empty result
// simply means there are no option bytes.
std::vector<uint8_t> HXPluginEditFilter::CopyOptionsBytes() {
    HXExclusiveLock lock(*this);
    const auto* bytes = reinterpret_cast<const uint8_t*>(m_options.Get());
    if (bytes == nullptr) {
        return {};
    }
    return {bytes, bytes + m_options.Size()};
}
