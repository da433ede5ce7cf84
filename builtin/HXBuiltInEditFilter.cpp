#include "HXBuiltInEditFilter.h"

#include <algorithm>
#include <cstring>

namespace {

template <std::size_t N> void CopyText(char (&target)[N], std::string_view text) {
    const std::size_t length = std::min(text.size(), N - 1);
    std::memcpy(target, text.data(), length);
    target[length] = '\0';
}

} // namespace

void FillEditFilterInfo(MRPEDITFILTERINFO& info, uint32_t kind, std::string_view menu,
                        std::string_view item, std::string_view description, uint32_t optionsSize) {
    info = MRPEDITFILTERINFO{};
    info.size = sizeof(MRPEDITFILTERINFO);
    info.streamKind = kind;
    CopyText(info.menu, menu);
    CopyText(info.item, item);
    CopyText(info.description, description);
    info.optionsSize = optionsSize;
}

bool CopyFilterFormat(const void* input, void* output, std::size_t capacity) {
    if (input == nullptr || output == nullptr) {
        return false;
    }
    uint32_t size = 0;
    std::memcpy(&size, input, sizeof(size));
    if (size < sizeof(uint32_t) || size > capacity) {
        return false;
    }
    std::memmove(output, input, size);
    return true;
}

bool HXFilterFrames::Usable() const {
    const auto fine = [](const HXPackedBitmap& frame) {
        return frame.GetHeader() != nullptr && frame.GetHeader()->biCompression == MRP_BI_RGB &&
               (frame.BitCount() == 8 || frame.BitCount() == 24 || frame.BitCount() == 32) &&
               frame.Width() > 0;
    };
    return fine(source) && fine(destination);
}

const MRPFILTERDATA* VideoFilterData(const void* data) {
    const auto* record = static_cast<const MRPFILTERDATA*>(data);
    if (record == nullptr || record->kind != MRP_FILTER_VIDEO || record->source == nullptr ||
        record->destination == nullptr) {
        return nullptr;
    }
    return record;
}

uint32_t FrameColourCount(const HXPackedBitmap& frame) {
    if (frame.BitCount() != 8) {
        return 0;
    }
    const uint32_t used = frame.GetHeader()->biClrUsed;
    return used == 0 || used > 256 ? 256 : used;
}

void CopyColourTable(const HXPackedBitmap& source, HXPackedBitmap& destination) {
    const uint32_t count = std::min(FrameColourCount(source), destination.GetColourCount());
    if (count > 0 && source.GetColours() != nullptr && destination.GetColours() != nullptr) {
        std::memcpy(destination.GetColours(), source.GetColours(), count * sizeof(MRPRGBQUAD));
    }
}
