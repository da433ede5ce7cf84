/*
 * Blends video frames with a tiled bitmap chosen from the list that the filter's class shares. The
 * choice and strength arrive from an options block through Copy or from the dialog through
 * AlterState, and GetState writes them back. The per-frame methods check their bitmaps and pass
 * them to Blend, which gets the tiled bitmap from the cache and leaves the pixel arithmetic to the
 * subclass's BlendRow.
 */
#include "ImageFilterSpace/BitmapListFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ExceptionSpace/Exceptions.h"
#include "GeneralSpace/Dialogs.h"

namespace ImageFilterSpace {

using BitmapSpace::PackedRaster24;

// The tiled cache is not copied: the new object starts with its own empty one and fills it at its
// first blend.
BitmapListFilter::BitmapListFilter(const BitmapListFilter& other)
    : ImageFilter(other), m_current(other.m_current), m_level(other.m_level) {}

BitmapListFilter& BitmapListFilter::operator=(const BitmapListFilter& other) {
    m_current = other.m_current;
    m_level = other.m_level;
    return *this;
}

void BitmapListFilter::Copy(MRPFILTEROPTIONS& options) {
    ListOptions& block = OptionsAs<ListOptions>(options);
    block.owner = this;
    List().LoadOnce();
    m_current = block.current;
    // NaN is tested first because std::clamp would let it through, its comparisons all being
    // false. So 1.7 becomes 1.0, and NaN the default 0.5.
    m_level = std::isnan(block.level) ? 0.5F : std::clamp(block.level, 0.0F, 1.0F);
}

void BitmapListFilter::GetState(MRPFILTEROPTIONS& options) {
    RecordOwner(options);
    ListOptions& block = OptionsAs<ListOptions>(options);
    block.size = sizeof(ListOptions);
    block.current = m_current;
    block.level = m_level;
}

void BitmapListFilter::GetPreferredFormat(MRPIMAGEDATAFORMAT& format) {
    if (format.size != kImageDataFormatSize) {
        ExceptionSpace::Throw<ExceptionSpace::Exception>();
    }
    format.header.biBitCount = 24;
    format.header.biCompression = MRP_BI_RGB;
}

// The list must not be empty, since entry 0 is the fallback; callers test that before they reach
// Blend. With three entries, a stored index of 7 or -1 gives entry 0, and m_current itself keeps
// its value.
const std::string& BitmapListFilter::ChosenPath() const {
    const std::vector<std::string>& paths = List().Paths();
    const bool inList = m_current >= 0 && static_cast<std::size_t>(m_current) < paths.size();
    return paths[inList ? static_cast<std::size_t>(m_current) : 0];
}

void BitmapListFilter::PerformModify(BitmapInfo& bitmap) {
    CheckBitmaps(CanModify(), bitmap);
    if (!List().Paths().empty()) {
        // Source and target are the same memory here, so a BlendRow must give correct results when
        // out equals in.
        Blend(bitmap, bitmap);
    }
}

void BitmapListFilter::PerformCopy(BitmapInfo& source, BitmapInfo& target) {
    CheckBitmaps(CanCopy(), source, &target);
    PackedRaster24 from;
    from.Initialize(source);
    PackedRaster24 to;
    to.Initialize(target);
    // The target may be larger than the source but not smaller, because the row loops are bounded
    // by the source's clip size alone.
    if (to.Width() < from.Width() || to.Height() < from.Height()) {
        ExceptionSpace::Throw<ExceptionSpace::Parameter>("Incompatible bitmap");
    }
    if (!List().Paths().empty()) {
        Blend(source, target);
        return;
    }
    // Nothing to lay over: the target gets the frame as it is, not whatever it held before.
    for (int32_t row = 0; row < from.ClipHeight(); ++row) {
        std::memcpy(to.LineStart(), from.LineStart(),
                    static_cast<std::size_t>(from.ClipWidth()) * 3);
        from.NewLine();
        to.NewLine();
    }
}

void BitmapListFilter::Blend(BitmapInfo& source, BitmapInfo& target) {
    PackedRaster24 from;
    from.Initialize(source);
    PackedRaster24 to;
    to.Initialize(target);
    m_cache.Request(from.Width(), from.Height(), ChosenPath());
    Packed& tiled = m_cache.GetPackedBitmap();
    // This must come before the walker is set up on the tiled bitmap, which has no pixels to walk
    // when the count is zero.
    if (tiled.Count() == 0) {
        ExceptionSpace::Throw<ExceptionSpace::Parameter>("The chosen bitmap could not be read");
    }
    PackedRaster24 over;
    over.Initialize(BitmapSpace::InfoOf(tiled));
    PrepareBlend();
    for (int32_t row = 0; row < from.ClipHeight(); ++row) {
        BlendRow(from.LineStart(), over.LineStart(), to.LineStart(), from.ClipWidth());
        from.NewLine();
        to.NewLine();
        over.NewLine();
    }
}

GeneralSpace::Bool BitmapListFilter::AlterState() {
    GeneralSpace::Dialogs* dialogs = GeneralSpace::CurrentDialogs();
    if (dialogs == nullptr) {
        return GeneralSpace::False;
    }
    GeneralSpace::ListDialogState state;
    state.kind = DialogKind();
    state.paths = List().Paths();
    state.current = m_current;
    state.level = m_level;
    // The dialog edits a copy of the settings, so cancelling leaves both this object and the
    // shared list untouched.
    if (!dialogs->EditList(state)) {
        return GeneralSpace::False;
    }
    m_level = std::clamp(state.level, 0.0F, 1.0F);
    // This replaces the list for every filter object of the class, so an index held by another
    // object may now mean a different entry.
    List().Paths() = std::move(state.paths);
    m_current = state.current;
    List().Save(List().SavePath());
    return GeneralSpace::True;
}

} // namespace ImageFilterSpace
