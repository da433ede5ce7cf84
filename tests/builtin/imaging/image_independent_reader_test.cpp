// Files from our writers as other programs read them: FFmpeg, Pillow and ImageMagick, each
// when installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "HXImageFile.h"
#include "image_test_support.h"

namespace {

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string candidate = folders.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

// The picture as R G B bytes from a decoder command; the paths come from the test's own folder.
bool DecodeWith(const std::string& command, std::vector<uint8_t>& rgb) {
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
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool HasPillow(const std::string& python) {
    return !python.empty() &&
           std::system(("'" + python + "' -c 'import PIL' >/dev/null 2>&1").c_str()) == 0;
}

// Debian may ship a `convert` that only says ImageMagick is missing.
bool IsImageMagick(const std::string& convert) {
    if (convert.empty()) {
        return false;
    }
    std::vector<uint8_t> text;
    DecodeWith("'" + convert + "' -version 2>/dev/null", text);
    const std::string banner(text.begin(), text.end());
    return banner.rfind("Version: ImageMagick", 0) == 0;
}

// Writes 8-bit and 24-bit frames in each format and compares what `decode(path)` gives back.
template <typename Decode> void CheckEveryWrittenForm(const char* folderName, Decode decode) {
    ScratchFolder folder(folderName);
    const std::pair<HXImageFileType, const char*> types[] = {{HXImageFileType::Bmp, "bmp"},
                                                             {HXImageFileType::Tga, "tga"},
                                                             {HXImageFileType::Pcx, "pcx"}};
    uint32_t seed = 100;
    for (const auto& [type, extension] : types) {
        for (uint16_t bits : {uint16_t{8}, uint16_t{24}}) {
            SCOPED_TRACE(std::string(extension) + " " + std::to_string(bits));
            const auto frame = MakeNoiseFrame(17, 9, bits, seed++);
            const std::string path =
                (folder.Path() / ("f" + std::to_string(bits) + "." + extension)).string();
            ASSERT_TRUE(HXSaveImageFile(*frame, path, type));
            std::vector<uint8_t> rgb;
            ASSERT_TRUE(DecodeWith(decode(path), rgb));
            EXPECT_EQ(rgb, FrameToRgb(*frame));
        }
    }
}

} // namespace

TEST(ImageIndependentReader, FfmpegReadsWhatWeWrite) {
    const std::string ffmpeg = FindProgram("ffmpeg");
    if (ffmpeg.empty()) {
        GTEST_SKIP() << "ffmpeg is not installed";
    }
    CheckEveryWrittenForm("imaging-ffmpeg", [&](const std::string& file) {
        return "'" + ffmpeg + "' -v error -nostdin -i '" + file +
               "' -f rawvideo -pix_fmt rgb24 - 2>/dev/null";
    });
}

TEST(ImageIndependentReader, PillowReadsWhatWeWrite) {
    // The system's Python carries Debian's Pillow even where another Python comes first.
    std::string python = FindProgram("python3");
    if (!HasPillow(python)) {
        python = "/usr/bin/python3";
    }
    if (!HasPillow(python)) {
        GTEST_SKIP() << "Pillow is not installed";
    }
    CheckEveryWrittenForm("imaging-pillow", [&](const std::string& file) {
        return "'" + python +
               "' -c 'import sys; from PIL import Image; "
               "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(\"RGB\").tobytes())' '" +
               file + "' 2>/dev/null";
    });
}

TEST(ImageIndependentReader, ImageMagickReadsWhatWeWrite) {
    const std::string convert = FindProgram("convert");
    if (!IsImageMagick(convert)) {
        GTEST_SKIP() << "ImageMagick is not installed";
    }
    // ImageMagick keeps a Targa's bottom-up row order as an orientation tag and hands the rows
    // out as stored unless asked to apply it.
    CheckEveryWrittenForm("imaging-imagemagick", [&](const std::string& file) {
        return "'" + convert + "' '" + file + "' -auto-orient -depth 8 rgb:- 2>/dev/null";
    });
}
