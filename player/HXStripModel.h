// What the strip under the transport bar shows, made on a thread of its own: small pictures of
// the frames the strip's slots stand for (key frames first while a slot covers many frames)
// and the sound's level in a few bins per frame, from which the strip draws the peak and RMS
// of each pixel column. Pictures are kept within a memory bound, the ones farthest from what
// the strip shows going first; the sound's levels of a 10-minute movie take a few MiB.
//
// The interface thread sets what the strip shows and reads results under the model's lock,
// which no read of the movie holds: nothing the window does waits for a read.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "HXSoundLevel.h"
#include "HXStripPicture.h"
#include "HXStripReader.h"

class HXStripModel {
public:
    static constexpr int kBinsPerFrame = 8;
    static constexpr std::size_t kDefaultPictureBytes = std::size_t{128} << 20;

    // notify: called on the model's thread after new results, to have the strip repainted.
    HXStripModel(HXStripReader& reader, std::function<void()> notify,
                 std::size_t pictureBytes = kDefaultPictureBytes);
    ~HXStripModel();
    HXStripModel(const HXStripModel&) = delete;
    HXStripModel& operator=(const HXStripModel&) = delete;

    // Starts over for a movie of `frames` frames (with sound or not), forgetting every result,
    // and lets the thread work again after a Suspend.
    void Reset(int32_t frames, bool sound);
    // Waits until no read is under way and the movie's streams are closed; nothing is read
    // until the next Reset. Before the movie's chain changes.
    void Suspend();
    // Lets the thread go on after a Suspend with what it had, for when the movie did not
    // change after all; nothing happens when no movie was set.
    void Resume();

    struct Slot {
        int32_t first; // the frames a picture slot stands for, first..last
        int32_t last;
        bool operator==(const Slot&) const = default;
    };
    // The picture slots the strip shows, each picture width x height: read first.
    void SetSlots(std::vector<Slot> places, int width, int height);

    // A picture of a frame inside the slot, the one nearest its middle; false when none is
    // made yet.
    bool GetPicture(const Slot& slot, HXStripPicture& picture) const;
    // The level of the sound from bin `from` to bin `to` (kBinsPerFrame bins a frame, `to`
    // excluded, at least one bin); false while none of it is measured.
    bool GetLevel(int64_t from, int64_t to, HXSoundLevel& level) const;
    int32_t GetFrames() const;
    // Bytes the pictures take now.
    std::size_t PictureBytes() const;
    // Whether the thread has nothing left to do for what the strip shows (for tests).
    bool IsIdle() const;

private:
    enum class Job { None, Sound, Picture };
    void Run();
    // Under the lock: the next thing to read.
    Job NextJob(int32_t& frame, Slot& slot);
    void StorePicture(HXStripPicture picture);
    void DropFarPictures();

    HXStripReader& m_reader;
    std::function<void()> m_notify;
    const std::size_t m_pictureLimit;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_quit = false;
    bool m_suspended = true;
    bool m_reading = false;
    bool m_open = false;       // the reader's streams are open
    uint64_t m_generation = 0; // counts Resets, so a read started before one is not stored
    int32_t m_frames = 0;
    bool m_sound = false;
    std::vector<Slot> m_slots;
    int m_width = 0;
    int m_height = 0;
    std::map<int32_t, HXStripPicture> m_pictures;
    std::size_t m_pictureBytes = 0;
    std::vector<char> m_tried; // per frame: a picture read was tried (failed or made)
    std::vector<char> m_heard; // per frame: its sound was measured (or could not be)
    std::vector<HXSoundLevel> m_bins;
    int32_t m_nextSound = 0;
    std::thread m_thread;
};
