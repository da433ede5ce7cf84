// One set of services per test: a user interface that records messages and answers from a
// queue, dialogs that show nothing, an in-memory clipboard and settings, and a registry (empty,
// or with the built-in filters bound to these dialogs).
#pragma once

#include <memory>

#include "HXBuiltInFilters.h"
#include "HXClipboard.h"
#include "HXFilterDialogs.h"
#include "HXFilterRegistry.h"
#include "HXMemorySettings.h"
#include "HXServices.h"
#include "HXUserInterface.h"

enum class HXTestRegistry { Empty, BuiltIn };

class HXTestServices {
public:
    explicit HXTestServices(HXTestRegistry kind = HXTestRegistry::Empty)
        : registry(kind == HXTestRegistry::BuiltIn ? CreateFilterRegistry(filterDialogs)
                                                   : std::make_unique<HXFilterRegistry>()) {}
    HXTestServices(const HXTestServices&) = delete;
    HXTestServices& operator=(const HXTestServices&) = delete;

    // Declared in the order they are built: the bundle refers to all of them.
    HXScriptedUserInterface ui;
    HXFilterDialogs filterDialogs;
    HXMemoryClipboard clipboard;
    HXMemorySettings settings;
    std::unique_ptr<HXFilterRegistry> registry;
    HXServices services{ui, filterDialogs, clipboard, settings, *registry};
};
