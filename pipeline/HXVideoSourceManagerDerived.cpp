// Frame-rate conversion of the whole movie as an operation of its own.
#include "HXVideoSourceManager.h"

bool HXVideoSourceManager::ConvertFrameRate(uint32_t newDuration, bool dropDuplicate,
                                            std::string_view description) {
    if (!PrepareForChange() || GetCurrentSource() == nullptr || newDuration == 0 ||
        newDuration == MRP_NO_FRAME_RATE) {
        return false;
    }
    int index = m_current;
    if (!MakeFrameRateConversion(index, newDuration, dropDuplicate)) {
        return false;
    }
    NextId();
    return AddActiveEntry(index, description, false, 0, -1, kMaskVideo);
}
