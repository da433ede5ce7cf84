/*
 * Answers message boxes without a person, either by printing the text and taking the first button
 * or by playing back queued answers.
 */
#include "HXUserInterface.h"

#include <cstdio>

HXAnswer HXFirstButton(HXButtons buttons) {
    switch (buttons) {
    case HXButtons::Ok:
    case HXButtons::OkCancel:
        return HXAnswer::Ok;
    case HXButtons::YesNo:
    case HXButtons::YesNoCancel:
        return HXAnswer::Yes;
    }
    return HXAnswer::Ok;
}

HXAnswer HXConsoleUserInterface::MessageBox(std::string_view text, HXButtons buttons,
                                            HXMessageIcon) {
    // A string_view need not end in a zero byte, so its length is passed as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    return HXFirstButton(buttons);
}

HXAnswer HXScriptedUserInterface::MessageBox(std::string_view text, HXButtons buttons,
                                             HXMessageIcon icon) {
    messages.push_back(Message{std::string(text), buttons, icon});
    // A box with only an Ok button takes nothing from the queue, so the queued answers stay
    // matched to the real questions.
    if (answers.empty() || buttons == HXButtons::Ok) {
        return HXFirstButton(buttons);
    }
    HXAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}
