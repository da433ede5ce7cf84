// Small edit filters for tests of the process source: one adds a constant to every byte of a
// frame or of the sound, and counts its calls.
#pragma once

#include <cstring>
#include <memory>

#include "HXEditFilter.h"
#include "HXPackedBitmap.h"

// Counts shared by reference between a filter and its clones, so a test reads one total however
// many copies the pipeline makes. The struct must outlive them all. Its numbers are plain ints, so
// calls from several threads need outside ordering. acquireWorks is the one input: it sets what
// Acquire returns.
struct AddFilterCounters {
    int filterCalls = 0;
    int opens = 0;
    int closes = 0;
    int acquires = 0;
    int releases = 0;
    bool acquireWorks = true;
};

class AddConstantFilter : public HXEditFilter {
public:
    AddConstantFilter(AddFilterCounters& counters, uint32_t kind, int add = 1,
                      uint16_t preferredBits = 0, bool needsEveryFrame = false)
        : m_counters(counters), m_kind(kind), m_add(add), m_preferredBits(preferredBits),
          m_needsEveryFrame(needsEveryFrame) {
        m_editInfo.streamKind = kind;
        std::strcpy(m_editInfo.menu, "Effects");
        std::strcpy(m_editInfo.item, "&Add One");
        m_editInfo.optionsSize = 4;
    }

    bool GetCaps(int32_t code, bool& value) override {
        // The 24-bit answer needs both a preferred depth of 8 and the converter flag. Any other
        // code reads as false, while the call itself still succeeds.
        value = code == MRP_CAP_ACCEPTS_DEPENDENT_FRAMES ||
                (code == MRP_CAP_NEEDS_EVERY_FRAME && m_needsEveryFrame) ||
                (code == MRP_CAP_TO_24_BIT && m_preferredBits == 8 && m_toTrueColour);
        return true;
    }
    bool GetPreferredFormat(void* format) override {
        if (m_kind == MRP_FILTER_VIDEO) {
            auto* image = static_cast<MRPIMAGEDATAFORMAT*>(format);
            image->header.biCompression = MRP_BI_RGB;
            // A preferred depth of 0 means no preference: the bit count the caller put in the
            // format stays.
            if (m_preferredBits != 0) {
                image->header.biBitCount = m_preferredBits;
            }
        }
        return true;
    }
    bool GetOutputFormat(const void* input, void* output) override {
        // The first 32-bit word of the input is taken as its length in bytes, so the output buffer
        // must hold at least that many.
        std::memcpy(output, input, *static_cast<const uint32_t*>(input));
        if (m_toTrueColour) {
            auto* image = static_cast<MRPIMAGEDATAFORMAT*>(output);
            image->header.biBitCount = 24;
            image->header.biClrUsed = 0;
        }
        return true;
    }
    bool Acquire() override {
        ++m_counters.acquires;
        return m_counters.acquireWorks;
    }
    bool Release() override {
        ++m_counters.releases;
        return true;
    }
    bool OpenStream(void*, void*) override {
        ++m_counters.opens;
        return true;
    }
    bool CloseStream() override {
        ++m_counters.closes;
        return true;
    }
    bool Filter(void* data) override {
        ++m_counters.filterCalls;
        if (m_kind == MRP_FILTER_VIDEO) {
            auto* record = static_cast<MRPFILTERDATA*>(data);
            HXPackedBitmap source(record->source, HXPackedBitmap::Borrow{});
            HXPackedBitmap destination(record->destination, HXPackedBitmap::Borrow{});
            if (m_toTrueColour) {
                for (uint32_t i = 0; i < destination.GetImageSize(); ++i) {
                    // Bytes 0, 1 and 2 of the destination take source byte 0, bytes 3 to 5 take
                    // source byte 1. Rows are not handled apart, so they line up when a
                    // destination row is exactly three times as long as a source row.
                    destination.GetBits()[i] = source.GetBits()[i / 3];
                }
                return true;
            }
            for (uint32_t i = 0; i < destination.GetImageSize(); ++i) {
                // The cast wraps modulo 256: 255 with an add of 1 gives 0.
                destination.GetBits()[i] = static_cast<uint8_t>(source.GetBits()[i] + m_add);
            }
            return true;
        }
        auto* record = static_cast<MRPSOUNDFILTERDATA*>(data);
        const auto* in = static_cast<const uint8_t*>(record->source);
        auto* out = static_cast<uint8_t*>(record->destination);
        for (uint32_t i = 0; i < record->sourceLength; ++i) {
            // Works on bytes, not samples: a 16-bit sample 0x0000 becomes 0x0101 with an add of 1.
            out[i] = static_cast<uint8_t>(in[i] + m_add);
        }
        return true;
    }
    std::unique_ptr<HXEditFilter> Clone() override {
        auto copy = std::make_unique<AddConstantFilter>(m_counters, m_kind, m_add, m_preferredBits,
                                                        m_needsEveryFrame);
        // The constructor has no parameter for this flag, so a clone would fall back to adding the
        // constant without this line.
        copy->m_toTrueColour = m_toTrueColour;
        return copy;
    }

    AddFilterCounters& Counters() const { return m_counters; }

    // Turns the filter into a stand-in for the conversion to 24 bit (8-bit in, 24-bit out,
    // each byte repeated three times).
    void MakeTrueColourConverter() { m_toTrueColour = true; }

private:
    AddFilterCounters& m_counters;
    uint32_t m_kind;
    int m_add;
    uint16_t m_preferredBits;
    bool m_needsEveryFrame;
    bool m_toTrueColour = false;
};
