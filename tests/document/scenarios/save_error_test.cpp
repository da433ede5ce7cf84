// Why a save failed, for real: a folder the user may not write to, a file-size limit that
// makes the disk "full" for this process, and a tiny file system that is really full. Each
// case runs in a child process so that identities, limits and mounts never reach the test
// runner.
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>

#include "HXDocumentStrings.h"
#include "HXFileNames.h"
#include "document_fixture.h"

namespace {

namespace T = HXDocumentText;

constexpr int kSkip = 77;
const std::string kStereo44100 = "sound/sox_pcm-s16_stereo_44100.wav";
const std::string kGradient24 = "images/im_bmp3-24_64x48_grad.bmp";

// Runs `body` in a child; its exit code: 0 passed, kSkip skipped, anything else failed.
int RunInChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

class SaveErrorTest : public DocumentFixture {
protected:
    // The one message shown, or a marker when there was not exactly one.
    std::string OnlyMessage() const {
        return ui.messages.size() == 1 ? ui.messages.front().text
                                       : "<" + std::to_string(ui.messages.size()) + " messages>";
    }
};

TEST_F(SaveErrorTest, PermissionDeniedNamesTheFileAndTheReason) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    const std::filesystem::path locked = folder / "locked";
    std::filesystem::create_directory(locked);
    // The child may have to drop to another user, who must be able to reach the folder.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all |
                                             std::filesystem::perms::group_exec |
                                             std::filesystem::perms::others_exec);
    std::filesystem::permissions(
        locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                    std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                    std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    const std::string target = (locked / "out.wav").string();
    const std::string expected = FormatText(T::kCannotSave, target, T::kAccessDenied);
    const int result = RunInChild([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return kSkip;
        }
        if (::access(locked.c_str(), W_OK) == 0) {
            return kSkip; // this user may write anywhere
        }
        dialogs.saveAs.push_back({target, nullptr, 0});
        if (document->SaveAs() || FileExists(target)) {
            return 2;
        }
        return OnlyMessage() == expected ? 0 : 3;
    });
    if (result == kSkip) {
        GTEST_SKIP() << "no user without write access to a read-only folder is available";
    }
    EXPECT_EQ(result, 0) << "expected the message: " << expected;
}

// A limit on the file's size is no full disk: the message names the file that could not be
// written, never the temporary file the save was going through, and says why, whether the
// built-in writers or a plug-in's own thread met the limit.
TEST_F(SaveErrorTest, AFileSizeLimitIsReportedForTheTargetAndKeepsTheOldFile) {
    const bool movies = LoadPlugins();
    const std::string wave = CopyToFolder(kStereo44100, "movie.wav");
    auto edited = Open(wave);
    ASSERT_TRUE(edited);
    edited->SetSelection(0, 1);
    ASSERT_TRUE(edited->OnDelete());
    auto built = BuildFrom(Corpus(kGradient24), 3);
    ASSERT_TRUE(built);
    struct Case {
        CMirastelDoc* document;
        std::string target; // empty: Save over the document's own file
        rlim_t limit;
    };
    std::vector<Case> cases = {{edited.get(), {}, 16384}, {built.get(), InFolder("f.bmp"), 4096}};
    if (movies) {
        cases.push_back({built.get(), InFolder("built.avi"), 4096});
    }
    for (const Case& c : cases) {
        const std::string target = c.target.empty() ? wave : c.target;
        SCOPED_TRACE(target);
        ui.messages.clear();
        const std::vector<uint8_t> original = ReadAll(wave);
        const std::string expected = FormatText(T::kCannotSave, target, T::kTooLargeReason);
        const int result = RunInChild([&] {
            // Writing past the limit fails with EFBIG instead of killing the process.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{c.limit, c.limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                return kSkip;
            }
            if (!c.target.empty()) {
                dialogs.saveAs.push_back({c.target, nullptr, 0});
            }
            if (c.target.empty() ? c.document->OnFileSave() : c.document->SaveAs()) {
                return 2;
            }
            if (OnlyMessage() != expected) {
                std::fprintf(stderr, "message: %s\n", OnlyMessage().c_str());
                return 3;
            }
            return TemporaryFiles(folder).empty() && ReadAll(wave) == original ? 0 : 4;
        });
        if (result == kSkip) {
            GTEST_SKIP() << "the file-size limit cannot be set";
        }
        EXPECT_EQ(result, 0) << "expected the message: " << expected;
        EXPECT_EQ(ReadAll(wave), original);
        EXPECT_TRUE(TemporaryFiles(folder).empty());
        EXPECT_FALSE(FileExists(InFolder("f0.bmp")));
    }
}

// A name that is no file, or whose links loop, is refused with what is wrong with it, for a
// single file and for a file of a series; the pipe stays a pipe and nothing is left beside it.
TEST_F(SaveErrorTest, NamesThatAreNoFileOrLoopAreRefusedWithTheirReason) {
    const std::filesystem::path pipe = folder / "pipe.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_symlink("pipe.wav", folder / "to-pipe.wav");
    std::filesystem::create_symlink("pipe.wav", folder / "series1.bmp");
    std::filesystem::create_symlink("loop2.wav", folder / "loop1.wav");
    std::filesystem::create_symlink("loop1.wav", folder / "loop2.wav");
    auto sound = Open(Corpus(kStereo44100));
    ASSERT_TRUE(sound);
    auto built = BuildFrom(Corpus(kGradient24), 3);
    ASSERT_TRUE(built);
    const struct {
        CMirastelDoc* document;
        std::string target;
        std::string_view reason;
    } cases[] = {
        {sound.get(), pipe.string(), T::kNotRegularReason},
        {sound.get(), InFolder("to-pipe.wav"), T::kNotRegularReason},
        {built.get(), InFolder("series.bmp"), T::kNotRegularReason},
        {sound.get(), InFolder("loop1.wav"), T::kLinkLoopReason},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ui.messages.clear();
        dialogs.saveAs.push_back({c.target, nullptr, 0});
        EXPECT_FALSE(c.document->SaveAs());
        EXPECT_EQ(OnlyMessage(), FormatText(T::kCannotSave, c.target, c.reason));
        EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(pipe)));
        EXPECT_TRUE(TemporaryFiles(folder).empty());
        EXPECT_FALSE(FileExists(InFolder("series0.bmp")));
    }
}

TEST_F(SaveErrorTest, AFullFileSystemSaysTheDriveIsFull) {
    auto document = Open(Corpus(kStereo44100));
    ASSERT_TRUE(document);
    const std::filesystem::path small = folder / "small";
    std::filesystem::create_directory(small);
    const std::string target = (small / "out.wav").string();
    const std::string expected = FormatText(T::kDriveFull, target, small.string());
    const int result = RunInChild([&] {
        // A mount of our own, seen only by this child.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", small.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
            return kSkip;
        }
        const int fd = ::open((small / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
        std::vector<char> block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
        dialogs.saveAs.push_back({target, nullptr, 0});
        if (document->SaveAs()) {
            return 2;
        }
        return OnlyMessage() == expected ? 0 : 3;
    });
    if (result == kSkip) {
        GTEST_SKIP() << "no private tmpfs can be mounted here";
    }
    EXPECT_EQ(result, 0) << "expected the message: " << expected;
}

// A series that runs out of room part way leaves the series that was there as it was, and
// none of the new files, under their names or beside them.
TEST_F(SaveErrorTest, ASeriesThatRunsOutOfRoomLeavesTheOldSeries) {
    auto older = BuildFrom(Corpus(kGradient24), 5);
    auto newer = BuildFrom(Corpus("images/im_bmp3-8_64x48_256c.bmp"), 5);
    ASSERT_TRUE(older && newer);
    const std::filesystem::path small = folder / "small";
    std::filesystem::create_directory(small);
    const std::string target = (small / "f.bmp").string();
    const int result = RunInChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", small.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0) {
            return kSkip;
        }
        dialogs.saveAs.push_back({target, nullptr, 0});
        if (!older->SaveAs()) {
            return 2;
        }
        std::vector<std::vector<uint8_t>> before;
        for (int i = 0; i < 5; ++i) {
            before.push_back(ReadAll((small / ("f" + std::to_string(i) + ".bmp")).string()));
        }
        // Room for about one more frame, not five.
        const std::string filler = (small / "filler").string();
        const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT, 0600);
        std::vector<char> block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
        }
        const off_t full = ::lseek(fd, 0, SEEK_END);
        if (fd < 0 || ::ftruncate(fd, full > 20480 ? full - 20480 : 0) != 0) {
            return 5;
        }
        ::close(fd);
        ui.messages.clear();
        dialogs.saveAs.push_back({target, nullptr, 0});
        if (newer->SaveAs()) {
            return 3;
        }
        for (int i = 0; i < 5; ++i) {
            if (ReadAll((small / ("f" + std::to_string(i) + ".bmp")).string()) != before[i]) {
                return 4;
            }
        }
        if (!TemporaryFiles(small).empty() || ui.messages.size() != 1 ||
            ui.messages.front().text.rfind("Mirastel cannot save the file " + target, 0) != 0) {
            return 6;
        }
        return 0;
    });
    if (result == kSkip) {
        GTEST_SKIP() << "no private tmpfs can be mounted here";
    }
    EXPECT_EQ(result, 0);
}

// What stops an export before anything could be written is said as it is, for the file the
// user chose, whether or not that file exists already.
TEST_F(SaveErrorTest, ReadFailuresAndEmptyMoviesAreNotReportedAsAFullDisk) {
    const std::string empty = InFolder("empty.wav");
    {
        // A wave header whose data chunk holds no sound.
        const uint8_t header[44] = {'R', 'I', 'F',  'F',  36,  0,   0,    0,    'W', 'A', 'V',
                                    'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                    1,   0,   0x22, 0x56, 0,   0,   0x44, 0xAC, 0,   0,   2,
                                    0,   16,  0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
        std::ofstream out(empty, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof(header));
    }
    const std::string existing = CopyToFolder(kStereo44100, "existing.wav");
    // A movie built from three stills, the middle one of which has gone since.
    std::vector<std::string> stills;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        stills.push_back(CopyToFolder(kGradient24, name));
    }
    auto built = MakeDocument();
    ASSERT_TRUE(built->Build(stills, 15));
    std::filesystem::remove(stills[1]);
    const struct {
        std::string in; // empty: the built movie
        std::string target;
        std::string reason;
    } cases[] = {
        {empty, InFolder("out.wav"), std::string(T::kNoFramesReason)},
        {empty, existing, std::string(T::kNoFramesReason)},
        {{}, InFolder("out.bmp"), FormatText(T::kUnreadableFrameReason, "1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in + " -> " + c.target);
        ui.messages.clear();
        std::unique_ptr<CMirastelDoc> opened = c.in.empty() ? nullptr : Open(c.in);
        CMirastelDoc* document = c.in.empty() ? built.get() : opened.get();
        ASSERT_NE(document, nullptr);
        const bool existed = FileExists(c.target);
        const std::vector<uint8_t> before = ReadAll(c.target);
        dialogs.saveAs.push_back({c.target, nullptr, 0});
        EXPECT_FALSE(document->SaveAs());
        EXPECT_EQ(OnlyMessage(), FormatText(T::kCannotSave, c.target, c.reason));
        EXPECT_EQ(FileExists(c.target), existed);
        EXPECT_EQ(ReadAll(c.target), before);
        EXPECT_TRUE(TemporaryFiles(folder).empty());
    }
}

} // namespace
