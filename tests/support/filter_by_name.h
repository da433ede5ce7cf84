// Edit filters of a registry found by their menu text as the user reads it, without the
// ampersands that mark the access keys ("Sharpen / Blur").
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "HXFilterRegistry.h"

// The registry's edit filter with this menu text; null when there is none.
inline HXEditFilter* FindEditFilterByName(const HXFilterRegistry& registry, std::string_view name) {
    for (const auto& filter : registry.EditFilters()) {
        std::string text;
        const auto& item = filter->GetEditFilterInfo().item;
        for (const char c : std::string_view(item, strnlen(item, sizeof(item)))) {
            if (c != '&') {
                text.push_back(c);
            }
        }
        if (text == name) {
            return filter.get();
        }
    }
    return nullptr;
}

// The command of the edit filter with this menu text; 0 when there is none.
inline uint32_t FilterCommandByName(const HXFilterRegistry& registry, std::string_view name) {
    HXEditFilter* filter = FindEditFilterByName(registry, name);
    return filter != nullptr ? filter->GetCommandId() : 0;
}

// A fresh copy of the edit filter with this menu text; null when there is none.
inline std::unique_ptr<HXEditFilter> EditFilterByName(const HXFilterRegistry& registry,
                                                      std::string_view name) {
    HXEditFilter* filter = FindEditFilterByName(registry, name);
    return filter != nullptr ? filter->Clone() : nullptr;
}
