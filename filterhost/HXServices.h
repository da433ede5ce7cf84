// What the document, the command-line session and the editor hand to the operations that talk
// to a person or reach beyond the movie: one bundle built by the program (or by a test's
// fixture) and passed down explicitly. None of the members is owned; they outlive every user.
#pragma once

#include "HXClipboard.h"
#include "HXFilterDialogs.h"
#include "HXFilterRegistry.h"
#include "HXSettings.h"
#include "HXUserInterface.h"

struct HXServices {
    HXUserInterface& ui;
    HXFilterDialogs& filterDialogs;
    HXClipboard& clipboard;
    HXSettings& settings;
    HXFilterRegistry& registry;
};
