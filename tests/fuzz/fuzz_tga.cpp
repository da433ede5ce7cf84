// The TGA reader on arbitrary bytes, told they are TGA.
#include <cstdint>
#include <span>

#include "HXImageFile.h"
#include "HXPackedBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto frame = HXDecodeImage(std::span(data, size), HXImageFileType::Tga);
    if (frame) {
        // Touch every pixel byte so a frame shorter than its header says is caught.
        volatile uint8_t sum = 0;
        for (uint32_t i = 0; i < frame->GetImageSize(); ++i) {
            sum = static_cast<uint8_t>(sum + frame->GetBits()[i]);
        }
    }
    return 0;
}
