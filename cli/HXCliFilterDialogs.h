// The built-in filters' option dialogs for the command-line tool: the settings the command
// line gave are already in the filter, so each dialog accepts them as they are, except the
// dialogs whose filters start from their defaults; those are handed the prepared settings.
#pragma once

#include <optional>

#include "HXFilterDialogs.h"
#include "HXResizeEditFilter.h"
#include "HXTransparentFilter.h"

class HXCliFilterDialogs : public HXFilterDialogs {
public:
    bool ShowApplicationAbout(HXWindow) override { return true; }
    bool RunFilterOptions(std::string_view dialog, HXWindow parent, void* settings) override;

    // Used by the next resize or overlay/underlay dialog, then cleared.
    std::optional<HXResizeSettings> resize;
    std::optional<HXTransparentSettings> transparent;
};
