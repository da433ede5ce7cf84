/*
 * Fills the three prototype lists and searches them front to back, so the order of registration
 * decides which filter wins when several fit. The Create methods choose a prototype by path, list
 * position, extension, command id or capability, then pass its clone through ValidOrNull, so a
 * caller gets a valid filter or null. Where a position is counted under a stream mask, filters
 * sharing no stream type with the mask are skipped, and the number means something only together
 * with that mask.
 */
#include "HXFilterRegistry.h"

#include "HXFilterExtension.h"

namespace {

// A clone that is not valid is of no use to anyone: it is destroyed here.
template <class Filter> std::unique_ptr<Filter> ValidOrNull(std::unique_ptr<Filter> clone) {
    if (!clone || !clone->IsValid()) {
        return nullptr;
    }
    return clone;
}

// The caller's stopped flag is the same member for all three RegisterBuiltIn overloads, so one
// null or invalid import filter also shuts out the export and edit filters registered after it.
template <class Filter>
bool Register(std::vector<std::unique_ptr<Filter>>& list, std::unique_ptr<Filter> filter,
              bool& stopped) {
    if (stopped) {
        return false;
    }
    if (!filter || !filter->IsValid()) {
        stopped = true;
        return false;
    }
    list.push_back(std::move(filter));
    return true;
}

// Unlike Register, a refusal here leaves no trace: the next filter is judged on its own.
template <class Filter>
bool Append(std::vector<std::unique_ptr<Filter>>& list, std::unique_ptr<Filter> filter) {
    if (!filter || !filter->IsValid()) {
        return false;
    }
    list.push_back(std::move(filter));
    return true;
}

// A null record shares nothing, and neither does a mask of 0. Callers read info->extension
// straight after a true result, so the null test has to stay in here.
bool SharesStreamType(const MRPIMPORTINFO* info, uint32_t mask) {
    return info != nullptr && (info->streamTypes & mask) != 0;
}

} // namespace

HXFilterRegistry::HXFilterRegistry() = default;

HXFilterRegistry::~HXFilterRegistry() {
    // The explicit clears give the same order as the reverse destruction of the members, and keep
    // it should the declarations ever be rearranged.
    m_edit.clear();
    m_export.clear();
    m_import.clear();
    m_libraries.clear();
}

bool HXFilterRegistry::RegisterBuiltIn(std::unique_ptr<HXImportFilter> filter) {
    return Register(m_import, std::move(filter), m_builtInStopped);
}

bool HXFilterRegistry::RegisterBuiltIn(std::unique_ptr<HXExportFilter> filter) {
    return Register(m_export, std::move(filter), m_builtInStopped);
}

bool HXFilterRegistry::RegisterBuiltIn(std::unique_ptr<HXEditFilter> filter) {
    return Register(m_edit, std::move(filter), m_builtInStopped);
}

bool HXFilterRegistry::AddImportFilter(std::unique_ptr<HXImportFilter> filter) {
    return Append(m_import, std::move(filter));
}

bool HXFilterRegistry::AddExportFilter(std::unique_ptr<HXExportFilter> filter) {
    return Append(m_export, std::move(filter));
}

bool HXFilterRegistry::AddEditFilter(std::unique_ptr<HXEditFilter> filter) {
    return Append(m_edit, std::move(filter));
}

void HXFilterRegistry::AddLibrary(std::shared_ptr<HXFilterDLL> library) {
    if (library) {
        m_libraries.push_back(std::move(library));
    }
}

std::unique_ptr<HXImportFilter> HXFilterRegistry::CreateImportFilter(std::string_view path,
                                                                     int choice, uint32_t mask) {
    // The listed types are counted first because "all files" is the number just after them. With
    // five import filters of which three share the mask, choice 4 becomes 0, while choice 5
    // matches nothing and gives null.
    int listed = 0;
    for (const auto& filter : m_import) {
        if (SharesStreamType(filter->GetImportInfo(), mask)) {
            ++listed;
        }
    }
    if (choice == listed + 1) {
        choice = 0;
    }
    HXImportFilter* taken = nullptr;
    if (choice == 0) {
        // The mask plays no part here: every import filter is asked in turn, and the first that
        // accepts the path is taken, even one that was not listed.
        for (const auto& filter : m_import) {
            if (filter->CanOpenFile(path)) {
                taken = filter.get();
                break;
            }
        }
    } else if (choice > 0) {
        const std::string extension = FilterPathExtension(path);
        int n = 0;
        for (const auto& filter : m_import) {
            const MRPIMPORTINFO* info = filter->GetImportInfo();
            if (!SharesStreamType(info, mask)) {
                continue;
            }
            // n counts only the listed filters, from 1. The search ends at the chosen one whether
            // or not its extension fits, so a mismatch gives null instead of falling back to
            // another filter.
            if (++n == choice) {
                if (FilterExtensionMatches(RecordText(info->extension), extension)) {
                    taken = filter.get();
                }
                break;
            }
        }
    }
    if (taken == nullptr) {
        return nullptr;
    }
    return ValidOrNull(taken->Clone(path));
}

std::unique_ptr<HXExportFilter> HXFilterRegistry::CreateExportFilterForFile(std::string_view path,
                                                                            int choice) {
    const std::string extension = FilterPathExtension(path);
    // Export filters are matched by extension alone, since the file to be written need not exist
    // yet. A filter without a record never fits.
    auto fits = [&](const HXExportFilter& filter) {
        const MRPEXPORTINFO* info = filter.GetExportInfo();
        return info != nullptr && FilterExtensionMatches(RecordText(info->extension), extension);
    };
    HXExportFilter* taken = nullptr;
    if (choice == 0) {
        for (const auto& filter : m_export) {
            if (fits(*filter)) {
                taken = filter.get();
                break;
            }
        }
    } else if (choice > 0 && static_cast<std::size_t>(choice) <= m_export.size()) {
        // The choice counts the whole export list from 1, with no mask: choice 2 takes
        // m_export[1]. An extension that does not fit gives null, not the next filter that would.
        HXExportFilter& filter = *m_export[static_cast<std::size_t>(choice) - 1];
        if (fits(filter)) {
            taken = &filter;
        }
    }
    if (taken == nullptr) {
        return nullptr;
    }
    return ValidOrNull(taken->Clone(path));
}

std::unique_ptr<HXExportFilter> HXFilterRegistry::CreateExportFilter(int n, uint32_t mask) {
    if (n < 0) {
        return nullptr;
    }
    int position = 0;
    for (const auto& filter : m_export) {
        if (!SharesStreamType(filter->GetExportInfo(), mask)) {
            continue;
        }
        // Only filters that share the mask advance the position. If the first and third filters
        // share it and the second does not, n = 1 gives the third. An invalid clone ends the
        // search with null.
        if (position++ == n) {
            return ValidOrNull(filter->Clone({}));
        }
    }
    return nullptr;
}

std::unique_ptr<HXExportFilter> HXFilterRegistry::CreateDefaultExportFilter() {
    for (const auto& filter : m_export) {
        const MRPEXPORTINFO* info = filter->GetExportInfo();
        if (info != nullptr && FilterExtensionMatches(RecordText(info->extension), "AVI")) {
            return ValidOrNull(filter->Clone({}));
        }
    }
    return nullptr;
}

// Counts the same way as CreateExportFilter, so the result can be passed there as n as long as the
// mask is the same and the list has not changed.
int HXFilterRegistry::FindExportFilterIndex(std::string_view extension, uint32_t mask) const {
    int position = 0;
    for (const auto& filter : m_export) {
        const MRPEXPORTINFO* info = filter->GetExportInfo();
        if (!SharesStreamType(info, mask)) {
            continue;
        }
        if (FilterExtensionMatches(RecordText(info->extension), extension)) {
            return position;
        }
        ++position;
    }
    return -1;
}

HXEditFilter* HXFilterRegistry::FindEditFilter(uint32_t commandId) const {
    // 0 is the id of every filter without a menu item; it names none of them.
    if (commandId == 0) {
        return nullptr;
    }
    // If two filters carry the same command id, the one added first is found and the other cannot
    // be reached by command.
    for (const auto& filter : m_edit) {
        if (filter->GetCommandId() == commandId) {
            return filter.get();
        }
    }
    return nullptr;
}

std::unique_ptr<HXEditFilter> HXFilterRegistry::CreateEditFilter(uint32_t commandId) {
    HXEditFilter* prototype = FindEditFilter(commandId);
    return prototype != nullptr ? ValidOrNull(prototype->Clone()) : nullptr;
}

// The position runs over the whole import list, without a mask, so it is not the number of a
// dialog entry when some filters were left out of the list.
const MRPIMPORTINFO* HXFilterRegistry::GetImportInfo(int position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= m_import.size()) {
        return nullptr;
    }
    return m_import[static_cast<std::size_t>(position)]->GetImportInfo();
}

// The first filter in list order that reports the capability is used; if its clone turns out
// invalid, no later filter is tried.
std::unique_ptr<HXEditFilter> HXFilterRegistry::CreateEditFilterWithCapability(int32_t code) {
    for (const auto& filter : m_edit) {
        if (filter->HasCapability(code)) {
            return ValidOrNull(filter->Clone());
        }
    }
    return nullptr;
}

std::unique_ptr<HXEditFilter> HXFilterRegistry::CreateResizeFilter() {
    return CreateEditFilterWithCapability(MRP_CAP_RESIZES);
}

std::unique_ptr<HXEditFilter> HXFilterRegistry::CreateTo8BitFilter() {
    return CreateEditFilterWithCapability(MRP_CAP_TO_8_BIT);
}

std::unique_ptr<HXEditFilter> HXFilterRegistry::CreateTo24BitFilter() {
    return CreateEditFilterWithCapability(MRP_CAP_TO_24_BIT);
}

// Works on the prototypes themselves; clones already handed out are not visited. Results and error
// texts are dropped, because a key meant for one filter is normally refused by the others.
void HXFilterRegistry::SetImportOptionText(std::string_view key, std::string_view value) {
    std::string ignored;
    for (const std::unique_ptr<HXImportFilter>& filter : m_import) {
        filter->SetOptionText(key, value, ignored);
    }
}
