// Which plug-in folder a program uses, by the layout around it: beside it in the build tree,
// in the prefix's plug-in folder when installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "HXProgramFolders.h"

namespace fs = std::filesystem;

namespace {

// Each test gets an empty prefix/bin under a temporary root and adds the plug-in folders its
// layout needs. The process id in the root's name keeps test processes running at the same time
// apart.
class ProgramFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() / ("mrp-folders-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(Bin());
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path Bin() const { return m_root / "prefix" / "bin"; }
    fs::path Beside() const { return Bin() / "filters"; }
    // The installed folder is given relative to bin, so prefix/bin/../lib/mirastel/filters becomes
    // prefix/lib/mirastel/filters. Paths compare by their text, so the ".." must be folded before
    // an equality check.
    fs::path Installed() const {
        return (Bin() / InstalledFiltersFromProgram()).lexically_normal();
    }

    fs::path m_root;
};

} // namespace

TEST_F(ProgramFoldersTest, InstalledFoldersLieInThePrefixBesideBin) {
    EXPECT_EQ(fs::path(InstalledFiltersFromProgram()), fs::path("../lib/mirastel/filters"));
    EXPECT_EQ(fs::path(InstalledHelpFromProgram()), fs::path("../share/doc/mirastel/help"));
}

TEST_F(ProgramFoldersTest, EachLayoutFindsItsOwnFolder) {
    struct Case {
        const char* layout;
        bool beside;
        bool installed;
        bool expectInstalled;
    };
    // The installed folder is chosen only when it exists and the one beside the program does not.
    // With neither present the result is a path that does not exist, which callers must expect.
    for (const Case& c :
         {Case{"build tree", true, false, false}, Case{"installed tree", false, true, true},
          Case{"both: beside wins", true, true, false},
          Case{"neither: beside, for the message", false, false, false}}) {
        SCOPED_TRACE(c.layout);
        // Folders made for the previous case would change the layout of this one, so the prefix is
        // rebuilt each time.
        fs::remove_all(m_root / "prefix");
        fs::create_directories(Bin());
        if (c.beside) {
            fs::create_directories(Beside());
        }
        if (c.installed) {
            fs::create_directories(Installed());
        }
        const fs::path found =
            BesideOrInstalledFolder(Bin(), "filters", InstalledFiltersFromProgram());
        EXPECT_EQ(found, c.expectInstalled ? Installed() : Beside());
        EXPECT_EQ(IsInstalledProgramFolder(Bin()), c.expectInstalled);
    }
}

TEST_F(ProgramFoldersTest, AMovedPrefixIsStillAnInstalledTree) {
    fs::create_directories(Installed());
    const fs::path moved = m_root / "elsewhere";
    // The rename carries bin and lib along together, and since the way from one to the other is
    // relative, it still holds at the new place.
    fs::rename(m_root / "prefix", moved);
    EXPECT_TRUE(IsInstalledProgramFolder(moved / "bin"));
    EXPECT_EQ(BesideOrInstalledFolder(moved / "bin", "filters", InstalledFiltersFromProgram()),
              moved / "lib" / "mirastel" / "filters");
}

TEST_F(ProgramFoldersTest, AnUnknownProgramFolderIsNoInstalledTree) {
    // Joined to an empty path, the relative plug-in folder would be looked up from the current
    // directory, so an empty program folder has to give false wherever the test runs.
    EXPECT_FALSE(IsInstalledProgramFolder(fs::path()));
}
