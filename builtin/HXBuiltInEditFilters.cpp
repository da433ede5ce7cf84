// The built-in edit filters in menu order: flip, mirror, resize, volume, fade in, fade out, the
// six imaging effects (sharpen, soften, reduce noise, add noise, negative, emboss), overlay,
// underlay and the conversion to 24 bits.
#include "HXBuiltInFilters.h"
#include "HXConvert824EditFilter.h"
#include "HXEffectFilters.h"
#include "HXFadeSoundFilter.h"
#include "HXFlipEditFilter.h"
#include "HXMirrorEditFilter.h"
#include "HXResizeEditFilter.h"
#include "HXTransparentFilter.h"
#include "HXVolumeSoundFilter.h"

namespace {

template <typename Filter> std::unique_ptr<HXEditFilter> Make() {
    return std::make_unique<Filter>();
}

constexpr HXEditFilterFactory kFactories[] = {
    Make<HXFlipEditFilter>,
    Make<HXMirrorEditFilter>,
    Make<HXResizeEditFilter>,
    Make<HXVolumeSoundFilter>,
    Make<HXFadeInSoundFilter>,
    Make<HXFadeOutSoundFilter>,
    Make<HXSharpenLeadEditFilter>,
    Make<HXSoftenLeadEditFilter>,
    Make<HXReduceNoiseLeadEditFilter>,
    Make<HXAddNoiseLeadEditFilter>,
    Make<HXNegativeLeadEditFilter>,
    Make<HXEmbossLeadEditFilter>,
    Make<HXOverlayEditFilter>,
    Make<HXUnderlayEditFilter>,
    Make<HXConvert824EditFilter>,
};

} // namespace

std::span<const HXEditFilterFactory> BuiltInEditFilterFactories() {
    return kFactories;
}
