// Files from our writers as another program reads them: FFmpeg's decoders, when installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "HXImageFile.h"
#include "HXImageTestSupport.h"

namespace {

// Saves noise frames as BMP, TGA and PCX at 8 and 24 bits, lets an installed ffmpeg turn each file
// into raw RGB bytes over a pipe, and compares those with the frame's own colours. The program is
// looked up along PATH, and an empty result makes the test skip instead of fail. The decoder
// shares no code with the writers, so a mistake that our own reader would mirror still shows up.
std::string FindFfmpeg() {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        // The last folder has no colon after it, so the clamp to size() ends it at the end of the
        // string. With "/usr/bin:/bin", end is 8 and then 13; start becomes 14, past the size, and
        // the loop stops.
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/ffmpeg";
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

// The picture as FFmpeg decodes it to R G B bytes; the paths come from the test's own folder.
bool DecodeWithFfmpeg(const std::string& ffmpeg, const std::string& file,
                      std::vector<uint8_t>& rgb) {
    const std::string command = "'" + ffmpeg + "' -v error -nostdin -i '" + file +
                                "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    uint8_t buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        rgb.insert(rgb.end(), buffer, buffer + got);
    }
    const int status = ::pclose(pipe);
    // Bytes already read don't count as success: a decoder that fails halfway is reported by its
    // exit status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(ImageIndependentReader, FfmpegReadsWhatWeWrite) {
    const std::string ffmpeg = FindFfmpeg();
    if (ffmpeg.empty()) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    ScratchFolder folder("imaging-ffmpeg");
    const std::pair<HXImageFileType, const char*> types[] = {{HXImageFileType::Bmp, "bmp"},
                                                             {HXImageFileType::Tga, "tga"},
                                                             {HXImageFileType::Pcx, "pcx"}};
    uint32_t seed = 100;
    for (const auto& [type, extension] : types) {
        for (uint16_t bits : {uint16_t{8}, uint16_t{24}}) {
            SCOPED_TRACE(std::string(extension) + " " + std::to_string(bits));
            // The seed runs from 100 to 105, so the six files hold different noise and a failure
            // can be repeated.
            const auto frame = MakeNoiseFrame(17, 9, bits, seed++);
            const std::string path =
                (folder.Path() / ("f" + std::to_string(bits) + "." + extension)).string();
            ASSERT_TRUE(HXSaveImageFile(*frame, path, type));
            std::vector<uint8_t> rgb;
            ASSERT_TRUE(DecodeWithFfmpeg(ffmpeg, path, rgb));
            EXPECT_EQ(rgb, FrameToRgb(*frame));
        }
    }
}
