/*
 * Runs video and sound buffers through chains of filters, one chain for each kind, with a
 * conversion ahead of a filter whose preferred format differs from what reaches it. AddFilter
 * fills a chain, GetOutputFormat settles the formats link by link, Open opens the conversions and
 * filters, and Process or ProcessConcurrently carries buffers through until Close. HXFilterFormat
 * turns stream descriptions into the blocks that filters read and edit, and back again. Open
 * negotiates by itself when it has to, but the two processing calls refuse a chain that is not
 * both negotiated and open.
 */
#include "HXFilterProcess.h"

#include <algorithm>
#include <cstring>

#include "HXPackedBitmap.h"
#include "HXSoundBuffer.h"

namespace {

constexpr std::size_t kImageFormatSize = sizeof(MRPIMAGEDATAFORMAT);
// The bytes of a sound block up to the end of the wave header; the format's extra bytes follow
// directly after.
constexpr std::size_t kSoundFormatFixed =
    offsetof(MRPSOUNDDATAFORMAT, format) + sizeof(MRPWAVEFORMATEX);

} // namespace

int FilterKindOfStream(const MRPSTREAMINFO* info) {
    if (info == nullptr) {
        return -1;
    }
    if (info->kind == MRP_STREAM_VIDEO) {
        return MRP_FILTER_VIDEO;
    }
    if (info->kind == MRP_STREAM_SOUND) {
        return MRP_FILTER_SOUND;
    }
    return -1;
}

// Builds the block a filter is handed from a stream description. A description with neither an
// image header nor a sound format leaves the block empty, and ToStreamInfo then gives null.
HXFilterFormat::HXFilterFormat(const MRPSTREAMINFO* info, int32_t filterIndex) {
    if (const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info)) {
        m_kind = MRP_STREAM_VIDEO;
        m_block.assign(kImageFormatSize, 0);
        auto* format = reinterpret_cast<MRPIMAGEDATAFORMAT*>(m_block.data());
        format->size = kImageFormatSize;
        format->streamKind = MRP_FILTER_VIDEO;
        format->filterIndex = static_cast<uint32_t>(filterIndex);
        std::memcpy(&format->header, header, sizeof(*header));
        // The size word covers the whole colour table however few colours are copied; the entries
        // after them stay zero from the assign above.
        const uint32_t colours = std::min<uint32_t>(StreamInfoColourCount(info), 256);
        if (colours > 0) {
            std::memcpy(format->colours, StreamInfoColours(info), colours * sizeof(MRPRGBQUAD));
        }
        return;
    }
    const MRPWAVEFORMATEX* wave = StreamInfoSoundFormat(info);
    if (wave == nullptr) {
        return;
    }
    // Extra bytes that the description does not really hold are not copied.
    const std::size_t available =
        MRPStreamInfoLength(info) - MRP_STREAMINFO_FORMAT_OFFSET - sizeof(MRPWAVEFORMATEX);
    // With a cbSize of 22 but only 10 bytes present, 10 are copied and cbSize is rewritten as 10,
    // so the block never claims more than it holds.
    const std::size_t extra = std::min<std::size_t>(wave->cbSize, available);
    const std::size_t size = kSoundFormatFixed + extra;
    m_kind = MRP_STREAM_SOUND;
    // The allocation is at least as large as an image block, while the size word gives the length
    // really used. A filter may therefore raise the size word up to the allocation and still pass
    // the check in ToStreamInfo.
    m_block.assign(std::max(size, kImageFormatSize), 0);
    auto* format = reinterpret_cast<MRPSOUNDDATAFORMAT*>(m_block.data());
    format->size = static_cast<uint32_t>(size);
    format->streamKind = MRP_FILTER_SOUND;
    format->filterIndex = static_cast<uint32_t>(filterIndex);
    format->samplesPerFrame = StreamInfoSamplesPerFrame(info);
    std::memcpy(&format->format, wave, sizeof(MRPWAVEFORMATEX) + extra);
    format->format.cbSize = static_cast<uint16_t>(extra);
}

// Reads the block back after a filter may have edited it, so the size word is checked against the
// allocation before anything relies on it. The kind comes from m_kind, not from the block, so a
// filter cannot turn video into sound.
HXStreamInfoPtr HXFilterFormat::ToStreamInfo() const {
    if (m_block.size() < sizeof(uint32_t)) {
        return nullptr;
    }
    uint32_t size = 0;
    std::memcpy(&size, m_block.data(), sizeof(size));
    if (m_kind == MRP_STREAM_VIDEO) {
        if (size < offsetof(MRPIMAGEDATAFORMAT, colours) || size > m_block.size()) {
            return nullptr;
        }
        const auto* format = reinterpret_cast<const MRPIMAGEDATAFORMAT*>(m_block.data());
        const uint32_t room = static_cast<uint32_t>((size - offsetof(MRPIMAGEDATAFORMAT, colours)) /
                                                    sizeof(MRPRGBQUAD));
        uint32_t colours = 0;
        // At 8 bits or fewer, a biClrUsed of 0 means the full 256 colours and 16 means 16, in both
        // cases limited to the entries the size word leaves room for. Deeper images carry no
        // table.
        if (format->header.biBitCount <= 8) {
            colours = format->header.biClrUsed != 0 ? format->header.biClrUsed : 256;
            colours = std::min({colours, room, 256u});
        }
        return MakeVideoStreamInfo(format->header, format->colours, colours, 1);
    }
    if (m_kind == MRP_STREAM_SOUND) {
        if (size < kSoundFormatFixed || size > m_block.size()) {
            return nullptr;
        }
        const auto* format = reinterpret_cast<const MRPSOUNDDATAFORMAT*>(m_block.data());
        MRPWAVEFORMATEX wave = format->format;
        // A filter may have shrunk the size word without touching cbSize, so the extra bytes are
        // limited to what lies between the fixed part and the stated size.
        wave.cbSize =
            static_cast<uint16_t>(std::min<std::size_t>(wave.cbSize, size - kSoundFormatFixed));
        const auto* extra = m_block.data() + kSoundFormatFixed;
        return MakeSoundStreamInfo(wave, format->samplesPerFrame, wave.cbSize > 0 ? extra : nullptr,
                                   1);
    }
    return nullptr;
}

// Each chain is closed before its filters are released, so no filter is released with its stream
// still open.
HXFilterProcess::~HXFilterProcess() {
    for (Chain& chain : m_chains) {
        CloseChain(chain);
        for (ConversionInfo& info : chain.filters) {
            info.filter->Release();
        }
    }
}

bool HXFilterProcess::AddFilter(std::unique_ptr<HXEditFilter> filter) {
    if (!filter) {
        return false;
    }
    // The kind has to be read before the filter is moved into the chain below.
    const auto kind = static_cast<int>(filter->GetEditFilterInfo().streamKind);
    if (!IsKind(kind)) {
        return false;
    }
    Chain& chain = m_chains[kind];
    ConversionInfo info;
    info.filter = std::move(filter);
    chain.filters.push_back(std::move(info));
    // A longer chain makes the settled formats stale. If the chain is open, processing fails from
    // here until it is closed and opened again.
    chain.negotiated = false;
    return true;
}

// Walks the chain from the input format, letting each filter's output become the next one's input,
// and returns the last output. An empty chain returns a copy of the input. An open chain is
// refused because its filters and conversions are in use, and any failure leaves the chain not
// negotiated.
HXStreamInfoPtr HXFilterProcess::GetOutputFormat(int kind, const MRPSTREAMINFO* input) {
    if (!IsKind(kind) || input == nullptr) {
        return nullptr;
    }
    Chain& chain = m_chains[kind];
    if (chain.open) {
        return nullptr;
    }
    chain.negotiated = false;
    chain.independent = true;
    // Kept so that Open can tell whether this negotiation still fits the input it is given.
    chain.input = CopyStreamInfo(input);
    HXStreamInfoPtr current = CopyStreamInfo(input);
    if (!current) {
        return nullptr;
    }
    for (ConversionInfo& info : chain.filters) {
        HXEditFilter& filter = *info.filter;
        // The block starts as the format that reaches the filter, and the filter changes it in
        // place to the one it wants.
        HXFilterFormat preferred(current.get(), filter.GetFilterIndex());
        if (preferred.Data() == nullptr || !filter.GetPreferredFormat(preferred.Data())) {
            return nullptr;
        }
        info.preferred = preferred.ToStreamInfo();
        if (!info.preferred) {
            return nullptr;
        }
        info.conversion.reset();
        // Equal formats need no conversion, and the null pointer left here makes Process hand the
        // buffer straight to the filter.
        if (!StreamInfoEqual(current.get(), info.preferred.get())) {
            info.conversion = CreateConversionStream(current.get(), info.preferred.get());
            if (!info.conversion || !info.conversion->CanConvert()) {
                info.conversion.reset();
                return nullptr;
            }
        }
        HXFilterFormat filterInput(info.preferred.get(), filter.GetFilterIndex());
        // The output starts as a copy of the input: filters check its size word and change
        // only what they change (hxbmp24 sets the bit count and colour table).
        HXFilterFormat filterOutput = filterInput;
        HXStreamInfoPtr output;
        if (filter.GetOutputFormat(filterInput.Data(), filterOutput.Data())) {
            output = filterOutput.ToStreamInfo();
            if (!output) {
                return nullptr;
            }
        } else {
            // A filter that declines to name an output format is taken to write the same format it
            // reads.
            output = CopyStreamInfo(info.preferred.get());
        }
        output->independentFrames = 1;
        info.output = CopyStreamInfo(output.get());
        current = std::move(output);
        // One such filter makes the whole chain dependent, so Process then runs all the filters
        // even for skipped frames.
        if (filter.HasCapability(MRP_CAP_NEEDS_EVERY_FRAME)) {
            chain.independent = false;
        }
    }
    chain.output = CopyStreamInfo(current.get());
    chain.negotiated = true;
    return current;
}

bool HXFilterProcess::Open(int kind, const MRPSTREAMINFO* input) {
    if (!IsKind(kind)) {
        return false;
    }
    Chain& chain = m_chains[kind];
    if (chain.open) {
        return false;
    }
    // An earlier GetOutputFormat for the same input is reused; a different input, or a filter
    // added since, negotiates again.
    if (!chain.negotiated || !StreamInfoEqual(input, chain.input.get())) {
        if (!GetOutputFormat(kind, input)) {
            return false;
        }
    }
    chain.open = true;
    for (ConversionInfo& info : chain.filters) {
        if (info.conversion) {
            if (!info.conversion->Open()) {
                // CloseChain undoes only the steps whose flags are set, so a failure at the third
                // filter closes the first two and a conversion already opened for the third.
                CloseChain(chain);
                return false;
            }
            info.conversionOpen = true;
        }
        HXFilterFormat filterInput(info.preferred.get(), info.filter->GetFilterIndex());
        HXFilterFormat filterOutput(info.output.get(), info.filter->GetFilterIndex());
        if (!info.filter->OpenStream(filterInput.Data(), filterOutput.Data())) {
            CloseChain(chain);
            return false;
        }
        info.filterOpen = true;
    }
    return true;
}

// Copes with a chain that is only partly open, closing each filter before the conversion that
// feeds it. The buffers must go as well: MadeBuffer reuses whatever buffer exists, and the next
// negotiation may settle on other formats.
void HXFilterProcess::CloseChain(Chain& chain) {
    for (ConversionInfo& info : chain.filters) {
        if (info.filterOpen) {
            info.filter->CloseStream();
            info.filterOpen = false;
        }
        if (info.conversionOpen) {
            info.conversion->Close();
            info.conversionOpen = false;
        }
        info.converted.reset();
        info.outputBuffer.reset();
    }
    chain.open = false;
}

bool HXFilterProcess::Close(int kind) {
    if (!IsKind(kind) || !m_chains[kind].open) {
        return false;
    }
    CloseChain(m_chains[kind]);
    return true;
}

// Video filters get the header blocks of both buffers, while sound filters get data pointers,
// lengths and formats. Both buffers must be of the same kind, since the sound path casts them
// without a check.
bool HXFilterProcess::RunFilter(ConversionInfo& info, HXStreamBuffer& in, HXStreamBuffer& out) {
    if (in.Kind() == MRP_STREAM_VIDEO) {
        MRPFILTERDATA data{sizeof(MRPFILTERDATA), MRP_FILTER_VIDEO, in.GetHeaderBlock(),
                           out.GetHeaderBlock()};
        return info.filter->Filter(&data);
    }
    auto& source = static_cast<HXSoundBuffer&>(in);
    auto& destination = static_cast<HXSoundBuffer&>(out);
    // Filters are given what they can write: a destination shorter than the source's sound
    // gets only as much of it as fits.
    const uint32_t length = std::min(source.GetValidLength(), destination.GetCapacityBytes());
    MRPSOUNDFILTERDATA data{sizeof(MRPSOUNDFILTERDATA),
                            MRP_FILTER_SOUND,
                            source.GetData(),
                            length,
                            const_cast<MRPWAVEFORMATEX*>(source.GetFormat()),
                            destination.GetData(),
                            length,
                            const_cast<MRPWAVEFORMATEX*>(destination.GetFormat())};
    if (!info.filter->Filter(&data)) {
        return false;
    }
    // The filter may change this length in the record, and what it leaves there becomes the amount
    // of valid sound.
    destination.SetValidLength(data.destinationLength);
    return true;
}

// Creates the buffer on first use and keeps it for later frames. An existing buffer is not
// compared with the description.
bool HXFilterProcess::MadeBuffer(std::unique_ptr<HXStreamBuffer>& buffer,
                                 const MRPSTREAMINFO* info) {
    if (!buffer) {
        buffer = CreateStreamBuffer(info);
    }
    return buffer != nullptr;
}

HXFilterProcess::Chain* HXFilterProcess::ReadyChain(int kind, const HXStreamBuffer* buffer) {
    if (!IsKind(kind) || buffer == nullptr) {
        return nullptr;
    }
    Chain& chain = m_chains[kind];
    return chain.negotiated && chain.open ? &chain : nullptr;
}

// On success the caller's pointer is moved to a buffer the chain owns, which the next call
// overwrites and closing the chain destroys. With an empty chain it stays on the caller's own
// buffer. A failure, or a skip that ends early, also leaves it unchanged.
bool HXFilterProcess::Process(int kind, HXStreamBuffer*& buffer, int32_t frame, bool skip) {
    Chain* ready = ReadyChain(kind, buffer);
    if (ready == nullptr) {
        return false;
    }
    Chain& chain = *ready;
    HXStreamBuffer* current = buffer;
    const MRPSTREAMINFO* currentInfo = chain.input.get();
    for (ConversionInfo& info : chain.filters) {
        if (info.conversion) {
            // A skipped frame can stop here only if no filter needs every frame and the converted
            // format does not depend on earlier frames. Otherwise the conversion still runs, and
            // is told that the frame is skipped.
            if (skip && chain.independent && info.preferred->independentFrames == 1) {
                return true;
            }
            if (!MadeBuffer(info.converted, info.preferred.get()) ||
                !info.conversion->Convert(*current, *info.converted, skip)) {
                return false;
            }
            current = info.converted.get();
            currentInfo = info.preferred.get();
        }
        if (skip && chain.independent && currentInfo->independentFrames == 1) {
            return true;
        }
        // Filters never share their input and output: a flip or mirror would overwrite the
        // rows it has still to read.
        info.filter->SetFramePlace(frame, m_segmentFrames);
        if (!MadeBuffer(info.outputBuffer, info.output.get()) ||
            !RunFilter(info, *current, *info.outputBuffer)) {
            return false;
        }
        current = info.outputBuffer.get();
        currentInfo = info.output.get();
    }
    buffer = current;
    return true;
}

// One filter or conversion that cannot run concurrently, in either kind of chain, settles the
// answer for all. The conversions examined are those of the latest GetOutputFormat, so ask again
// after a new negotiation.
bool HXFilterProcess::CanProcessConcurrently() const {
    for (const Chain& chain : m_chains) {
        if (!chain.independent) {
            return false;
        }
        for (const ConversionInfo& info : chain.filters) {
            if (!info.filter->CanFilterConcurrently() ||
                (info.conversion && !info.conversion->IsStateless())) {
                return false;
            }
        }
    }
    return true;
}

// Does the work of Process with buffers from the caller's scratch instead of those stored in the
// chain, so calls with separate scratches do not write over each other's frames. It takes no frame
// number, so filters are not told their place, and it has no skipping. Call it only when
// CanProcessConcurrently agrees.
bool HXFilterProcess::ProcessConcurrently(int kind, HXStreamBuffer*& buffer,
                                          HXFrameScratch& scratch) {
    Chain* ready = ReadyChain(kind, buffer);
    if (ready == nullptr) {
        return false;
    }
    Chain& chain = *ready;
    HXStreamBuffer* current = buffer;
    for (ConversionInfo& info : chain.filters) {
        if (info.conversion) {
            HXStreamBuffer* converted = scratch.Buffer(info.preferred.get());
            if (converted == nullptr || !info.conversion->Convert(*current, *converted, false)) {
                return false;
            }
            // Given back only once it has been read; any earlier, scratch could hand out the same
            // buffer as the destination. In the first round this is the buffer the caller passed
            // in.
            scratch.GiveBack(current);
            current = converted;
        }
        // Never the buffer it reads: see Process.
        HXStreamBuffer* output = scratch.Buffer(info.output.get());
        if (output == nullptr || !RunFilter(info, *current, *output)) {
            return false;
        }
        scratch.GiveBack(current);
        current = output;
    }
    buffer = current;
    return true;
}

// Makes the next Open settle the formats again even for an unchanged input. Open chains keep
// theirs, as Process would otherwise refuse them in mid-stream.
void HXFilterProcess::Renegotiate() {
    for (Chain& chain : m_chains) {
        if (!chain.open) {
            chain.negotiated = false;
        }
    }
}

// Reflects the latest GetOutputFormat, which works the value out anew from the filters'
// capabilities.
bool HXFilterProcess::IsIndependent(int kind) const {
    return IsKind(kind) && m_chains[kind].independent;
}

bool HXFilterProcess::IsOpen(int kind) const {
    return IsKind(kind) && m_chains[kind].open;
}

int HXFilterProcess::FilterCount(int kind) const {
    return IsKind(kind) ? static_cast<int>(m_chains[kind].filters.size()) : 0;
}

// Looks through the chains in order of kind. The chain keeps ownership of the filter returned, and
// the result is null when no filter has been added.
HXEditFilter* HXFilterProcess::FirstFilter() const {
    for (const Chain& chain : m_chains) {
        if (!chain.filters.empty()) {
            return chain.filters.front().filter.get();
        }
    }
    return nullptr;
}
