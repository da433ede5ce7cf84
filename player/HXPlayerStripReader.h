// The strip's reads of a movie through its player: between the player's own reads, and none
// while it plays, so that playing never waits for a picture of the strip.
#pragma once

#include "HXStripReader.h"

class HXPlayer;

class HXPlayerStripReader final : public HXStripReader {
public:
    explicit HXPlayerStripReader(HXPlayer& player) : m_player(player) {}

    bool BeginReads() override;
    void EndReads() override;
    HXStripRead ReadPicture(int32_t frame, int width, int height, HXStripPicture& picture) override;
    HXStripRead ReadSound(int32_t frame, std::span<HXSoundLevel> bins) override;
    int32_t KeyFrame(int32_t frame) override;

private:
    HXPlayer& m_player;
};
