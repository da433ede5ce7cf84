// ZSoft Paintbrush files: 1-bit, 2/4-bit packed or planar, 8-bit with the 256-colour table at
// the end, and 24-bit as three planes (a fourth, alpha, plane is dropped).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "HXImageFile.h"

class HXPackedBitmap;

bool HXIsPcxData(std::span<const uint8_t> bytes);
bool HXReadPcxInfo(std::span<const uint8_t> bytes, HXImageFileInfo& info);
std::unique_ptr<HXPackedBitmap> HXDecodePcx(std::span<const uint8_t> bytes);
