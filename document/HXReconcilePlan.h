// What reconciling two movies (or a movie and an export filter's wanted format) must do,
// decided from their descriptions alone. A plan names the question its answer depends on and
// the conversions each answer leads to; the document's dialogs (the editor's, or the
// command-line tool's scripted ones) answer, and the reconciliation step carries out the
// conversions of that answer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "HXDocumentDialogs.h"
#include "mrpmedia.h"

class HXVideoSourceManager;

enum class HXReconcileSide { Existing, Added };

// The question a plan leaves open. The yes/no ones go through the user interface (Yes takes
// the conversions of HXQueryChoice::New, No cancels); the others are the document's queries.
enum class HXReconcileQuestion {
    None,          // nothing to ask: the conversions of HXQueryChoice::New are decided
    FrameRate,     // AskFrameRate
    ConvertTo256,  // yes/no: the movie to 256 colours for the export
    ConvertToTrue, // yes/no: the movie to true colour for the export
    ResizeTo,      // yes/no: the movie to the export's size
    ColourDepth,   // AskColourDepth
    Palette,       // AskPalette
    Resize,        // AskResize
    AudioFormat,   // AskAudioFormat
};

// One conversion source over the whole of one side.
struct HXReconcileConversion {
    enum class Kind { FrameRate, TrueColour, Colours256, Resize, Sound };
    Kind kind = Kind::TrueColour;
    HXReconcileSide side = HXReconcileSide::Existing;
    // FrameRate: the side's new frame duration (-1 when the other side has no rate, and the
    // conversion fails) and whether frames are dropped and doubled to keep the length.
    int64_t duration = -1;
    bool dropDuplicate = false;
    // Colours256: the colour table of this side's description; none, and the reduction asks
    // for its palette. Sound: the side whose format the stream takes.
    std::optional<HXReconcileSide> formatOf;
    // Resize.
    int32_t width = 0;
    int32_t height = 0;
};

struct HXReconcilePlan {
    HXReconcileQuestion question = HXReconcileQuestion::None;
    // What the question shows of each side (depth names, sizes, sound formats) or, for a
    // yes/no question, its text in `existing`.
    std::string existing;
    std::string added;
    // AskResize's resample box: -1 when it is not offered.
    int resample = -1;
    // AskFrameRate's two durations.
    uint32_t existingDuration = 0;
    uint32_t addedDuration = 0;
    // The conversions of each answer, by HXQueryChoice (Existing, New, Both); all empty when
    // the two sides already agree.
    std::array<std::vector<HXReconcileConversion>, 3> conversions;

    bool Needed() const;
    std::vector<HXReconcileConversion>& For(HXQueryChoice choice);
    const std::vector<HXReconcileConversion>& For(HXQueryChoice choice) const;
};

// The frame duration both sides get. A side without video, or without a rate, gives way
// without a question; with video and a rate on both sides the user picks the side that does,
// and whether frames are dropped and doubled (the answer's dropDuplicate replaces the plan's).
HXReconcilePlan PlanFrameRate(const HXVideoSourceManager& manager, int existing, int added,
                              uint32_t mask);

// The video phases, in the order they run, each over the descriptions as the phase before
// left them. exportForm: `added` is an export filter's wanted format and only the existing
// side converts.
HXReconcilePlan PlanColourDepth(const MRPSTREAMINFO& existing, const MRPSTREAMINFO& added,
                                bool exportForm);
// Two 256-colour movies with different tables; not after a depth conversion, which already
// gave both sides one table or none.
HXReconcilePlan PlanPalette(const MRPSTREAMINFO& existing, const MRPSTREAMINFO& added,
                            bool exportForm, bool depthChanged);
HXReconcilePlan PlanSize(const MRPSTREAMINFO& existing, const MRPSTREAMINFO& added,
                         bool exportForm);

// Both sound streams in one format.
HXReconcilePlan PlanSound(const MRPSTREAMINFO& existing, const MRPSTREAMINFO& added);
