// The dialogs filters show: the application's about box and the options dialogs of the
// built-in filters. The editor hands Qt dialogs to the registry's built-in filters; this base
// shows nothing.
#pragma once

#include <string_view>

#include "HXWindow.h"

class HXFilterDialogs {
public:
    virtual ~HXFilterDialogs() = default;

    // Shows the application's own about box modally.
    virtual bool ShowApplicationAbout(HXWindow /*parent*/) { return true; }
    // Runs the options dialog called `dialog` on a filter's settings block, which it may change
    // only when the user accepts; true then.
    virtual bool RunFilterOptions(std::string_view /*dialog*/, HXWindow /*parent*/,
                                  void* /*settings*/) {
        return false;
    }
};
