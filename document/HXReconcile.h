// Reconciling a second movie with the current one before they are spliced (or a movie with
// the format an export filter wants): frame rate, colour depth, palette, size and sound format.
// Each step takes its plan (HXReconcilePlan.h: what differs and what each answer converts),
// asks the plan's question through the document's dialogs, and adds the conversion sources
// of the answer to the manager, replacing that side's index with the new source's.
#pragma once

#include <cstdint>

#include "HXOutcome.h"
#include "mrpmedia.h"

class HXDocumentDialogs;
class HXVideoSourceManager;
struct HXServices;

// What the reconciliations ask and convert with: the registry's depth and size filters, the
// user interface, and the document's questions.
struct HXReconcileContext {
    const HXServices& services;
    HXDocumentDialogs& dialogs;
};

// Gives both sides one frame duration: a frame-rate conversion source over the side that gives
// way replaces its index (frame n of it shows the frame of the old side at n's time).
HXOutcome ReconcileFrameRate(HXVideoSourceManager& manager, const HXReconcileContext& context,
                             int& existing, int& added, uint32_t mask);

// Gives both video streams one depth, palette and size, through process sources (a depth
// conversion, a reduction to a palette, a resize) over the whole of the side that gives way.
// newIndex -1 is the one-sided export form: newInfo is the export filter's preferred format
// and only the existing side changes.
HXOutcome ReconcileVideo(HXVideoSourceManager& manager, const HXReconcileContext& context,
                         const MRPSTREAMINFO* existingInfo, const MRPSTREAMINFO* newInfo,
                         int& newIndex, int& newStream, int& existingIndex, int& existingStream);

// Gives both sound streams one format: a format-conversion source with the converted stream as
// its stream 0 replaces the side that gives way (its stream number becomes 0).
HXOutcome ReconcileSound(HXVideoSourceManager& manager, const HXReconcileContext& context,
                         const MRPSTREAMINFO* existingInfo, const MRPSTREAMINFO* newInfo,
                         int& newIndex, int& newStream, int& existingIndex, int& existingStream);
