// Splicing a second movie (opened with its import filter) into the current one, after the
// reconciliations have given both one rate and format.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "HXOutcome.h"

class HXImportFilter;
class HXVideoSourceManager;
struct HXReconcileContext;

// Inserts the n frames of the file before frame `at` of the streams in mask:
//
//   new current = edit source, per stream of the mask
//     [0, at-1]        from current
//     [at, at+n-1]     from the file (its frame 0 = at)
//     [at+n, end+n]    from current's at..end
//   streams only the file has: [at, at+n-1]; streams only current has: unchanged.
HXOutcome InsertFile(HXVideoSourceManager& manager, const HXReconcileContext& context,
                     uint32_t mask, std::unique_ptr<HXImportFilter> filter, int32_t at,
                     std::string_view description);

// Replaces frames first..last (the whole movie when first > last) with the n frames of the file:
//
//   new current = edit source, per stream of the mask
//     [0, first-1]               from current
//     [first, first+n-1]         from the file (its frame 0 = first)
//     [first+n, end-(last-first+1)+n]  from current's last+1..end
HXOutcome ReplaceRange(HXVideoSourceManager& manager, const HXReconcileContext& context,
                       uint32_t mask, std::unique_ptr<HXImportFilter> filter, int32_t first,
                       int32_t last, std::string_view description);
