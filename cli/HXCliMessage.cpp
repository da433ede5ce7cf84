/*
 * Turns message-box texts into single lines on stderr. The printing functions all end in
 * PrintCliMessage, which folds the text and adds the prefix. PrintDocumentMessage first picks the
 * kind from the unfolded text, and PrintUsageError hands back the exit status so that a caller can
 * return it directly.
 */
#include "HXCliMessage.h"

#include <array>
#include <cstdio>

#include "HXCliArguments.h"

namespace {

// A message text of the document keeps its typo in the dialog; the terminal reads it right.
constexpr std::string_view kTypo = "no export filter than can";
constexpr std::string_view kTypoMended = "no export filter that can";

// Matched as prefixes of the unfolded text, so what follows may vary, but a tab or line break
// within the prefix would prevent a match.
constexpr std::array<std::string_view, 1> kWarningStarts = {
    "The selected file format does not support all the streams",
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::string TerminalText(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    bool pendingSpace = false;
    for (const char c : text) {
        if (IsSpace(c)) {
            // A space is written only before a later character, so "\tNo  file\n" becomes "No
            // file" with nothing at either end.
            pendingSpace = !folded.empty();
            continue;
        }
        if (pendingSpace) {
            folded += ' ';
            pendingSpace = false;
        }
        folded += c;
    }
    // Searched after folding, so the phrase is found even where a line break split it.
    if (const std::size_t at = folded.find(kTypo); at != std::string::npos) {
        folded.replace(at, kTypo.size(), kTypoMended);
    }
    return folded;
}

bool IsWarningText(std::string_view text) {
    for (const std::string_view start : kWarningStarts) {
        if (text.starts_with(start)) {
            return true;
        }
    }
    return false;
}

void PrintCliMessage(std::string_view text, HXCliMessageKind kind) {
    const std::string line = TerminalText(text);
    std::fprintf(stderr, "mirastel-cli: %s%s\n",
                 kind == HXCliMessageKind::Warning ? "warning: " : "", line.c_str());
}

int PrintUsageError(std::string_view text) {
    PrintCliMessage(text);
    return kExitUsage;
}

void PrintDocumentMessage(std::string_view text) {
    PrintCliMessage(text,
                    IsWarningText(text) ? HXCliMessageKind::Warning : HXCliMessageKind::Error);
}
