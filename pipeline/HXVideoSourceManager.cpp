/*
 * Owns all sources of a movie and addresses them by index, forwarding each call to the source
 * named. On top of that it keeps a history of active entries: adding, undoing or redoing one moves
 * the current index, while the sources stay in the array. The entries from the base position
 * onwards form the processing script, whose steps can be described, changed or deleted. Before the
 * current source is changed, PrepareForChange must succeed, as it stops playback and waits for
 * open streams to close. A depth is stored beside each source to limit the length of chains.
 */
#include "HXVideoSourceManager.h"

#include <algorithm>
#include <cstring>

HXVideoSourceManager::HXVideoSourceManager(HXUserInterface& ui, HXManagerDocument* document)
    : m_ui(ui), m_document(document) {}

// Sources refer to each other by index only, so the order of destruction does not matter.
HXVideoSourceManager::~HXVideoSourceManager() = default;

// Takes ownership and returns the index by which entries and other sources refer to the new
// source. A null source or a chain that is too deep gives -1, and the refused source is destroyed.
// Both vectors grow together, so an index fits either.
int HXVideoSourceManager::AddSource(std::unique_ptr<HXVideoSource> source) {
    if (!source) {
        return -1;
    }
    const int depth = MeasureDepth(*source);
    if (depth > kMaxChainDepth + kChainDepthReserve) {
        return -1;
    }
    m_sources.push_back(std::move(source));
    m_depths.push_back(depth);
    return static_cast<int>(m_sources.size()) - 1;
}

// A source without inputs has depth 1; one that reads sources of depth 1 and 3 has depth 4. Inputs
// that have no stored depth add nothing.
int HXVideoSourceManager::MeasureDepth(const HXVideoSource& source) const {
    std::vector<int> inputs;
    source.ListInputs(inputs);
    int deepest = 0;
    for (const int input : inputs) {
        // A source reads only older ones, which have their depth already.
        if (input >= 0 && static_cast<std::size_t>(input) < m_depths.size()) {
            deepest = std::max(deepest, m_depths[static_cast<std::size_t>(input)]);
        }
    }
    return deepest + 1;
}

// Rebuilds the table from the oldest source up. While source 5 is measured the table holds the
// depths of 0 to 4, which are the ones it may need, so the order of the loop matters.
void HXVideoSourceManager::MeasureDepths() {
    m_depths.clear();
    for (const auto& source : m_sources) {
        m_depths.push_back(MeasureDepth(*source));
    }
}

int HXVideoSourceManager::GetChainDepth(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_depths.size()
               ? m_depths[static_cast<std::size_t>(index)]
               : 0;
}

HXVideoSource* HXVideoSourceManager::GetSource(int index) const {
    if (index < 0 || index >= GetSourceCount()) {
        return nullptr;
    }
    return m_sources[static_cast<std::size_t>(index)].get();
}

HXVideoSource* HXVideoSourceManager::GetCurrentSource() const {
    return GetSource(m_current);
}

// Forwarders.

bool HXVideoSourceManager::HasOpenStreams(int index) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr && source->HasOpenStreams();
}

// The answer -1 covers both an index without a source and a source without a stream of that kind.
int HXVideoSourceManager::FindStream(int index, uint32_t kind) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr ? source->FindStream(kind) : -1;
}

const MRPSTREAMINFO* HXVideoSourceManager::GetStreamInfo(int index, int stream) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr ? source->GetStreamInfo(stream) : nullptr;
}

HXStreamInfoPtr HXVideoSourceManager::CopyStreamInfo(int index, int stream) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr ? source->CopyStreamInfo(stream) : nullptr;
}

bool HXVideoSourceManager::OpenStream(int index, int stream, const MRPSTREAMINFO* wanted) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr && source->OpenStream(stream, wanted);
}

bool HXVideoSourceManager::CloseStream(int index, int stream, const MRPSTREAMINFO* wanted) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr && source->CloseStream(stream, wanted);
}

bool HXVideoSourceManager::ReadFrame(int index, const HXWantedStreams& wanted, HXStreamBuffers& out,
                                     int32_t frame, int32_t reserved, bool skip) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr && source->ReadFrame(wanted, out, frame, reserved, skip);
}

// Asks each older source once, in index order, and records the answers, so a source shared by
// several branches is not asked again for each path. A cancel gives the same false as a chain that
// does not allow it.
bool HXVideoSourceManager::CanReadConcurrently(int index,
                                               const std::function<bool()>& cancelled) const {
    HXVideoSource* top = GetSource(index);
    if (top == nullptr) {
        return false;
    }
    // A source reads only older ones, so by the time a source is asked every input it can
    // name has its answer in the table.
    HXConcurrentReadDecisions decided(static_cast<std::size_t>(index) + 1);
    for (int i = 0; i < index; ++i) {
        if (cancelled && cancelled()) {
            return false;
        }
        HXVideoSource* source = GetSource(i);
        // A chain's bottom counts as allowed because its frames are fetched in order. That holds
        // only for sources below the top: the top itself is asked directly, so a bottom source
        // read alone gets its own CanReadConcurrently answer.
        decided.Set(i, source->IsChainBottom() || source->CanReadConcurrently(decided));
    }
    return !(cancelled && cancelled()) && top->CanReadConcurrently(decided);
}

bool HXVideoSourceManager::ReadFrameConcurrently(int index, const HXWantedStreams& wanted,
                                                 HXStreamBuffers& out, int32_t frame,
                                                 HXFrameScratch& scratch) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr && source->ReadFrameConcurrently(wanted, out, frame, scratch);
}

bool HXVideoSourceManager::GetKeyFrame(int index, int32_t frame, int32_t& key) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr && source->GetKeyFrame(frame, key);
}

bool HXVideoSourceManager::GetFirstFrame(int index, int stream, int32_t& frame) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr && source->GetFirstFrame(stream, frame);
}

bool HXVideoSourceManager::GetLastFrame(int index, int stream, int32_t& frame) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr && source->GetLastFrame(stream, frame);
}

bool HXVideoSourceManager::HasOptions(int index, int32_t first, int32_t last, uint32_t mask) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr && source->HasOptions(first, last, mask);
}

bool HXVideoSourceManager::HasAbout(int index, int32_t first, int32_t last, uint32_t mask) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr && source->HasAbout(first, last, mask);
}

bool HXVideoSourceManager::ModifyOptions(int index, HXWindow parent, int32_t first, int32_t last,
                                         uint32_t mask) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr && source->ModifyOptions(parent, first, last, mask);
}

bool HXVideoSourceManager::ShowAbout(int index, HXWindow parent, int32_t first, int32_t last,
                                     uint32_t mask) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr && source->ShowAbout(parent, first, last, mask);
}

void HXVideoSourceManager::Describe(int index, int32_t first, int32_t last, uint32_t mask,
                                    std::string& text) const {
    if (HXVideoSource* source = GetSource(index)) {
        source->Describe(first, last, mask, text);
    }
}

bool HXVideoSourceManager::Refresh(int index) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr && source->Refresh();
}

// Points at the source's own record, not a copy, so a write through it changes the source.
MRPMOVIEINFO* HXVideoSourceManager::GetMovieInfo(int index) const {
    HXVideoSource* source = GetSource(index);
    return source != nullptr ? source->GetMovieInfo() : nullptr;
}

// Current-source helpers.

const MRPMOVIEINFO* HXVideoSourceManager::GetCurrentMovieInfo() const {
    return GetMovieInfo(m_current);
}

const MRPSTREAMINFO* HXVideoSourceManager::GetCurrentStreamInfo(int stream) const {
    return GetStreamInfo(m_current, stream);
}

const MRPSTREAMINFO* HXVideoSourceManager::FindVideoInfo() const {
    HXVideoSource* source = GetCurrentSource();
    if (source == nullptr) {
        return nullptr;
    }
    const int stream = source->FindStream(MRP_STREAM_VIDEO);
    return stream >= 0 ? source->GetStreamInfo(stream) : nullptr;
}

bool HXVideoSourceManager::HasSound() const {
    HXVideoSource* source = GetCurrentSource();
    return source != nullptr && source->FindStream(MRP_STREAM_SOUND) >= 0;
}

bool HXVideoSourceManager::GetVideoDepth(bool& is8Bit) const {
    const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(FindVideoInfo());
    if (header == nullptr) {
        return false;
    }
    // Set only when a video header was found; on false the caller's value is untouched.
    is8Bit = header->biBitCount == 8;
    return true;
}

bool HXVideoSourceManager::GetVideoHeader(MRPBITMAPINFOHEADER& header) const {
    const MRPBITMAPINFOHEADER* found = StreamInfoImageHeader(FindVideoInfo());
    if (found == nullptr) {
        return false;
    }
    std::memcpy(&header, found, sizeof(header));
    return true;
}

const MRPSTREAMINFO* HXVideoSourceManager::FindEightBitVideo(HXVideoSource& source) {
    for (int stream = 0; stream < source.GetStreamCount(); ++stream) {
        const MRPSTREAMINFO* info = source.GetStreamInfo(stream);
        const MRPBITMAPINFOHEADER* header = StreamInfoImageHeader(info);
        if (header != nullptr && header->biBitCount == 8) {
            return info;
        }
    }
    return nullptr;
}

// On entry count is the number of colours the caller wants, on success the number written. With a
// count of 256, a table of 16 colours and room for 256, 16 are copied. The first 8-bit video
// stream is used, and without one count stays as it was.
bool HXVideoSourceManager::GetPalette(int index, std::span<MRPRGBQUAD> entries,
                                      uint32_t& count) const {
    HXVideoSource* source = GetSource(index);
    const MRPSTREAMINFO* info = source != nullptr ? FindEightBitVideo(*source) : nullptr;
    if (info == nullptr) {
        return false;
    }
    // The colour count is already bounded by what the record really holds.
    const std::size_t copied =
        std::min<std::size_t>({count, StreamInfoColourCount(info), entries.size()});
    std::memcpy(entries.data(), StreamInfoColours(info), copied * sizeof(MRPRGBQUAD));
    count = static_cast<uint32_t>(copied);
    return true;
}

bool HXVideoSourceManager::GetPalette(std::span<MRPRGBQUAD> entries, uint32_t& count) const {
    return GetPalette(m_current, entries, count);
}

bool HXVideoSourceManager::IsRenderedSource() const {
    HXVideoSource* source = GetCurrentSource();
    return source != nullptr && source->IsRenderedSource();
}

// History.

bool HXVideoSourceManager::AddActiveEntry(int source, std::string_view description, bool startsBase,
                                          int32_t first, int32_t last, uint32_t mask) {
    // The current index must always name a source of the array.
    if (GetSource(source) == nullptr) {
        return false;
    }
    // A new step replaces whatever was undone, so the redo slot is emptied.
    m_redo = ActiveEntry{};
    auto entry = std::make_unique<ActiveEntry>();
    entry->source = source;
    entry->previous = m_current;
    entry->description = std::string(description);
    // The base position from before this entry is stored in it, so that Undo can restore it even
    // when the entry starts a new base.
    entry->basePosition = m_basePosition;
    entry->startsBase = startsBase ? 1 : 0;
    entry->first = first;
    entry->last = last;
    entry->mask = mask;
    m_entries.push_back(std::move(entry));
    m_current = source;
    if (startsBase) {
        // The new entry is itself the base: as the fourth entry it sits at position 3, and the
        // script then starts there with length 1.
        m_basePosition = GetEntryCount() - 1;
    }
    return true;
}

bool HXVideoSourceManager::CanUndo() const {
    // The first entry is the movie as it was opened, and it must remain.
    return m_entries.size() > 1;
}

// Moves the last entry into the single redo slot and restores the current index and base stored in
// it. A second Undo overwrites the slot, so only the latest undone step can be redone.
bool HXVideoSourceManager::Undo() {
    if (!CanUndo()) {
        return false;
    }
    m_redo = *m_entries.back();
    m_entries.pop_back();
    m_current = m_redo.previous;
    m_basePosition = m_redo.basePosition;
    return true;
}

bool HXVideoSourceManager::CanRedo() const {
    return m_redo.source != -1;
}

// Puts the entry back with its stored previous index and base, which still fit because Undo
// returned the manager to exactly that state. The slot is then emptied, so a step is redone once.
bool HXVideoSourceManager::Redo() {
    if (!CanRedo()) {
        return false;
    }
    m_entries.push_back(std::make_unique<ActiveEntry>(m_redo));
    m_current = m_redo.source;
    if (m_redo.startsBase != 0) {
        m_basePosition = GetEntryCount() - 1;
    }
    m_redo = ActiveEntry{};
    return true;
}

// A description given with the entry wins; otherwise the source describes itself for the entry's
// frame range and streams.
bool HXVideoSourceManager::DescribeEntry(const ActiveEntry& entry, std::string& text) const {
    if (!entry.description.empty()) {
        text = entry.description;
        return true;
    }
    text.clear();
    Describe(entry.source, entry.first, entry.last, entry.mask, text);
    return true;
}

bool HXVideoSourceManager::GetUndoDescription(std::string& text) const {
    if (!CanUndo()) {
        return false;
    }
    return DescribeEntry(*m_entries.back(), text);
}

bool HXVideoSourceManager::GetRedoDescription(std::string& text) const {
    if (!CanRedo()) {
        return false;
    }
    return DescribeEntry(m_redo, text);
}

// Goes back to the opened movie by adding an entry for its source, not by dropping the history, so
// a revert can be undone. The new entry starts a base, which leaves a script of length 1.
bool HXVideoSourceManager::Revert(std::string_view description) {
    if (m_entries.empty()) {
        return false;
    }
    const ActiveEntry& opened = *m_entries.front();
    return AddActiveEntry(opened.source, description, true, 0, -1, opened.mask);
}

// Processing script.

HXVideoSourceManager::ActiveEntry* HXVideoSourceManager::EntryAt(int position) const {
    if (position < 0 || position >= GetEntryCount()) {
        return nullptr;
    }
    return m_entries[static_cast<std::size_t>(position)].get();
}

int HXVideoSourceManager::GetScriptLength() const {
    // With 5 entries and the base at position 2 the length is 3, counting the base entry itself.
    return std::max(0, GetEntryCount() - m_basePosition);
}

bool HXVideoSourceManager::GetScriptEntry(int i, ActiveEntry& entry) const {
    // Index 0 is the base entry. A negative index is refused before the addition, since with the
    // base at 2 an index of -1 would reach position 1, which lies before the script.
    const ActiveEntry* found = i >= 0 ? EntryAt(m_basePosition + i) : nullptr;
    if (found == nullptr) {
        return false;
    }
    entry = *found;
    return true;
}

const HXVideoSourceManager::ActiveEntry*
HXVideoSourceManager::GetScriptEntryAt(int position) const {
    return EntryAt(position);
}

bool HXVideoSourceManager::ScriptHasOptions(int i) const {
    ActiveEntry entry;
    return GetScriptEntry(i, entry) &&
           HasOptions(entry.source, entry.first, entry.last, entry.mask);
}

bool HXVideoSourceManager::ScriptHasAbout(int i) const {
    ActiveEntry entry;
    return GetScriptEntry(i, entry) && HasAbout(entry.source, entry.first, entry.last, entry.mask);
}

bool HXVideoSourceManager::ScriptShowAbout(int i, HXWindow parent) const {
    ActiveEntry entry;
    return GetScriptEntry(i, entry) &&
           ShowAbout(entry.source, parent, entry.first, entry.last, entry.mask);
}

bool HXVideoSourceManager::ScriptDescribe(int i, std::string& text) const {
    ActiveEntry entry;
    if (!GetScriptEntry(i, entry) || GetSource(entry.source) == nullptr) {
        return false;
    }
    text.clear();
    Describe(entry.source, entry.first, entry.last, entry.mask, text);
    return true;
}

// The step's own options come first, and only an accepted change goes on to stop playback and
// refresh.
bool HXVideoSourceManager::ScriptModifyOptions(int i, HXWindow parent) {
    ActiveEntry entry;
    if (!GetScriptEntry(i, entry) ||
        !ModifyOptions(entry.source, parent, entry.first, entry.last, entry.mask)) {
        return false;
    }
    if (!PrepareForChange()) {
        return false;
    }
    // The refresh starts at the current source, the top of the chain, not at the changed step. A
    // frame-rate source, for example, refreshes its input before it rebuilds itself.
    Refresh(m_current);
    return true;
}

// With the base at 2 and 5 entries, index 2 is the last entry and can go at once, as no later
// entry builds on it. Index 1 has a successor, so its own source must agree to be removed and the
// next one to read another input. Index 3 lies past the end.
bool HXVideoSourceManager::CanDeleteScriptEntry(int i) const {
    // The base entry is the movie the script works on; it is never deleted from the script.
    if (GetEntryCount() <= m_basePosition + 1 || i < 1) {
        return false;
    }
    const int position = m_basePosition + i;
    const ActiveEntry* entry = EntryAt(position);
    if (entry == nullptr) {
        return false;
    }
    if (position == GetEntryCount() - 1) {
        return true;
    }
    const ActiveEntry* next = EntryAt(position + 1);
    HXVideoSource* source = GetSource(entry->source);
    HXVideoSource* nextSource = GetSource(next->source);
    return source != nullptr && nextSource != nullptr &&
           source->CanBeRemoved(entry->first, entry->last) &&
           nextSource->CanChangeInput(entry->first, entry->last, entry->mask);
}

// Removes the history entry only; its source stays in the array, so the indices held elsewhere
// remain right. If entries for sources 0, 1, 2 and 3 each build on the one before, deleting that
// of source 2 makes source 3 read source 1, and source 3 stays current.
bool HXVideoSourceManager::DeleteScriptEntry(int i) {
    if (!CanDeleteScriptEntry(i)) {
        return false;
    }
    const int position = m_basePosition + i;
    if (EntryAt(position - 1) == nullptr || EntryAt(position) == nullptr) {
        return false;
    }
    const int previous = EntryAt(position)->previous;
    ActiveEntry* next = EntryAt(position + 1);
    if (next == nullptr) {
        // The deleted entry was the last one, so the source it was built on becomes current again.
        m_current = previous;
    } else {
        HXVideoSource* nextSource = GetSource(next->source);
        // The input is switched before the history is touched, so a refusal leaves the entries as
        // they were.
        if (nextSource == nullptr || !nextSource->SetInput(previous)) {
            return false;
        }
        // Undoing the next entry must not bring the deleted operation back.
        next->previous = previous;
    }
    m_entries.erase(m_entries.begin() + position);
    // The source above the deleted one reads an older source now.
    MeasureDepths();
    // A redo entry was built on the chain as it was; redoing it would restore the deleted step.
    m_redo = ActiveEntry{};
    Refresh(m_current);
    return true;
}

// Change control.

bool HXVideoSourceManager::PrepareForChange(ChainGrowth growth) {
    HXVideoSource* current = GetCurrentSource();
    // Checked before playback is stopped, so a refusal disturbs nothing. AddSource accepts chains
    // deeper by kChainDepthReserve, which lets an operation admitted just below the limit add more
    // than one source.
    if (growth == ChainGrowth::Deeper && GetChainDepth(m_current) >= kMaxChainDepth) {
        m_ui.MessageBox(kHistoryTooDeep, HXButtons::Ok, HXMessageIcon::Exclamation);
        return false;
    }
    {
        // The inner block ends the wait cursor before the message below is shown.
        HXWaitCursor wait(m_ui);
        if (current == nullptr) {
            return true;
        }
        if (current->HasOpenStreams()) {
            if (m_document != nullptr) {
                m_document->StopPlayback();
            }
            // The wait is bounded by m_idleWaitMs. Its result is not used; the open streams are
            // checked again afterwards, and that check decides whether the change may go on.
            current->GetIdleEvent().Wait(m_idleWaitMs);
        }
        if (!current->HasOpenStreams()) {
            return true;
        }
    }
    m_ui.MessageBox(kCouldNotCloseStreams, HXButtons::Ok, HXMessageIcon::Exclamation);
    return false;
}

bool HXVideoSourceManager::AcceptFrameCount(int64_t frames) const {
    // Exactly kMaxFrames is still accepted. The count is 64 bits wide, so a sum of two 32-bit
    // frame counts can be tested before it is narrowed.
    if (frames <= kMaxFrames) {
        return true;
    }
    m_ui.MessageBox(kTooManyFrames, HXButtons::Ok, HXMessageIcon::Exclamation);
    return false;
}

void HXVideoSourceManager::NotifyDocument(void* sender, int64_t hint, void* data) const {
    // A manager without a document has no views to update.
    if (m_document != nullptr) {
        m_document->UpdateViews(sender, hint, data);
    }
}
