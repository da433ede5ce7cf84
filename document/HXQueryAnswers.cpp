/*
 * Translates query choices and frame-rate answers to and from their written names, so a name
 * written by one function is read back as the same value by its counterpart.
 */
#include "HXQueryAnswers.h"

std::string_view QueryChoiceName(HXQueryChoice choice) {
    switch (choice) {
    case HXQueryChoice::Existing:
        return "existing";
    case HXQueryChoice::New:
        return "new";
    case HXQueryChoice::Both:
        return "both";
    case HXQueryChoice::Cancel:
        break;
    }
    return {};
}

HXQueryChoice QueryChoiceNamed(std::string_view name) {
    if (name == "existing") {
        return HXQueryChoice::Existing;
    }
    if (name == "new") {
        return HXQueryChoice::New;
    }
    return name == "both" ? HXQueryChoice::Both : HXQueryChoice::Cancel;
}

HXFrameRateChoice FrameRateChoiceNamed(std::string_view rate,
                                       std::optional<std::string_view> drop) {
    HXFrameRateChoice choice;
    choice.keepExisting = rate == "existing";
    // The optional is tested before it is read: no drop text gives true, "yes" gives true, and any
    // other text gives false.
    choice.dropDuplicate = !drop || *drop == "yes";
    return choice;
}

std::string_view FrameRateName(const HXFrameRateChoice& choice) {
    return choice.keepExisting ? "existing" : "new";
}

std::string_view DropName(const HXFrameRateChoice& choice) {
    return choice.dropDuplicate ? "yes" : "no";
}
