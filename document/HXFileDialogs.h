// The file dialogs the document commands need, behind a seam: the editor shows Qt dialogs,
// tests and the command-line tool answer from a script.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the user chose in a save dialog.
struct HXSaveFileChoice {
    std::string path;
    // The chosen entry of the type list, counted from 1.
    int typeIndex = 1;
};

class HXFileDialogs {
public:
    virtual ~HXFileDialogs() = default;

    // Asks for a file to save to. `filters` is a list of description|pattern| pairs;
    // `defaultExtension` (with its dot) is added to a name typed without one. The dialog hides
    // the read-only option and asks before an existing file is replaced. Empty when cancelled.
    virtual std::optional<HXSaveFileChoice> AskSavePath(std::string_view filters,
                                                        std::string_view defaultExtension) = 0;
};
