// The owner of every frame source of one movie, the current source, and the list of active
// entries that is both the undo history and the processing script.
//
// Invariants a caller must keep and may rely on:
// - The chain: sources are only ever appended; an index, once handed out, names the same
//   source until the manager goes. A source refers to its inputs by index, always to older
//   ones. Operations that need upper layers (filters, stills, inserts, reconciliations) live
//   with those layers as free functions over the manager.
// - Change: PrepareForChange must succeed before a source is appended for a new entry or an
//   existing one is re-pointed; it stops playback and waits for the current source to go idle.
// - Depth: a frame is read by going down the chain recursively, so a chain is never deeper
//   than the stacks of the threads that read it carry: PrepareForChange refuses, with a
//   message, an entry over a chain kMaxChainDepth deep, and AddSource refuses a source past
//   that depth and the few conversions a save or an insert adds without an entry.
// - History: every active entry names the source that became current and the one before it.
//   The current index is always the last entry's source (or -1 before the first). Undo drops
//   the last entry into the single redo slot; any new entry, and deleting a script entry,
//   empties that slot. Entry 0 of the script is the entry that started the current base (an
//   open, a build or a render); Undo never goes past the first entry.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "HXManagerDocument.h"
#include "HXUserInterface.h"
#include "HXVideoSource.h"

class HXMovieReader;

class HXVideoSourceManager {
public:
    // One operation that made a new current source.
    struct ActiveEntry {
        int32_t source = -1;
        int32_t previous = -1;
        std::string description;
        int32_t basePosition = 0;
        uint32_t startsBase = 0;
        int32_t first = 0;
        int32_t last = -1;
        uint32_t mask = 0;
    };

    static constexpr uint32_t kDefaultIdleWaitMs = 10000;
    static constexpr std::string_view kCouldNotCloseStreams = "Couldn't close streams!";
    static constexpr std::string_view kTooManyFrames =
        "The movie would have more than 2147483647 frames, more than a movie can hold. The "
        "operation was not done.";
    // Frame numbers are 32-bit: no movie may have more frames than this.
    static constexpr int64_t kMaxFrames = 0x7FFFFFFF;
    // The deepest chain an entry may be added to. A level of a chain read takes about 300
    // bytes of stack in an optimised build and about 1 KiB under the address sanitizer (a
    // chain of deletes, the deepest per level); the programs give every thread at least
    // kChainStackBytes (HXEnsureThreadStacks), some nine times what an optimised read of
    // the deepest chain takes.
    static constexpr int kMaxChainDepth = 3000;
    // What a save or an insert may stack on the chain's top without an entry (conversions).
    static constexpr int kChainDepthReserve = 16;
    static constexpr std::size_t kChainStackBytes = std::size_t{8} << 20;
    static constexpr std::string_view kHistoryTooDeep =
        "The movie's history is as long as the program can read (3000 steps). Save the movie "
        "and open the saved file to go on editing it.";

    // Whether a change adds to the current chain or starts a new one (an open, a build).
    enum class ChainGrowth { Deeper, NewBase };

    // ui answers for the wait cursor and the message of a change that cannot start; both ui
    // and document (which may be null) outlive the manager.
    explicit HXVideoSourceManager(HXUserInterface& ui, HXManagerDocument* document = nullptr);
    ~HXVideoSourceManager();
    HXVideoSourceManager(const HXVideoSourceManager&) = delete;
    HXVideoSourceManager& operator=(const HXVideoSourceManager&) = delete;

    void SetDocument(HXManagerDocument* document) { m_document = document; }
    HXManagerDocument* GetDocument() const { return m_document; }
    HXUserInterface& GetUserInterface() const { return m_ui; }

    // Source access. A source's index never changes; null sources are refused (-1), and so
    // are sources that would make a chain deeper than kMaxChainDepth + kChainDepthReserve.
    int AddSource(std::unique_ptr<HXVideoSource> source);
    // The number of sources on the longest way from the source at `index` down to a source
    // that reads no other (1 for that one); 0 for no source.
    int GetChainDepth(int index) const;
    HXVideoSource* GetSource(int index) const;
    HXVideoSource* GetCurrentSource() const;
    int GetSourceCount() const { return static_cast<int>(m_sources.size()); }
    int GetCurrentIndex() const { return m_current; }

    // Ids for new sources: NextId hands out the counter's value and increments it; PeekId
    // gives the value without using it up, for a source that shares the next one's id.
    int NextId() { return m_idCounter++; }
    int PeekId() const { return m_idCounter; }

    // Forwarders to the source at `index`; a missing source gives 0, false or null.
    bool HasOpenStreams(int index) const;
    const MRPSTREAMINFO* GetStreamInfo(int index, int stream) const;
    HXStreamInfoPtr CopyStreamInfo(int index, int stream) const;
    bool OpenStream(int index, int stream, const MRPSTREAMINFO* wanted) const;
    bool CloseStream(int index, int stream, const MRPSTREAMINFO* wanted) const;
    bool ReadFrame(int index, const HXWantedStreams& wanted, HXStreamBuffers& out, int32_t frame,
                   int32_t reserved, bool skip) const;
    // The whole-chain check of a concurrent read: the source at `index` reads concurrently
    // and so does every source under it down to the chain's bottom. Each source is asked
    // once, oldest first, so the cost grows with the sources and not with the paths through
    // them. False as soon as `cancelled` answers true.
    bool CanReadConcurrently(int index, const std::function<bool()>& cancelled = {}) const;
    bool ReadFrameConcurrently(int index, const HXWantedStreams& wanted, HXStreamBuffers& out,
                               int32_t frame, HXFrameScratch& scratch) const;
    bool GetKeyFrame(int index, int32_t frame, int32_t& key) const;
    bool GetFirstFrame(int index, int stream, int32_t& frame) const;
    bool GetLastFrame(int index, int stream, int32_t& frame) const;
    bool HasOptions(int index, int32_t first, int32_t last, uint32_t mask) const;
    bool HasAbout(int index, int32_t first, int32_t last, uint32_t mask) const;
    bool ModifyOptions(int index, HXWindow parent, int32_t first, int32_t last,
                       uint32_t mask) const;
    bool ShowAbout(int index, HXWindow parent, int32_t first, int32_t last, uint32_t mask) const;
    void Describe(int index, int32_t first, int32_t last, uint32_t mask, std::string& text) const;
    bool Refresh(int index) const;
    MRPMOVIEINFO* GetMovieInfo(int index) const;

    // The current source, its streams taken in stream order.
    const MRPMOVIEINFO* GetCurrentMovieInfo() const;
    const MRPSTREAMINFO* GetCurrentStreamInfo(int stream) const;
    const MRPSTREAMINFO* FindVideoInfo() const;
    bool HasSound() const;
    bool GetVideoDepth(bool& is8Bit) const;
    bool GetVideoHeader(MRPBITMAPINFOHEADER& header) const;
    // Copies at most count (and at most entries.size()) colours of the first 8-bit video
    // stream; count becomes the number copied.
    bool GetPalette(int index, std::span<MRPRGBQUAD> entries, uint32_t& count) const;
    bool GetPalette(std::span<MRPRGBQUAD> entries, uint32_t& count) const;
    bool IsRenderedSource() const;

    // History.
    // False, changing nothing, when source is not an index of the array.
    bool AddActiveEntry(int source, std::string_view description, bool startsBase, int32_t first,
                        int32_t last, uint32_t mask);
    bool CanUndo() const;
    bool Undo();
    bool CanRedo() const;
    bool Redo();
    // The entry Redo would bring back; null when there is none.
    const ActiveEntry* GetRedoEntry() const { return CanRedo() ? &m_redo : nullptr; }
    bool GetUndoDescription(std::string& text) const;
    bool GetRedoDescription(std::string& text) const;
    bool Revert(std::string_view description);
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    int GetBasePosition() const { return m_basePosition; }

    // The processing script: entry 0 is the base entry, the rest follow it.
    int GetScriptLength() const;
    bool GetScriptEntry(int i, ActiveEntry& entry) const;
    const ActiveEntry* GetScriptEntryAt(int position) const;
    bool ScriptHasOptions(int i) const;
    bool ScriptHasAbout(int i) const;
    bool ScriptShowAbout(int i, HXWindow parent) const;
    bool ScriptDescribe(int i, std::string& text) const;
    bool ScriptModifyOptions(int i, HXWindow parent);
    bool CanDeleteScriptEntry(int i) const;
    bool DeleteScriptEntry(int i);

    // Change control. PrepareForChange must succeed before the chain is added to or re-pointed;
    // a change that makes the chain deeper is refused, with a message, at kMaxChainDepth.
    bool PrepareForChange(ChainGrowth growth = ChainGrowth::Deeper);
    // For an operation whose result would have `frames` frames: true when a movie can hold
    // them; otherwise says so and answers false.
    bool AcceptFrameCount(int64_t frames) const;
    void NotifyDocument(void* sender, int64_t hint, void* data) const;
    // How long PrepareForChange waits for the current source to go idle.
    void SetIdleWaitMilliseconds(uint32_t milliseconds) { m_idleWaitMs = milliseconds; }
    uint32_t GetIdleWaitMilliseconds() const { return m_idleWaitMs; }

    // Opening files (defined in HXVideoSourceManagerOpen.cpp).
    // Takes the import filter (any HXMovieReader; an HXImportFilter converts); on failure it
    // is destroyed with the source made over it.
    bool OpenFile(std::unique_ptr<HXMovieReader> filter, std::string_view description,
                  bool rendered);

    // Edits (HXVideoSourceManagerEdit.cpp).
    bool Delete(int32_t first, int32_t last, uint32_t mask, std::string_view description);
    bool Crop(int32_t first, int32_t last, uint32_t mask, std::string_view description);
    bool Reverse(int32_t first, int32_t last, uint32_t mask, std::string_view description);
    bool PingPong(int32_t first, int32_t last, uint32_t mask, std::string_view description);

    // Derived sources (HXVideoSourceManagerDerived.cpp).
    bool ConvertFrameRate(uint32_t newDuration, bool dropDuplicate, std::string_view description);
    // index names the source to convert and, on success, the edit source that replaces it.
    bool MakeFrameRateConversion(int& index, uint32_t newDuration, bool dropDuplicate);

    // The first stream of `kind` of the source at index; -1 when none (or no such source).
    int FindStream(int index, uint32_t kind) const;

private:
    static const MRPSTREAMINFO* FindEightBitVideo(HXVideoSource& source);
    ActiveEntry* EntryAt(int position) const;
    bool DescribeEntry(const ActiveEntry& entry, std::string& text) const;

    // The chain depth of the source, measured when it is added.
    int MeasureDepth(const HXVideoSource& source) const;
    void MeasureDepths();

    std::vector<std::unique_ptr<HXVideoSource>> m_sources;
    std::vector<int> m_depths; // by source index
    int m_idCounter = 0;
    int m_current = -1;
    int m_basePosition = 0;
    HXUserInterface& m_ui;
    HXManagerDocument* m_document;
    std::vector<std::unique_ptr<ActiveEntry>> m_entries;
    ActiveEntry m_redo;
    uint32_t m_idleWaitMs = kDefaultIdleWaitMs;
};
