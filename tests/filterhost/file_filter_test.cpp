/*
 * Checks two rules of file-bound filters through the import fake: destruction removes the file
 * only if the delete flag was given with the path, and an invalid filter hands out no records.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fake_filters.h"

namespace {

std::filesystem::path MakeFile(const char* name) {
    const auto path = std::filesystem::path(MIRASTEL_BINARY_DIR) / "tests" / name;
    std::filesystem::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement, so the file is complete before a
    // filter is bound to it.
    std::ofstream(path) << "rendered";
    return path;
}

TEST(FileFilterTest, DeletesItsFileWhenDestroyedOnlyWithTheFlag) {
    const auto kept = MakeFile("filterhost_kept.tmp");
    const auto temporary = MakeFile("filterhost_temporary.tmp");
    {
        // Both readers live in an inner scope because the deletion happens in the destructor,
        // which must have run before the files are looked for.
        FakeImportFilter reader("avi", "Movie", 5);
        reader.SetFile(kept.string(), false);
        FakeImportFilter rendered("avi", "Movie", 5);
        rendered.SetFile(temporary.string(), true);
        EXPECT_TRUE(rendered.GetDeleteFile());
        // A clone is bound to its own path without the flag.
        auto clone = rendered.Clone(temporary.string());
        EXPECT_FALSE(static_cast<FakeImportFilter&>(*clone).GetDeleteFile());
    }
    EXPECT_TRUE(std::filesystem::exists(kept));
    EXPECT_FALSE(std::filesystem::exists(temporary));
    std::filesystem::remove(kept);
}

TEST(FileFilterTest, RecordsAreNullWhenTheFilterIsNotValid) {
    FakeImportFilter filter("bmp", "Windows Bitmap", 1);
    EXPECT_NE(filter.GetImportInfo(), nullptr);
    EXPECT_EQ(filter.GetImportInfo()->size, 272u);
    ASSERT_NE(filter.GetMovieInfo(), nullptr);
    EXPECT_EQ(filter.GetMovieInfo()->size, 16u);
    // The same filter gave its records just before, so validity alone makes them null.
    filter.MakeInvalid();
    EXPECT_EQ(filter.GetImportInfo(), nullptr);
    EXPECT_EQ(filter.GetMovieInfo(), nullptr);
    MRPIMPORTINFO info{};
    EXPECT_FALSE(filter.GetImportInfo(info));
}

} // namespace
