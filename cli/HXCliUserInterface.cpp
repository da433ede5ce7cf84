/*
 * Answers the document's message boxes without a window. Plain messages are printed and counted;
 * questions are matched to a key and answered from the command line, and without a usable answer
 * they are declined.
 */
#include "HXCliUserInterface.h"

#include <cstdio>

#include "HXCliMessage.h"
#include "HXProjectQuestions.h"

HXAnswer HXCliUserInterface::MessageBox(std::string_view text, HXButtons buttons, HXMessageIcon) {
    if (buttons == HXButtons::Ok) {
        ++m_messages;
        PrintDocumentMessage(text);
        return HXAnswer::Ok;
    }
    const std::string key = ProjectQuestionKey(text);
    if (key.empty()) {
        // A question nobody can answer from the command line is declined, and said so.
        ++m_messages;
        PrintCliMessage(std::string(text) + " (answered No)", HXCliMessageKind::Warning);
        return buttons == HXButtons::OkCancel ? HXAnswer::Cancel : HXAnswer::No;
    }
    const std::optional<std::string> choice = m_answers.Take(key, text);
    // Not counted as a message: HXCliSession::Failure reports missing answers itself, before it
    // looks at the count.
    if (!choice) {
        return buttons == HXButtons::YesNoCancel ? HXAnswer::Cancel : HXAnswer::No;
    }
    if (*choice == "yes") {
        return HXAnswer::Yes;
    }
    m_declined = "--answer " + key + "=" + *choice + " declined \"" + TerminalText(text) + "\"";
    return HXAnswer::No;
}
