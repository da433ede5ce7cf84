#include "HXBuiltInFilters.h"

#include "HXExtractExportFilter.h"
#include "HXExtractWaveExportFilter.h"
#include "HXImageImportFilter.h"
#include "HXWaveImportFilter.h"

void RegisterBuiltInFilters(HXFilterRegistry& registry) {
    registry.RegisterBuiltIn(std::unique_ptr<HXImportFilter>(new HXBitmapImageImportFilter));
    registry.RegisterBuiltIn(std::unique_ptr<HXImportFilter>(new HXTargaImageImportFilter));
    registry.RegisterBuiltIn(std::unique_ptr<HXImportFilter>(new HXPCXImageImportFilter));
    registry.RegisterBuiltIn(std::unique_ptr<HXImportFilter>(new HXWaveImportFilter));
    registry.RegisterBuiltIn(std::unique_ptr<HXExportFilter>(new HXBitmapExtractExportFilter));
    registry.RegisterBuiltIn(std::unique_ptr<HXExportFilter>(new HXTargaExtractExportFilter));
    registry.RegisterBuiltIn(std::unique_ptr<HXExportFilter>(new HXPCXExtractExportFilter));
    registry.RegisterBuiltIn(std::unique_ptr<HXExportFilter>(new HXExtractWaveExportFilter));
    for (HXEditFilterFactory make : BuiltInEditFilterFactories()) {
        if (registry.BuiltInRegistrationStopped()) {
            break;
        }
        registry.RegisterBuiltIn(make());
    }
}

std::unique_ptr<HXFilterRegistry> CreateFilterRegistry() {
    auto registry = std::make_unique<HXFilterRegistry>();
    RegisterBuiltInFilters(*registry);
    return registry;
}
