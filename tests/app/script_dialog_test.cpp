// The Processing Script dialog over a real movie's script.
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "CMirastelDoc.h"
#include "HXActiveFilterDialog.h"
#include "HXBuiltInFilters.h"
#include "HXFilterRegistry.h"
#include "HXResourceIds.h"
#include "HXScriptedDocumentDialogs.h"
#include "HXUserInterface.h"
#include "app_fixture.h"
#include "test_services.h"

namespace {
using namespace HXAppId;

// Opens the script dialog on a document with a real movie and compares its rows and buttons with
// the document's manager. SetUp loads the plugins and opens the movie, so the script starts with
// the load entry at row 0. The dialog takes the manager and the scripted user interface, which
// supplies prepared answers and records beeps and messages. Deleting through the dialog changes
// the manager's script itself, not just the list shown.
const std::string kMovie = CorpusMovie("ff_rawvideo-bgr24_160x120_10fps_pcm-s16-stereo.avi");

class ScriptDialog : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        test.registry->LoadPlugins(PluginFolder().toStdString(), test.ui, nullptr);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no dialog is opened on
        // an empty document.
        ASSERT_TRUE(document.OpenMovieFile(kMovie, false, 0));
    }

    // Each item keeps its whole row as tab-separated text in the user data of column 0, so one
    // string compares all columns.
    QStringList Rows(HXActiveFilterDialog& dialog) {
        QStringList rows;
        auto* list = FindControl<QTreeWidget>(dialog, kScriptList);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            rows << list->topLevelItem(i)->data(0, Qt::UserRole).toString();
        }
        return rows;
    }
    bool Enabled(HXActiveFilterDialog& dialog, int id) {
        return FindControl<QPushButton>(dialog, id)->isEnabled();
    }
    HXTestServices test{HXTestRegistry::BuiltIn};
    HXScriptedUserInterface& ui = test.ui;
    HXScriptedDocumentDialogs dialogs;
    CMirastelDoc document{test.services, dialogs};
};

TEST_F(ScriptDialog, AMovieJustOpenedShowsItsLoadEntry) {
    HXActiveFilterDialog dialog(document.GetManager(), ui, nullptr);
    // The load entry covers the whole movie, which is written as 0 to END.
    EXPECT_EQ(Rows(dialog), QStringList{QString::fromStdString("0\tEND\tY\tY\tLoad: " + kMovie)});
    // Nothing is selected at first, so the row buttons wait.
    EXPECT_EQ(dialog.SelectedRow(), -1);
    for (int id : {kScriptEdit, kScriptAbout, kScriptDelete}) {
        EXPECT_FALSE(Enabled(dialog, id)) << id;
    }
    auto* list = FindControl<QTreeWidget>(dialog, kScriptList);
    // Making the row current is what selects it and updates the buttons.
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_EQ(dialog.SelectedRow(), 0);
    const HXVideoSourceManager& manager = document.GetManager();
    // Compared with the manager's own answers, so the buttons have to agree with it for this row.
    EXPECT_EQ(Enabled(dialog, kScriptEdit), manager.ScriptHasOptions(0));
    EXPECT_EQ(Enabled(dialog, kScriptAbout), manager.ScriptHasAbout(0));
    EXPECT_EQ(Enabled(dialog, kScriptDelete), manager.CanDeleteScriptEntry(0));
    // The load entry has no options to change: a double click only beeps.
    ASSERT_FALSE(manager.ScriptHasOptions(0));
    dialog.OnDoubleClick(0);
    EXPECT_EQ(ui.beeps, 1);
}

TEST_F(ScriptDialog, AnOperationOnASegmentGetsItsRowAndDeletingItGoesBack) {
    // With sound off, the reverse leaves the fourth column of its row empty, where the load entry
    // has a Y.
    document.SetSoundFlag(false);
    // The new row repeats these two numbers as its range.
    document.SetSelection(5, 10);
    ASSERT_TRUE(document.OnReverse());
    HXActiveFilterDialog dialog(document.GetManager(), ui, nullptr);
    QStringList rows = Rows(dialog);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1], "5\t10\tY\t\tReverse");

    // No keeps the row, Yes deletes it; the selection moves to the new last row.
    FindControl<QTreeWidget>(dialog, kScriptList)
        ->setCurrentItem(FindControl<QTreeWidget>(dialog, kScriptList)->topLevelItem(1));
    ASSERT_EQ(dialog.SelectedRow(), 1);
    ASSERT_TRUE(Enabled(dialog, kScriptDelete));
    // Taken in order, one for each click on the delete button.
    ui.answers = {HXAnswer::No, HXAnswer::Yes};
    QTest::mouseClick(FindControl<QPushButton>(dialog, kScriptDelete), Qt::LeftButton);
    EXPECT_EQ(Rows(dialog).size(), 2);
    QTest::mouseClick(FindControl<QPushButton>(dialog, kScriptDelete), Qt::LeftButton);
    // Two messages show that the question came up at both clicks, not just once.
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Warning: This change cannot be undone.\n\nAre you sure you "
                                   "wish to delete the selected item?");
    EXPECT_EQ(Rows(dialog).size(), 1);
    EXPECT_EQ(dialog.SelectedRow(), 0);
    // The load entry alone is left in the script.
    EXPECT_EQ(document.GetManager().GetScriptLength(), 1);
}

TEST_F(ScriptDialog, ARowThatCannotBeDeletedBeeps) {
    HXActiveFilterDialog dialog(document.GetManager(), ui, nullptr);
    ASSERT_FALSE(document.GetManager().CanDeleteScriptEntry(0));
    // Called directly, because the delete button is disabled in a dialog just opened and a click
    // would not get through.
    dialog.OnDelete();
    EXPECT_EQ(ui.beeps, 1);
    // The beep comes instead of the question, so no confirmation may have been asked.
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
