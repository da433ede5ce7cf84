// Which frames of which older source make up the frames of an edit source's stream.
#pragma once

#include <cstdint>
#include <vector>

struct FrameMapEntry {
    int32_t first = 0;  // first own frame of the range
    int32_t last = -1;  // last own frame; a range with last < first maps nothing
    int32_t offset = 0; // own frame + offset = frame in the source
    int32_t source = -1;
    int32_t sourceStream = 0;
};

class HXFrameMap {
public:
    void Add(const FrameMapEntry& entry) { m_entries.push_back(entry); }
    int Count() const { return static_cast<int>(m_entries.size()); }
    const FrameMapEntry* At(int i) const;

    // Later entries win where ranges overlap. False for a frame no entry covers, or whose
    // source frame would not be a 32-bit frame number.
    bool Find(int32_t frame, int32_t& source, int32_t& sourceStream, int32_t& sourceFrame) const;
    bool GetEntrySource(int i, int32_t& source) const;
    bool GetEntry(int i, int32_t& source, int32_t& sourceStream) const;
    // Over the ranges that map something: 0x7FFFFFFF and -1 when there are none.
    int32_t MinFirst() const;
    int32_t MaxLast() const;

private:
    std::vector<FrameMapEntry> m_entries;
};
