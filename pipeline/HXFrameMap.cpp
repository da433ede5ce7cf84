/*
 * Translates a frame number of an edited stream into a source, a stream and a frame there, by
 * searching a list of ranges kept in the order they were added.
 */
#include "HXFrameMap.h"

#include <algorithm>
#include <limits>

// The pointer goes straight into the vector, so a later Add can leave it dangling.
const FrameMapEntry* HXFrameMap::At(int i) const {
    if (i < 0 || i >= Count()) {
        return nullptr;
    }
    return &m_entries[static_cast<std::size_t>(i)];
}

bool HXFrameMap::Find(int32_t frame, int32_t& source, int32_t& sourceStream,
                      int32_t& sourceFrame) const {
    // Walking back from the newest entry makes the first hit the winner: with 0 to 99 at offset 0
    // and then 10 to 19 at offset 5, frame 12 gives 17.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (entry->first <= frame && frame <= entry->last) {
            // Added in 64 bits because the sum can leave the 32-bit range. Such a result ends the
            // search without trying older entries, and the outputs stay untouched.
            const int64_t mapped = int64_t{frame} + entry->offset;
            if (mapped < std::numeric_limits<int32_t>::min() ||
                mapped > std::numeric_limits<int32_t>::max()) {
                return false;
            }
            source = entry->source;
            sourceStream = entry->sourceStream;
            sourceFrame = static_cast<int32_t>(mapped);
            return true;
        }
    }
    return false;
}

bool HXFrameMap::GetEntrySource(int i, int32_t& source) const {
    const FrameMapEntry* entry = At(i);
    if (entry == nullptr) {
        return false;
    }
    source = entry->source;
    return true;
}

bool HXFrameMap::GetEntry(int i, int32_t& source, int32_t& sourceStream) const {
    const FrameMapEntry* entry = At(i);
    if (entry == nullptr) {
        return false;
    }
    source = entry->source;
    sourceStream = entry->sourceStream;
    return true;
}

int32_t HXFrameMap::MinFirst() const {
    int32_t first = std::numeric_limits<int32_t>::max();
    for (const FrameMapEntry& entry : m_entries) {
        // A default entry has first 0 and last -1; counting it would pull the minimum down to 0.
        if (entry.last >= entry.first) {
            first = std::min(first, entry.first);
        }
    }
    return first;
}

int32_t HXFrameMap::MaxLast() const {
    int32_t last = -1;
    for (const FrameMapEntry& entry : m_entries) {
        if (entry.last >= entry.first) {
            last = std::max(last, entry.last);
        }
    }
    return last;
}
