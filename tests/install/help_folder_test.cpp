// Where the editor reads its help pages, by the layout around the program: beside it in the
// build tree, in the prefix's share/doc/mirastel/help when installed, even after the prefix
// moved.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "HXHelp.h"

namespace {

void WriteBook(const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile page(folder + QStringLiteral("/index.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html></html>");
}

} // namespace

TEST(HelpFolder, TheBookBesideTheProgramComesFirst) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString bin = root.filePath(QStringLiteral("bin"));
    WriteBook(bin + QStringLiteral("/help"));
    WriteBook(root.filePath(QStringLiteral("share/doc/mirastel/help")));
    EXPECT_EQ(HelpFolderOf(bin), bin + QStringLiteral("/help"));
}

TEST(HelpFolder, AnInstalledTreeReadsItsSharedBookWhereverItWasMoved) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    WriteBook(root.filePath(QStringLiteral("first/share/doc/mirastel/help")));
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("first/bin"))));
    ASSERT_TRUE(QDir().rename(root.filePath(QStringLiteral("first")),
                              root.filePath(QStringLiteral("moved"))));
    EXPECT_EQ(HelpFolderOf(root.filePath(QStringLiteral("moved/bin"))),
              root.filePath(QStringLiteral("moved/share/doc/mirastel/help")));
}

TEST(HelpFolder, ABareFolderFallsBackOnTheSourceBook) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = HelpFolderOf(root.path());
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/index.html"))) << folder.toStdString();
}
