/*
 * Creates the built-in filters, binds each to the dialogs and gives it to the registry, which
 * takes ownership. CreateFilterRegistry makes the registry and fills it through
 * RegisterBuiltInFilters, where the order of the calls is the order of registration.
 */
#include "HXBuiltInFilters.h"

#include "HXExtractExportFilter.h"
#include "HXExtractWaveExportFilter.h"
#include "HXImageImportFilter.h"
#include "HXWaveImportFilter.h"

namespace {

// Binds the prototype to the dialogs, so that every clone the registry hands out shows them.
template <typename Base, typename Filter>
bool Register(HXFilterRegistry& registry, HXFilterDialogs& dialogs,
              std::unique_ptr<Filter> filter) {
    // Dialogs are bound while the concrete type is still known, before the pointer is turned into
    // one to Base. An empty pointer skips this and is passed on for the registry to judge.
    if (filter) {
        filter->SetDialogs(dialogs);
    }
    return registry.RegisterBuiltIn(std::unique_ptr<Base>(std::move(filter)));
}

} // namespace

void RegisterBuiltInFilters(HXFilterRegistry& registry, HXFilterDialogs& dialogs) {
    Register<HXImportFilter>(registry, dialogs, std::make_unique<HXBitmapImageImportFilter>());
    Register<HXImportFilter>(registry, dialogs, std::make_unique<HXTargaImageImportFilter>());
    Register<HXImportFilter>(registry, dialogs, std::make_unique<HXPCXImageImportFilter>());
    Register<HXImportFilter>(registry, dialogs, std::make_unique<HXWaveImportFilter>());
    Register<HXExportFilter>(registry, dialogs, std::make_unique<HXBitmapExtractExportFilter>());
    Register<HXExportFilter>(registry, dialogs, std::make_unique<HXTargaExtractExportFilter>());
    Register<HXExportFilter>(registry, dialogs, std::make_unique<HXPCXExtractExportFilter>());
    Register<HXExportFilter>(registry, dialogs, std::make_unique<HXExtractWaveExportFilter>());
    for (HXEditFilterFactory make : BuiltInEditFilterFactories()) {
        // Asked before the factory runs, so no further edit filter is even constructed once
        // registration has stopped.
        if (registry.BuiltInRegistrationStopped()) {
            break;
        }
        Register<HXEditFilter>(registry, dialogs, make());
    }
}

std::unique_ptr<HXFilterRegistry> CreateFilterRegistry(HXFilterDialogs& dialogs) {
    auto registry = std::make_unique<HXFilterRegistry>();
    RegisterBuiltInFilters(*registry, dialogs);
    return registry;
}
