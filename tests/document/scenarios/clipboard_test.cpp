// The in-memory clipboard: it holds one movie file and removes the files it was given to own.
#include <fstream>

#include <gtest/gtest.h>

#include "HXFileNames.h"
#include "document_fixture.h"

namespace {

class ClipboardTest : public DocumentFixture {};

TEST_F(ClipboardTest, OwnedFilesGoWhenReplacedOrEmptiedOthersStay) {
    const std::string owned = InFolder("owned.avi");
    const std::string borrowed = InFolder("borrowed.avi");
    std::ofstream(owned) << "x";
    std::ofstream(borrowed) << "y";
    EXPECT_FALSE(clipboard.HasMovie());
    EXPECT_FALSE(clipboard.PutMovieFile(InFolder("missing.avi"), true));
    ASSERT_TRUE(clipboard.PutMovieFile(owned, true));
    EXPECT_EQ(clipboard.GetMovieFile()->string(), owned);
    ASSERT_TRUE(clipboard.PutMovieFile(borrowed, false));
    EXPECT_FALSE(FileExists(owned));
    EXPECT_EQ(clipboard.GetMovieFile()->string(), borrowed);
    clipboard.Empty();
    EXPECT_FALSE(clipboard.HasMovie());
    EXPECT_TRUE(FileExists(borrowed));
    // A file that disappears is no longer on the clipboard.
    ASSERT_TRUE(clipboard.PutMovieFile(borrowed, false));
    std::filesystem::remove(borrowed);
    EXPECT_FALSE(clipboard.HasMovie());
}

} // namespace
