// The windows mrpsupport may show: messages and the filters' option dialogs. The library
// itself draws nothing; a plug-in that has a user interface installs its implementation for
// the span of a call (DialogsScope), and the filters ask for it there. Without one, option
// dialogs answer False and hints go to stderr.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "GeneralSpace/Bool.h"

namespace GeneralSpace {

enum class LevelDialog { Brightness, Contrast };
enum class ListDialog { Texture, Watermark };

// The list dialog's working copy: the installed bitmaps, the chosen one and the strength.
struct ListDialogState {
    ListDialog kind = ListDialog::Texture;
    std::vector<std::string> paths;
    int32_t current = 0;
    float level = 0.5F;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void ShowMessage(std::string_view text) = 0;
    // level in -100..100; changed only when the dialog is confirmed.
    virtual Bool EditLevel(LevelDialog kind, int32_t& level) = 0;
    // levels in -1..1; changed only when the dialog is confirmed.
    virtual Bool EditRgbLevels(float& red, float& green, float& blue) = 0;
    virtual Bool EditList(ListDialogState& state) = 0;
};

// The calling thread's dialogs, or null.
Dialogs* CurrentDialogs();

// Makes dialogs the calling thread's dialogs until the scope ends, then restores the ones
// before it.
class DialogsScope {
public:
    explicit DialogsScope(Dialogs& dialogs);
    ~DialogsScope();
    DialogsScope(const DialogsScope&) = delete;
    DialogsScope& operator=(const DialogsScope&) = delete;

private:
    Dialogs* m_previous;
};

} // namespace GeneralSpace
