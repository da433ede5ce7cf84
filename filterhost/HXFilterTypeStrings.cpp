// The file types of the open and save dialogs, built from the registered filters.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>

#include "HXFilterExtension.h"
#include "HXFilterRegistry.h"

namespace {

using TypePair = std::pair<std::string, std::string>; // description, pattern
using TypeList = std::vector<TypePair>;

// The extension list of the first entry holds at most this many bytes, as a fixed buffer did.
constexpr std::size_t kSupportedListCapacity = 1024;

// A name "Wave Audio" with extension "wav" and no patterns of its own gives "Wave Audio (*.wav)"
// and "*.wav".
TypePair FilterPair(const MRPIMPORTINFO& info) {
    const std::string_view name = RecordText(info.name);
    const std::string_view extension = RecordText(info.extension);
    // A name that ends with its own patterns is shown as it is.
    std::string named = FilterNamePatterns(name, extension);
    if (!named.empty()) {
        return {std::string(name), std::move(named)};
    }
    std::string description(name);
    description.append(" (*.").append(extension).append(")");
    std::string pattern("*.");
    pattern.append(extension);
    return {std::move(description), std::move(pattern)};
}

// The pair "A (*.a)" and "*.a" takes 7 + 1 + 3 + 1 bytes, and the final NUL makes 13. The string
// holds embedded NULs, so its length must come from size(). An empty list is a single NUL.
std::string Joined(const TypeList& pairs) {
    std::string list;
    for (const auto& [description, pattern] : pairs) {
        list.append(description).push_back('\0');
        list.append(pattern).push_back('\0');
    }
    list.push_back('\0');
    return list;
}

bool WriteInto(const TypeList& pairs, std::span<char> buffer) {
    if (buffer.empty()) {
        return false;
    }
    std::size_t used = 0;
    bool any = false;
    for (const auto& [description, pattern] : pairs) {
        const std::size_t length = description.size() + 1 + pattern.size() + 1;
        // Room must stay for the final NUL.
        if (used + length + 1 > buffer.size()) {
            break;
        }
        std::memcpy(buffer.data() + used, description.c_str(), description.size() + 1);
        used += description.size() + 1;
        std::memcpy(buffer.data() + used, pattern.c_str(), pattern.size() + 1);
        used += pattern.size() + 1;
        any = true;
    }
    // Still within the buffer: each accepted pair left one byte over, and with none accepted used
    // is 0 in a buffer that is not empty.
    buffer[used] = '\0';
    return any;
}

// Keeps list order and the same mask test as CreateExportFilter, so an entry's place, counted from
// 0, is the n to pass there.
template <class Filters> TypeList ExportPairs(const Filters& filters, uint32_t mask) {
    TypeList pairs;
    for (const auto& filter : filters) {
        const MRPEXPORTINFO* info = filter->GetExportInfo();
        if (info != nullptr && (info->streamTypes & mask) != 0) {
            pairs.push_back(FilterPair(*info));
        }
    }
    return pairs;
}

// With three listed filters the entries are all supported formats at 0, the filters at 1 to 3 and
// all files at 4, which are the choice values CreateImportFilter expects.
template <class Filters> TypeList ImportPairs(const Filters& filters, uint32_t mask) {
    TypeList pairs;
    std::string supported;
    for (const auto& filter : filters) {
        const MRPIMPORTINFO* info = filter->GetImportInfo();
        if (info == nullptr || (info->streamTypes & mask) == 0) {
            continue;
        }
        pairs.push_back(FilterPair(*info));
        std::string entry = pairs.back().second;
        std::replace(entry.begin(), entry.end(), ';', ',');
        entry.push_back(',');
        // An entry that does not fit is left out whole, but a later, shorter one may still go in:
        // at 1018 bytes "*.avi," is refused and "*.ts," is accepted. The filter left out keeps its
        // own pair.
        if (supported.size() + entry.size() < kSupportedListCapacity) {
            supported += entry;
        }
    }
    pairs.emplace_back("All Files (*.*)", "*.*");
    if (!supported.empty()) {
        // Drops the comma after the last entry. Lower-casing comes before the pattern is copied,
        // so it affects both texts of this entry but not the filters' own pairs.
        supported.pop_back();
        std::transform(supported.begin(), supported.end(), supported.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        std::string pattern = supported;
        std::replace(pattern.begin(), pattern.end(), ',', ';');
        pairs.insert(pairs.begin(),
                     TypePair{"All Supported Formats (" + supported + ")", std::move(pattern)});
    }
    return pairs;
}

} // namespace

std::string HXFilterRegistry::BuildImportFilterString(uint32_t mask) const {
    return Joined(ImportPairs(m_import, mask));
}

std::string HXFilterRegistry::BuildExportFilterString(uint32_t mask) const {
    return Joined(ExportPairs(m_export, mask));
}

bool HXFilterRegistry::BuildImportFilterString(std::span<char> buffer, uint32_t mask) const {
    return WriteInto(ImportPairs(m_import, mask), buffer);
}

bool HXFilterRegistry::BuildExportFilterString(std::span<char> buffer, uint32_t mask) const {
    return WriteInto(ExportPairs(m_export, mask), buffer);
}
