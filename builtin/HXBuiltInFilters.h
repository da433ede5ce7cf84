// The filters built into the program, registered in the order of the menus and file types.
#pragma once

#include <memory>
#include <span>

#include "HXEditFilter.h"
#include "HXFilterRegistry.h"

using HXEditFilterFactory = std::unique_ptr<HXEditFilter> (*)();

// The built-in edit filters in menu order (HXBuiltInEditFilters.cpp lists them).
std::span<const HXEditFilterFactory> BuiltInEditFilterFactories();

// Import: bitmap, Targa, PCX, wave; export: the same three image types, then wave; then the
// edit filters. The first filter that is not valid ends the registration. Every filter shows
// `dialogs`, which must outlive the registry.
void RegisterBuiltInFilters(HXFilterRegistry& registry, HXFilterDialogs& dialogs);
// A registry holding the built-in filters; plug-ins are loaded into it later.
std::unique_ptr<HXFilterRegistry> CreateFilterRegistry(HXFilterDialogs& dialogs);
