// Saves reach the disk before they take the target's name: the new file is flushed before the
// rename and the folder after it, whichever filter wrote the file.
#include <fstream>

#include "document_fixture.h"
#include "sync_recorder.h"

namespace {

const std::string kStereo44100 = "sound/sox_pcm-s16_stereo_44100.wav";
const std::string kGradient24 = "images/im_bmp3-24_64x48_grad.bmp";

class DurableSaveTest : public DocumentFixture {};

TEST_F(DurableSaveTest, ASaveIsFlushedBeforeTheRenameAndTheFolderAfter) {
    const bool movies = LoadPlugins();
    struct Case {
        std::string source;
        std::string target;
        bool existing;
    };
    std::vector<Case> cases = {{kStereo44100, "new.wav", false}, {kStereo44100, "old.wav", true}};
    if (movies) {
        cases.push_back({kGradient24, "new.avi", false});
        cases.push_back({kGradient24, "old.avi", true});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        auto document = Open(Corpus(c.source));
        ASSERT_TRUE(document);
        const std::filesystem::path target = folder / c.target;
        if (c.existing) {
            std::ofstream(target) << "old";
        }
        dialogs.saveAs.push_back({target.string(), nullptr, 0});
        StartRecordingSyncs();
        ASSERT_TRUE(document->SaveAs());
        EXPECT_TRUE(SyncedBeforeAndAfterRename(TakeSyncEvents(), target));
        EXPECT_TRUE(TemporaryFiles(folder).empty());
    }
}

// Every file of a series is on the disk before any of them takes its name, and the folder is
// flushed once they all have.
TEST_F(DurableSaveTest, ASeriesIsFlushedWholeBeforeItsFilesTakeTheirNames) {
    auto built = BuildFrom(Corpus(kGradient24), 3);
    ASSERT_TRUE(built);
    std::ofstream(folder / "f1.bmp") << "old";
    dialogs.saveAs.push_back({InFolder("f.bmp"), nullptr, 0});
    StartRecordingSyncs();
    ASSERT_TRUE(built->SaveAs());
    const std::vector<SyncEvent> events = TakeSyncEvents();
    std::size_t lastFileSync = 0;
    std::size_t firstRename = events.size();
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == SyncEvent::Kind::Sync && !events[i].folder) {
            lastFileSync = i;
        } else if (events[i].kind == SyncEvent::Kind::Rename && firstRename == events.size()) {
            firstRename = i;
        }
    }
    EXPECT_LT(lastFileSync, firstRename);
    for (const char* name : {"f0.bmp", "f1.bmp", "f2.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(SyncedBeforeAndAfterRename(events, folder / name));
    }
    EXPECT_TRUE(TemporaryFiles(folder).empty());
}

// The link stays a link and the file it names gets the new content, for Save As onto the link
// and for saving a movie opened through it.
TEST_F(DurableSaveTest, SavingOverASymbolicLinkReplacesTheFileItNamesAndKeepsTheLink) {
    const std::string real = CopyToFolder(kStereo44100, "real.wav");
    const std::filesystem::path link = folder / "link.wav";
    std::filesystem::create_symlink("real.wav", link);
    const std::vector<uint8_t> whole = ReadAll(real);

    auto document = Open(link.string());
    ASSERT_TRUE(document);
    document->SetSelection(0, 4);
    ASSERT_TRUE(document->OnDelete());
    ASSERT_TRUE(document->OnFileSave());
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
    const std::vector<uint8_t> shorter = ReadAll(real);
    EXPECT_LT(shorter.size(), whole.size());

    auto other = Open(Corpus(kStereo44100));
    ASSERT_TRUE(other);
    dialogs.saveAs.push_back({link.string(), nullptr, 0});
    ASSERT_TRUE(other->SaveAs());
    EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(link)));
    const std::string plain = InFolder("plain.wav");
    dialogs.saveAs.push_back({plain, nullptr, 0});
    ASSERT_TRUE(other->SaveAs());
    EXPECT_EQ(ReadAll(real), ReadAll(plain));
    EXPECT_TRUE(TemporaryFiles(folder).empty());
}

} // namespace
