/*
 * Supplies the benchmarks with ready-made filters and synthetic 24-bit frames. MakeFilter picks a
 * filter class and fixed options by name and hides both behind FrameFilter, whose Apply passes the
 * two packed frames on as bitmap descriptions. The tile for texture and watermark goes through
 * lists reached by static accessors, so it is shared state and not part of one filter object.
 */
#include "bench_frames.h"

#include <random>

#include "BitmapSpace/PackedBitmap.h"
#include "ImageFilterSpace/BrightnessFilter.h"
#include "ImageFilterSpace/ContrastFilter.h"
#include "ImageFilterSpace/RgbFilter.h"
#include "ImageFilterSpace/TextureFilter.h"
#include "ImageFilterSpace/WatermarkFilter.h"

namespace mrpbench {
namespace {

using namespace ImageFilterSpace;

template <typename Filter, typename Options> class Applied : public FrameFilter {
public:
    // The filter is built from a reference to the member copy of the options, not to the argument,
    // which ends with the constructor.
    explicit Applied(Options options) : m_options(options), m_filter(Base()) {}
    void Apply(Packed& source, Packed& target) override {
        m_filter.PerformCopy(BitmapSpace::InfoOf(source), BitmapSpace::InfoOf(target));
    }

private:
    MRPFILTEROPTIONS& Base() { return reinterpret_cast<MRPFILTEROPTIONS&>(m_options); }
    // The options must stay declared before the filter: members are initialised in this order, and
    // the filter's constructor receives them.
    Options m_options;
    Filter m_filter;
};

} // namespace

std::unique_ptr<FrameFilter> MakeFilter(const std::string& name, const std::string& tile) {
    if (name == "brightness") {
        return std::make_unique<Applied<BrightnessFilter, LevelOptions>>(
            LevelOptions{sizeof(LevelOptions), nullptr, 40});
    }
    if (name == "contrast") {
        return std::make_unique<Applied<ContrastFilter, LevelOptions>>(
            LevelOptions{sizeof(LevelOptions), nullptr, 40});
    }
    if (name == "rgb") {
        return std::make_unique<Applied<RgbFilter, RgbOptions>>(
            RgbOptions{sizeof(RgbOptions), nullptr, 0.3F, -0.2F, 0.1F});
    }
    // Both lists are replaced whichever of the two is wanted, and for an unknown name too.
    for (BitmapList* list : {&TextureFilter::TexturesS(), &WatermarkFilter::WatermarksS()}) {
        list->IsFirstLoad() = GeneralSpace::False;
        list->Paths() = {tile};
    }
    const ListOptions options{sizeof(ListOptions), nullptr, 0, 0.5F};
    if (name == "texture") {
        return std::make_unique<Applied<TextureFilter, ListOptions>>(options);
    }
    if (name == "watermark") {
        return std::make_unique<Applied<WatermarkFilter, ListOptions>>(options);
    }
    return nullptr;
}

Packed MakeFrame(int width, int height) {
    Packed frame;
    BitmapSpace::CreatePacked(width, height, 24, frame);
    // The fixed seed gives the same grain on each call, so frames of equal size are identical.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grain(-6, 6);
    const auto rowWidth = BitmapSpace::RowWidth(width, 24);
    unsigned char* rows = frame.Data() + BitmapSpace::kInfoSize;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = rows + y * rowWidth + x * 3;
            const int base[3] = {x * 255 / width, y * 255 / height,
                                 (x + y) * 127 / (width + height)};
            for (int c = 0; c < 3; ++c) {
                // Without the clamp, a base of 0 with grain -6 would wrap to 250.
                pixel[c] = static_cast<unsigned char>(std::clamp(base[c] + grain(random), 0, 255));
            }
        }
    }
    return frame;
}

} // namespace mrpbench
