// Paths in messages: short ones whole, long ones by their start and end, never cut inside a
// character.
#include <gtest/gtest.h>

#include <string>

#include "HXMessagePath.h"

namespace {

// Walks from lead byte to lead byte and checks that each character has the length its lead
// announces; empty text passes.
bool IsWholeUtf8(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // For example 0xC3 announces 2 bytes, 0xE2 3 and 0xF0 4. A continuation byte also falls
        // through to 2, and the next test refuses it.
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // The length test must come before the loop, which reads up to text[i + length - 1].
        if ((lead & 0xC0) == 0x80 || i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

TEST(MessagePath, ShortPathsAreWholeAndLongOnesKeepTheirStartAndEnd) {
    // One slash and kLongestMessagePath - 1 letters: exactly the limit, so it must come back
    // whole.
    const std::string exact = "/" + std::string(kLongestMessagePath - 1, 's');
    EXPECT_EQ(MessagePath("/movies/take 1.avi"), "/movies/take 1.avi");
    EXPECT_EQ(MessagePath(exact), exact);

    // The fixed parts take 20 and 19 bytes, so the second path has 280.
    for (const std::string& middle : {std::string(10'000'000, 'a'), std::string(241, 'b'), [] {
                                          std::string accents;
                                          for (int i = 0; i < 500; ++i) {
                                              // Characters of 2, 3 and 4 bytes, so a cut by byte
                                              // count alone could split one.
                                              accents += "é€𝄞";
                                          }
                                          return accents;
                                      }()}) {
        const std::string path = "/home/user/projects/" + middle + "/footage/take 1.avi";
        const std::string shown = MessagePath(path);
        EXPECT_LE(shown.size(), kLongestMessagePath);
        EXPECT_TRUE(shown.starts_with("/home/user/projects/")) << shown;
        EXPECT_TRUE(shown.ends_with("/footage/take 1.avi")) << shown;
        EXPECT_NE(shown.find("\u2026"), std::string::npos) << shown;
        EXPECT_TRUE(IsWholeUtf8(shown)) << shown;
    }
}

} // namespace
