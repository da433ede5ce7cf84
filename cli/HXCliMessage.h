// Every line the command-line tool writes to stderr goes through here, so that messages written
// for a message box read as terminal lines: one prefix, no tabs or blank lines, and a warning
// that does not stop the command says it is one.
#pragma once

#include <string>
#include <string_view>

enum class HXCliMessageKind { Error, Warning };

// A message-box text folded into one paragraph: tabs and line breaks become single spaces.
std::string TerminalText(std::string_view text);

// Texts of the document that are shown while the command goes on, so they are warnings.
bool IsWarningText(std::string_view text);

// A message of the document: a warning when it is one of those the command goes on after.
void PrintDocumentMessage(std::string_view text);

// Prints the text of a refused command line and gives the usage exit status.
int PrintUsageError(std::string_view text);

// "mirastel-cli: TEXT" or "mirastel-cli: warning: TEXT" on stderr.
void PrintCliMessage(std::string_view text, HXCliMessageKind kind = HXCliMessageKind::Error);
