#include "HXCliUserInterface.h"

#include <cstdio>

#include "HXCliMessage.h"
#include "HXDocumentStrings.h"

std::string HXCliUserInterface::QuestionKey(std::string_view text) {
    // Filters on part of a 256-colour movie: whole=yes applies to the whole movie, whole=no
    // converts the whole movie to true colour first.
    if (text == HXDocumentText::kWholeMovieOnly ||
        text.starts_with("This filter cannot be applied to part of a 256 colour movie.")) {
        return "whole";
    }
    // A filter that needs another colour depth: convert=yes converts the whole movie.
    if (text.find(" can only be applied to ") != std::string_view::npos &&
        text.find(" colour movies.") != std::string_view::npos) {
        return "convert";
    }
    // The export's offers to convert depth or size: strings 135, 136 and 137.
    if (text == HXDocumentText::kConvertTo256 || text == HXDocumentText::kConvertToTrueColour ||
        text.starts_with("This operation can only be performed on ")) {
        return "convert";
    }
    return {};
}

HXAnswer HXCliUserInterface::MessageBox(std::string_view text, HXButtons buttons, HXMessageIcon) {
    if (buttons == HXButtons::Ok) {
        ++m_messages;
        PrintDocumentMessage(text);
        return HXAnswer::Ok;
    }
    const std::string key = QuestionKey(text);
    if (key.empty()) {
        // A question nobody can answer from the command line is declined, and said so.
        ++m_messages;
        PrintCliMessage(std::string(text) + " (answered No)", HXCliMessageKind::Warning);
        return buttons == HXButtons::OkCancel ? HXAnswer::Cancel : HXAnswer::No;
    }
    const std::optional<std::string> choice = m_answers.Take(key, text);
    if (!choice) {
        return buttons == HXButtons::YesNoCancel ? HXAnswer::Cancel : HXAnswer::No;
    }
    return *choice == "yes" ? HXAnswer::Yes : HXAnswer::No;
}
