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
// written, never the temporary file the save was going through.
TEST_F(SaveErrorTest, AFileSizeLimitIsReportedForTheTargetAndKeepsTheOldFile) {
    const std::string wave = CopyToFolder(kStereo44100, "movie.wav");
    auto document = Open(wave);
    ASSERT_TRUE(document);
    document->SetSelection(0, 1);
    ASSERT_TRUE(document->OnDelete());
    const std::vector<uint8_t> original = ReadAll(wave);
    const std::string prefix = FormatText(T::kCannotSave, wave, "");
    const std::string reason = "The export filter could not write frame ";
    const int result = RunInChild([&] {
        // Writing past the limit fails with EFBIG instead of killing the process.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16384, 16384};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return kSkip;
        }
        if (document->OnFileSave()) {
            return 2;
        }
        const std::string text = OnlyMessage();
        if (text.rfind(prefix + reason, 0) != 0) {
            return 3;
        }
        return TemporaryFiles(folder).empty() && ReadAll(wave) == original ? 0 : 4;
    });
    if (result == kSkip) {
        GTEST_SKIP() << "the file-size limit cannot be set";
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadAll(wave), original);
    EXPECT_TRUE(TemporaryFiles(folder).empty());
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
