// Builds a small movie in memory, stacks two sources on it, reads frames through the chain,
// undoes and redoes, and prints one line per step. Runs without any window.
#include <cstdio>
#include <memory>
#include <string>

#include "HXPackedBitmap.h"
#include "HXSoundBuffer.h"
#include "HXStreamInfo.h"
#include "HXVideoSourceManager.h"
#include "InvertVideoSource.h"
#include "SyntheticMovieSource.h"

namespace {

int g_step = 0;

// The arguments go straight to printf, so they must match the format, and strings have to be
// passed as C strings.
template <typename... Args> void Step(const char* format, Args... args) {
    std::printf("%2d. ", ++g_step);
    std::printf(format, args...);
    std::printf("\n");
}

// The manager reports through its return value whether there is anything to undo; the placeholder
// keeps the printed line readable when there is not.
std::string UndoText(const HXVideoSourceManager& manager) {
    std::string text;
    return manager.GetUndoDescription(text) ? text : std::string("(nothing)");
}

// Stacks one more negative on the current source and makes it an entry of the undo list. It gives
// up before building anything if the manager does not agree to a change.
bool AddInvert(HXVideoSourceManager& manager) {
    if (!manager.PrepareForChange()) {
        return false;
    }
    // The input is whichever source is current at this moment, so calling the function twice
    // builds a chain rather than two sources side by side.
    auto source =
        std::make_unique<InvertVideoSource>(&manager, manager.NextId(), manager.GetCurrentIndex());
    if (!source->IsValid()) {
        return false;
    }
    const int index = manager.AddSource(std::move(source));
    // The mask limits the entry to video, as the sound passes through unchanged.
    return manager.AddActiveEntry(index, "", false, 0, -1, kMaskVideo);
}

// Reads a few frames of the current source; the video in `videoWanted`, the sound natively.
bool ReadSome(HXVideoSourceManager& manager, const MRPSTREAMINFO* videoWanted, int from, int to) {
    const int current = manager.GetCurrentIndex();
    const MRPSTREAMINFO* sound = manager.GetStreamInfo(current, 1);
    // The end is included: 0 to 2 reads three frames.
    for (int frame = from; frame <= to; ++frame) {
        HXStreamBuffers out{};
        if (!manager.ReadFrame(current, HXWantedStreams{videoWanted, sound}, out, frame, -1,
                               false)) {
            Step("reading frame %d failed", frame);
            return false;
        }
        // The casts are unchecked and rely on slot 0 being video and slot 1 sound, the order used
        // in the request above. The buffers are borrowed, so nothing is freed here.
        const auto* picture = static_cast<const HXPackedBitmap*>(out[0]);
        const auto* samples = static_cast<const HXSoundBuffer*>(out[1]);
        // The sound shows which frame arrived: frame 2 starts with sample 0x82, however many
        // Invert sources lie between.
        Step("frame %d from source %d: %d-bit picture, first pixel byte %u; %u sound bytes, first "
             "sample 0x%02X",
             frame, current, picture->BitCount(), picture->GetBits()[0], samples->GetValidLength(),
             samples->GetData()[0]);
    }
    return true;
}

} // namespace

int main() {
    std::printf("mirastel-demo: a walk through the frame-source pipeline\n");
    // Declared before the manager that refers to it, so it is destroyed after it.
    HXConsoleUserInterface ui;
    HXVideoSourceManager manager(ui);

    // The defaults give 30 frames of 64x48 at 66666 microseconds each, about 15 frames per second.
    const SyntheticMovieSource::Shape shape;
    const int movie = manager.AddSource(
        std::make_unique<SyntheticMovieSource>(&manager, manager.NextId(), shape));
    manager.AddActiveEntry(movie, "Load: synthetic movie", true, 0, -1, kMaskBoth);
    const MRPMOVIEINFO* info = manager.GetCurrentMovieInfo();
    MRPBITMAPINFOHEADER header{};
    manager.GetVideoHeader(header);
    Step("opened a synthetic movie as source %d: %d frames at %s fps, %dx%d %d-bit video, %s",
         movie, info->frames, FramesPerSecondText(info->frameDuration).c_str(), header.biWidth,
         header.biHeight, header.biBitCount, manager.HasSound() ? "with sound" : "no sound");

    if (!AddInvert(manager) || !AddInvert(manager)) {
        Step("could not add the invert sources");
        return 1;
    }
    Step("added two Invert sources; current source %d, %d entries, undo offers \"%s\"",
         manager.GetCurrentIndex(), manager.GetEntryCount(), UndoText(manager).c_str());

    const int current = manager.GetCurrentIndex();
    // A copy, because the next lines edit the description and the source's own must stay 8-bit.
    HXStreamInfoPtr trueColour = manager.CopyStreamInfo(current, 0);
    StreamInfoImageHeader(trueColour.get())->biBitCount = 24;
    // The copied size would describe 8-bit rows. Zero is allowed for uncompressed bitmaps and
    // leaves the size to be worked out from width, height and depth.
    StreamInfoImageHeader(trueColour.get())->biSizeImage = 0;
    const MRPSTREAMINFO* videoWanted = trueColour.get();
    if (manager.OpenStream(current, 0, videoWanted)) {
        Step("opened the video stream as 24-bit: a conversion stage turns 8-bit frames into "
             "true colour");
    } else {
        Step("24-bit conversion is unavailable here; opening the video in its own 8-bit format");
        // The variable must follow the format that was really opened, since the reads and the
        // close below pass it on.
        videoWanted = manager.GetStreamInfo(current, 0);
        if (!manager.OpenStream(current, 0, videoWanted)) {
            Step("opening the video stream failed");
            return 1;
        }
    }
    if (!manager.OpenStream(current, 1, manager.GetStreamInfo(current, 1))) {
        Step("opening the sound stream failed");
        return 1;
    }
    Step("opened the sound stream in its own format");
    if (!ReadSome(manager, videoWanted, 0, 2)) {
        return 1;
    }
    // Each stream is closed with the same description it was opened with.
    manager.CloseStream(current, 0, videoWanted);
    manager.CloseStream(current, 1, manager.GetStreamInfo(current, 1));
    // Looks at the movie and both Invert sources, so it shows whether closing the top of the chain
    // also released the inputs below.
    Step("closed both streams; every source idle: %s",
         manager.HasOpenStreams(0) || manager.HasOpenStreams(1) || manager.HasOpenStreams(2)
             ? "no"
             : "yes");
    Step("ready for a change: %s", manager.PrepareForChange() ? "yes" : "no");

    // Fetched before the undo, because afterwards the manager describes a different step.
    const std::string undone = UndoText(manager);
    manager.Undo();
    Step("undid \"%s\": current source %d, redo offers it again: %s", undone.c_str(),
         manager.GetCurrentIndex(), manager.CanRedo() ? "yes" : "no");
    // The current source has changed, so the index and the stream descriptions taken earlier no
    // longer apply and are fetched again.
    const int afterUndo = manager.GetCurrentIndex();
    const MRPSTREAMINFO* native = manager.GetStreamInfo(afterUndo, 0);
    manager.OpenStream(afterUndo, 0, native);
    manager.OpenStream(afterUndo, 1, manager.GetStreamInfo(afterUndo, 1));
    // The result is kept until both streams are closed, so a failed read does not leave them open.
    const bool readOk = ReadSome(manager, native, 3, 3);
    manager.CloseStream(afterUndo, 0, native);
    manager.CloseStream(afterUndo, 1, manager.GetStreamInfo(afterUndo, 1));
    if (!readOk) {
        return 1;
    }

    manager.Redo();
    Step("redid it: current source %d, %d entries", manager.GetCurrentIndex(),
         manager.GetEntryCount());
    MRPRGBQUAD colours[16]{};
    // Passed in as the room in the array; the printed line then uses it as the number of entries
    // copied.
    uint32_t count = 16;
    manager.GetPalette(colours, count);
    // Red alone is enough, since the three channels of a grey entry are equal.
    Step("copied %u palette entries of the current movie; entry 15 is grey %u", count,
         colours[15].rgbRed);
    manager.Revert("Revert synthetic movie");
    // Both values are asked for after the revert, so the line shows the state it left behind.
    Step("reverted: current source %d, the processing script starts at entry %d",
         manager.GetCurrentIndex(), manager.GetBasePosition());
    Step("done");
    return 0;
}
