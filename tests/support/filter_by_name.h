// Edit filters of a registry found by their menu text as the user reads it, without the
// ampersands that mark the access keys ("Sharpen / Blur").
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "HXFilterRegistry.h"

// The command of the edit filter with this menu text; 0 when there is none.
inline uint32_t FilterCommandByName(const HXFilterRegistry& registry, std::string_view name) {
    for (const auto& filter : registry.EditFilters()) {
        std::string text;
        const auto& item = filter->GetEditFilterInfo().item;
        for (const char c : std::string_view(item, strnlen(item, sizeof(item)))) {
            if (c != '&') {
                text.push_back(c);
            }
        }
        if (text == name) {
            return filter->GetCommandId();
        }
    }
    return 0;
}

// A fresh copy of the edit filter with this menu text; null when there is none.
inline std::unique_ptr<HXEditFilter> EditFilterByName(const HXFilterRegistry& registry,
                                                      std::string_view name) {
    const uint32_t command = FilterCommandByName(registry, name);
    for (const auto& filter : registry.EditFilters()) {
        if (command != 0 && filter->GetCommandId() == command) {
            return filter->Clone();
        }
    }
    return nullptr;
}
