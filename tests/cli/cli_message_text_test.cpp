// Message-box texts as the command-line tool prints them.
#include <gtest/gtest.h>

#include <string>

#include "HXCliMessage.h"

namespace {

// Every box text must come out as one line: blank lines between paragraphs, a tab, and a newline
// followed by a space each become a single space, and white space at the ends goes. The third case
// also expects "than can" from the box to read "that can" in the terminal.
TEST(CliTerminalText, FoldsMessageBoxTexts) {
    const struct {
        std::string box;
        std::string terminal;
    } cases[] = {
        {"Mirastel cannot save the file a.avi\n\nThere may not be enough space on the drive.\n\n"
         "Space available on drive /tmp\t2836 K.",
         "Mirastel cannot save the file a.avi There may not be enough space on the drive. Space "
         "available on drive /tmp 2836 K."},
        {"Mirastel cannot open the file 'x'.\n\n The file may be corrupt.",
         "Mirastel cannot open the file 'x'. The file may be corrupt."},
        {"Mirastel cannot save the file 'o.xyz'. There is no export filter than can support the "
         "required format.",
         "Mirastel cannot save the file 'o.xyz'. There is no export filter that can support the "
         "required format."},
        {"  plain\n", "plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TerminalText(c.box), c.terminal);
    }
}

} // namespace
