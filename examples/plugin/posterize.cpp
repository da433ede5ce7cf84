// Posterize: keeps the highest `bits` bits of every colour channel (1 to 8, default 4).
// A small edit-filter plug-in on mrpsupport: the filter is a TableFilter (three lookup
// tables), PluginAdapter turns it into the entry points, and SetFilterOptionText gives the
// command-line tool the named option "bits".
#include <cstring>
#include <string>

#include "GeneralSpace/OptionText.h"
#include "ImageFilterSpace/PluginAdapter.h"
#include "ImageFilterSpace/TableFilter.h"
#include "mrpplugin.h"

namespace {

// The options block: size, the owner field mrpsupport's filters keep, and the setting.
struct PosterizeOptions {
    uint32_t size;
    const void* owner;
    int32_t bits;
};

class PosterizeFilter : public ImageFilterSpace::TableFilter {
public:
    PosterizeFilter() { SetBits(4); }
    explicit PosterizeFilter(MRPFILTEROPTIONS& options) { *this = options; }
    PosterizeFilter& operator=(MRPFILTEROPTIONS& options) {
        auto& block = reinterpret_cast<PosterizeOptions&>(options);
        block.owner = this;
        SetBits(block.bits);
        return *this;
    }

    static void GetSizeAndSome(MRPEDITFILTERINFO& info) {
        FillEditFilterInfo(info, "&Posterize", "Keeps the highest bits of every colour.",
                           sizeof(PosterizeOptions));
    }
    void GetState(MRPFILTEROPTIONS& options) override {
        RecordOwner(options);
        reinterpret_cast<PosterizeOptions&>(options).bits = m_bits;
    }
    // This example has no dialog.
    GeneralSpace::Bool AlterState() override { return GeneralSpace::False; }

private:
    void SetBits(int32_t bits) {
        m_bits = bits < 1 ? 1 : bits > 8 ? 8 : bits;
        const auto mask = static_cast<unsigned char>(0xFF << (8 - m_bits));
        for (int i = 0; i < 256; ++i) {
            m_tables.red[i] = m_tables.green[i] = m_tables.blue[i] =
                static_cast<unsigned char>(i & mask);
        }
    }

    int32_t m_bits = 4;
};

using Adapter = ImageFilterSpace::PluginAdapter<PosterizeFilter, PosterizeOptions>;

} // namespace

extern "C" {

MRPBOOL16 GetPluginInfo(MRPPLUGININFO* info) {
    if (info == nullptr || info->size != sizeof(MRPPLUGININFO)) {
        return 0;
    }
    info->version = MRP_PLUGIN_VERSION;
    std::strcpy(info->name, "Posterize example");
    std::strcpy(info->text1, "An example plug-in built with the Mirastel plug-in SDK");
    info->editFilters = 1;
    return 1;
}

MRPBOOL16 SetFilterOptionText(MRPFILTEROPTIONS* options, const char* key, const char* value,
                              char* error, int32_t errorSize, int32_t index) {
    return ImageFilterSpace::Guarded([&] {
        if (index != 0 || options == nullptr || options->size != sizeof(PosterizeOptions) ||
            key == nullptr || value == nullptr || std::string(key) != "bits") {
            GeneralSpace::WriteOptionError(error, errorSize, "the option is bits");
            return false;
        }
        auto& block = reinterpret_cast<PosterizeOptions&>(*options);
        if (!GeneralSpace::ParseWholeNumber(value, 1, 8, block.bits)) {
            GeneralSpace::WriteOptionError(error, errorSize, "bits must be from 1 to 8");
            return false;
        }
        return true;
    });
}

} // extern "C"

// The record and per-frame entry points, from mrpsupport.
MRPSUPPORT_SINGLE_FILTER_EXPORTS(Adapter)
