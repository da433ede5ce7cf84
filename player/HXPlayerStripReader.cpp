/*
 * Forwards the strip's reads to the side reads of HXPlayer and turns their bool results into
 * HXStripRead, with picture and sound reads answering Busy before they reach the movie while the
 * player plays.
 */
#include "HXPlayerStripReader.h"

#include "HXPlayer.h"

bool HXPlayerStripReader::BeginReads() {
    return m_player.BeginSideReads();
}

void HXPlayerStripReader::EndReads() {
    m_player.EndSideReads();
}

HXStripRead HXPlayerStripReader::ReadPicture(int32_t frame, int width, int height,
                                             HXStripPicture& picture) {
    // Busy is kept apart from Failed because HXStripModel tries a busy frame again but marks a
    // failed one as done.
    if (m_player.IsPlaying()) {
        return HXStripRead::Busy;
    }
    return m_player.SideReadPicture(frame, width, height, picture) ? HXStripRead::Done
                                                                   : HXStripRead::Failed;
}

HXStripRead HXPlayerStripReader::ReadSound(int32_t frame, std::span<HXSoundLevel> bins) {
    if (m_player.IsPlaying()) {
        return HXStripRead::Busy;
    }
    return m_player.SideReadSound(frame, bins) ? HXStripRead::Done : HXStripRead::Failed;
}

int32_t HXPlayerStripReader::KeyFrame(int32_t frame) {
    return m_player.SideKeyFrame(frame);
}
