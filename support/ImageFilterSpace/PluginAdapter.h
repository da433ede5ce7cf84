// The bodies of a plug-in's edit-filter entry points for one ready-made filter class. Each
// catches every exception, so none leaves the plug-in, and answers failure instead; the
// options dialog also shows the hint of a library exception.
//
// A filter object lives from OpenFilterStream to CloseFilterStream, keyed by the host's
// options block, so that state such as a tiled texture is built once per run of frames.
// Outside a stream each Filter call builds its own. The filters share class-wide state (the
// installed-bitmap lists) without locks of their own, so every call that builds or uses a
// filter object holds the adapter's lock.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "BitmapSpace/PackedBitmap.h"
#include "ExceptionSpace/Exceptions.h"
#include "GeneralSpace/Dialogs.h"
#include "mrpplugin.h"

namespace ImageFilterSpace {

// The library record of a plug-in whose filters are all edit filters; false when the host's
// record is not the size this plug-in was built with.
inline MRPBOOL16 FillEditPluginInfo(MRPPLUGININFO* info, const char* name, const char* text,
                                    int32_t editFilters) {
    if (info == nullptr || info->size != sizeof(MRPPLUGININFO)) {
        return 0;
    }
    const auto copy = [](char* field, std::size_t size, const char* from) {
        std::memset(field, 0, size);
        std::strncpy(field, from, size - 1);
    };
    info->version = MRP_PLUGIN_VERSION;
    copy(info->name, sizeof info->name, name);
    copy(info->text1, sizeof info->text1, text);
    copy(info->text2, sizeof info->text2, "Halvex");
    copy(info->legal, sizeof info->legal, "");
    info->importFilters = 0;
    info->exportFilters = 0;
    info->editFilters = editFilters;
    return 1;
}

template <typename F> MRPBOOL16 Guarded(F&& body) noexcept {
    try {
        return body() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

template <typename FilterClass, typename Options> class PluginAdapter {
public:
    static MRPBOOL16 Information(MRPEDITFILTERINFO* info) {
        return Guarded([&] {
            FilterClass filter;
            filter.GetSizeAndSome(*info);
            return true;
        });
    }

    static MRPBOOL16 Defaults(MRPFILTEROPTIONS* options) {
        return Guarded([&] {
            if (!Fits(options)) {
                return false;
            }
            std::lock_guard lock(Streams().mutex);
            FilterClass filter;
            filter.GetState(*options);
            return true;
        });
    }

    // dialogs is null when the host gave no window: no dialog, failure.
    static MRPBOOL16 Modify(MRPFILTEROPTIONS* options, GeneralSpace::Dialogs* dialogs) {
        if (dialogs == nullptr) {
            return 0;
        }
        GeneralSpace::DialogsScope scope(*dialogs);
        return Guarded([&] {
            try {
                if (!Fits(options)) {
                    return false;
                }
                std::lock_guard lock(Streams().mutex);
                FilterClass filter(*options);
                if (!filter.AlterState()) {
                    return false;
                }
                filter.GetState(*options);
                return true;
            } catch (const ExceptionSpace::Exception& error) {
                error.HintBox();
                return false;
            }
        });
    }

    static MRPBOOL16 PreferredFormat(void* format) {
        return Guarded([&] {
            auto* image = static_cast<MRPIMAGEDATAFORMAT*>(format);
            if (image == nullptr) {
                return false;
            }
            FilterClass filter;
            filter.GetPreferredFormat(*image);
            return true;
        });
    }

    static MRPBOOL16 OpenStream(MRPFILTEROPTIONS* options) {
        return Guarded([&] {
            if (!Fits(options)) {
                return false;
            }
            std::lock_guard lock(Streams().mutex);
            Streams().filters[options] = std::make_unique<FilterClass>(*options);
            return true;
        });
    }

    static MRPBOOL16 CloseStream(MRPFILTEROPTIONS* options) {
        return Guarded([&] {
            std::lock_guard lock(Streams().mutex);
            return Streams().filters.erase(options) != 0;
        });
    }

    static MRPBOOL16 Filter(MRPFILTEROPTIONS* options, void* data) {
        return Guarded([&] {
            auto* record = static_cast<MRPFILTERDATA*>(data);
            if (!Fits(options) || record == nullptr || record->size != sizeof(MRPFILTERDATA) ||
                record->kind != MRP_FILTER_VIDEO || record->source == nullptr ||
                record->destination == nullptr) {
                return false;
            }
            auto& source = *static_cast<BitmapSpace::BitmapInfo*>(record->source);
            auto& target = *static_cast<BitmapSpace::BitmapInfo*>(record->destination);
            if (!SameShape(source, target)) {
                return false;
            }
            if (source.biBitCount == 8) {
                // Only the colour table is filtered: the pixel indices are the source's.
                const auto rows = static_cast<std::size_t>(
                    BitmapSpace::RowWidth(source.biWidth, 8) * source.biHeight);
                std::memcpy(Raster8(target), Raster8(source), rows);
            }
            std::lock_guard lock(Streams().mutex);
            auto found = Streams().filters.find(options);
            if (found == Streams().filters.end()) {
                FilterClass filter(*options);
                filter.PerformCopy(source, target);
                return true;
            }
            FilterClass& filter = *found->second;
            if (!(filter == *options)) {
                filter = *options;
            }
            filter.PerformCopy(source, target);
            return true;
        });
    }

private:
    struct StreamFilters {
        std::mutex mutex;
        std::map<const MRPFILTEROPTIONS*, std::unique_ptr<FilterClass>> filters;
    };
    static StreamFilters& Streams() {
        static StreamFilters streams;
        return streams;
    }

    static bool Fits(const MRPFILTEROPTIONS* options) {
        return options != nullptr && options->size == sizeof(Options);
    }
    // Same size and depth, positive dimensions, both supported.
    static bool SameShape(const BitmapSpace::BitmapInfo& a, const BitmapSpace::BitmapInfo& b) {
        return BitmapSpace::IsSupported(a) && BitmapSpace::IsSupported(b) && a.biWidth > 0 &&
               a.biHeight > 0 && a.biWidth == b.biWidth && a.biHeight == b.biHeight &&
               a.biBitCount == b.biBitCount;
    }
    static unsigned char* Raster8(BitmapSpace::BitmapInfo& info) {
        return reinterpret_cast<unsigned char*>(&info) + BitmapSpace::kInfoSize +
               BitmapSpace::kColourTableSize;
    }
};

} // namespace ImageFilterSpace

// Defines the per-frame and record entry points of a library whose one edit filter (index 0)
// is served by `Adapter`, a PluginAdapter: GetEditFilterInformation, GetFilterCaps (dependent
// frames accepted, nothing else), GetDefaultFilterOptions, GetPreferredFormat,
// OpenFilterStream, CloseFilterStream and Filter. The library adds GetPluginInfo and, as it
// needs, ModifyFilterOptions and SetFilterOptionText.
#define MRPSUPPORT_SINGLE_FILTER_EXPORTS(Adapter)                                                  \
    extern "C" {                                                                                   \
    MRPBOOL16 GetEditFilterInformation(MRPEDITFILTERINFO* info, int32_t index) {                   \
        return index == 0 && info != nullptr ? Adapter::Information(info) : 0;                     \
    }                                                                                              \
    MRPBOOL16 GetFilterCaps(int32_t capability, int32_t index) {                                   \
        return index == 0 && capability == MRP_CAP_ACCEPTS_DEPENDENT_FRAMES;                       \
    }                                                                                              \
    MRPBOOL16 GetDefaultFilterOptions(MRPFILTEROPTIONS* options, int32_t index) {                  \
        return index == 0 ? Adapter::Defaults(options) : 0;                                        \
    }                                                                                              \
    MRPBOOL16 GetPreferredFormat(void* format, int32_t index) {                                    \
        return index == 0 ? Adapter::PreferredFormat(format) : 0;                                  \
    }                                                                                              \
    MRPBOOL16 OpenFilterStream(MRPFILTEROPTIONS* options, void*, void*, int32_t index) {           \
        return index == 0 ? Adapter::OpenStream(options) : 0;                                      \
    }                                                                                              \
    MRPBOOL16 CloseFilterStream(MRPFILTEROPTIONS* options, int32_t index) {                        \
        return index == 0 ? Adapter::CloseStream(options) : 0;                                     \
    }                                                                                              \
    MRPBOOL16 Filter(MRPFILTEROPTIONS* options, void* data, int32_t index) {                       \
        return index == 0 ? Adapter::Filter(options, data) : 0;                                    \
    }                                                                                              \
    }
