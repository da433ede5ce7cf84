/*
 * Gives export filters their default answers about options, hands out the export record under the
 * object's lock, and builds the file names of a numbered still series.
 */
#include "HXExportFilter.h"

bool HXExportFilter::ModifyOptions(HXWindow) {
    return false;
}

bool HXExportFilter::HasOptions() {
    return false;
}

bool HXExportFilter::SetOptionText(std::string_view, std::string_view, std::string& error) {
    error = "this export filter has no options";
    return false;
}

bool HXExportFilter::GetOptionText(std::string& text) {
    text.clear();
    // A filter that has options but keeps this default reports false with empty text.
    return !HasOptions();
}

const MRPEXPORTINFO* HXExportFilter::GetExportInfo() const {
    HXExclusiveLock lock(*this);
    return IsValid() ? &m_exportInfo : nullptr;
}

std::string HXExportFilter::NumberedFileName(std::string_view path, int32_t index, int32_t count,
                                             std::string_view extension) {
    if (count <= 1) {
        return std::string(path);
    }
    std::string name(path.substr(0, path.size() >= 4 ? path.size() - 4 : 0));
    const std::size_t digits = std::to_string(count).size();
    const std::string number = std::to_string(index);
    if (number.size() < digits) {
        // Index 7 of 120 frames gets two zeros, so "shot.bmp" with extension "bmp" becomes
        // "shot007.bmp".
        name.append(digits - number.size(), '0');
    }
    name.append(number).append(".").append(extension);
    return name;
}
