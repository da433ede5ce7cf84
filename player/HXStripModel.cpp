/*
 * Runs a worker that picks one job at a time under m_lock, releases the lock for the read and
 * takes it again to store the result. Callers change the slots, the movie or the suspension and
 * wake the worker through m_changed. Reset and Suspend also advance m_generation, by which the
 * worker recognises a result that is out of date. The reader's streams stay open from job to job
 * and are closed when no job is left.
 */
#include "HXStripModel.h"

#include <algorithm>
#include <cstdlib>

// The thread starts in the body, when the members it uses are constructed. As m_suspended is true
// at first, it only waits until a Reset or Resume.
HXStripModel::HXStripModel(HXStripReader& reader, std::function<void()> notify,
                           std::size_t pictureBytes)
    : m_reader(reader), m_notify(std::move(notify)), m_pictureLimit(pictureBytes) {
    m_thread = std::thread([this] { Run(); });
}

// m_quit is set under the lock so that the worker cannot miss it between its test and its wait.
// The join lets a read under way finish, so the reader must outlive the model.
HXStripModel::~HXStripModel() {
    {
        std::lock_guard guard(m_lock);
        m_quit = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

// Sizes the tables for the new movie: 100 frames with sound get 100 entries in m_tried and m_heard
// and 800 bins. The slots and the picture size are kept.
void HXStripModel::Reset(int32_t frames, bool sound) {
    {
        std::lock_guard guard(m_lock);
        ++m_generation;
        m_frames = std::max(frames, 0);
        m_sound = sound;
        m_pictures.clear();
        m_pictureBytes = 0;
        m_tried.assign(static_cast<std::size_t>(m_frames), 0);
        m_heard.assign(sound ? static_cast<std::size_t>(m_frames) : 0, 0);
        m_bins.assign(sound ? static_cast<std::size_t>(m_frames) * kBinsPerFrame : 0, {});
        m_nextSound = 0;
        m_suspended = false;
    }
    m_changed.notify_all();
}

// Advancing the generation discards the read under way; its frame stays unmarked and is read again
// after a Resume. The worker itself closes the streams, so calling this from the notify callback
// could wait for ever.
void HXStripModel::Suspend() {
    std::unique_lock lock(m_lock);
    m_suspended = true;
    ++m_generation;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_reading && !m_open; });
}

void HXStripModel::Resume() {
    {
        std::lock_guard guard(m_lock);
        m_suspended = false;
    }
    m_changed.notify_all();
}

void HXStripModel::SetSlots(std::vector<Slot> places, int width, int height) {
    {
        std::lock_guard guard(m_lock);
        if (width != m_width || height != m_height) {
            // Pictures of another size are made again for the new one.
            m_pictures.clear();
            m_pictureBytes = 0;
            // Failed frames are forgotten too, and get another try at the new size.
            std::fill(m_tried.begin(), m_tried.end(), 0);
        }
        m_slots = std::move(places);
        m_width = width;
        m_height = height;
    }
    m_changed.notify_all();
}

// Walks the stored frames inside the slot and copies out the nearest, so the caller needs no lock
// afterwards. On a tie the earlier frame stays: in slot 10..20 with pictures at 12 and 18, 12 is
// taken.
bool HXStripModel::GetPicture(const Slot& slot, HXStripPicture& picture) const {
    std::lock_guard guard(m_lock);
    const int32_t middle = slot.first + (slot.last - slot.first) / 2;
    const HXStripPicture* best = nullptr;
    for (auto it = m_pictures.lower_bound(slot.first);
         it != m_pictures.end() && it->first <= slot.last; ++it) {
        if (best == nullptr || std::abs(it->first - middle) < std::abs(best->frame - middle)) {
            best = &it->second;
        }
    }
    if (best == nullptr) {
        return false;
    }
    picture = *best;
    return true;
}

bool HXStripModel::GetLevel(int64_t from, int64_t to, HXSoundLevel& level) const {
    std::lock_guard guard(m_lock);
    level = {};
    bool any = false;
    const auto bins = static_cast<int64_t>(m_bins.size());
    // A column narrower than one bin still gets one. Bins 16 to 24 are the 8 bins of frame 2.
    to = std::max(to, from + 1);
    for (int64_t bin = std::max<int64_t>(from, 0); bin < std::min(to, bins); ++bin) {
        // A frame whose sound could not be read counts as heard, with empty bins, so it gives true
        // and silence.
        if (m_heard[static_cast<std::size_t>(bin / kBinsPerFrame)] != 0) {
            level.Add(m_bins[static_cast<std::size_t>(bin)]);
            any = true;
        }
    }
    return any;
}

int32_t HXStripModel::GetFrames() const {
    std::lock_guard guard(m_lock);
    return m_frames;
}

std::size_t HXStripModel::PictureBytes() const {
    std::lock_guard guard(m_lock);
    return m_pictureBytes;
}

bool HXStripModel::IsIdle() const {
    std::lock_guard guard(m_lock);
    int32_t frame = 0;
    Slot slot{};
    // NextJob changes only m_nextSound, moving it past frames already heard, so calling it from a
    // const method does not alter the results.
    return !m_reading &&
           (m_suspended || const_cast<HXStripModel*>(this)->NextJob(frame, slot) == Job::None);
}

HXStripModel::Job HXStripModel::NextJob(int32_t& frame, Slot& slot) {
    if (m_width > 0 && m_height > 0) {
        for (const Slot& s : m_slots) {
            const int32_t first = std::clamp(s.first, 0, m_frames - 1);
            const int32_t last = std::clamp(s.last, first, m_frames - 1);
            if (m_frames == 0) {
                break;
            }
            const auto begin = m_tried.begin() + first;
            const auto end = m_tried.begin() + last + 1;
            // One try anywhere in a slot settles it, even a failed one, so a slot of 100 frames
            // costs a single picture. Sound comes only after the slots are settled.
            if (std::find(begin, end, 1) == end) {
                slot = {first, last};
                return Job::Picture;
            }
        }
    }
    while (m_nextSound < static_cast<int32_t>(m_heard.size()) &&
           m_heard[static_cast<std::size_t>(m_nextSound)] != 0) {
        ++m_nextSound;
    }
    if (m_nextSound < static_cast<int32_t>(m_heard.size())) {
        frame = m_nextSound;
        return Job::Sound;
    }
    return Job::None;
}

void HXStripModel::Run() {
    std::unique_lock lock(m_lock);
    while (!m_quit) {
        int32_t frame = 0;
        Slot slot{};
        const Job job = m_suspended ? Job::None : NextJob(frame, slot);
        if (job == Job::None) {
            if (m_open) {
                m_reading = true;
                lock.unlock();
                m_reader.EndReads();
                lock.lock();
                m_reading = false;
                m_open = false;
                m_changed.notify_all();
                // The lock was released for EndReads, so new work may have arrived: look again
                // before waiting.
                continue;
            }
            m_changed.wait(lock);
            continue;
        }
        // Compared after the read. An unchanged generation also means that the tables still have
        // the size the frame was chosen for.
        const uint64_t generation = m_generation;
        const int width = m_width;
        const int height = m_height;
        const bool open = m_open;
        m_reading = true;
        lock.unlock();

        const bool opened = open || m_reader.BeginReads();
        HXStripPicture picture;
        std::array<HXSoundLevel, kBinsPerFrame> bins{};
        HXStripRead result = HXStripRead::Failed;
        if (opened && job == Job::Picture) {
            // A slot of many frames shows the key frame nearest its middle: it decodes on its
            // own, so a first row of pictures is quick however long the movie.
            frame = slot.first;
            if (slot.last > slot.first) {
                const int32_t key = m_reader.KeyFrame(slot.first + (slot.last - slot.first) / 2);
                // For slot 100..199 the middle is 149: a key frame at 140 is used, while one at 96
                // lies outside and gives way to frame 100.
                frame = key >= slot.first && key <= slot.last ? key : slot.first;
            }
            result = m_reader.ReadPicture(frame, width, height, picture);
            picture.frame = frame;
        } else if (opened) {
            result = m_reader.ReadSound(frame, bins);
        }
        const bool read = result == HXStripRead::Done;

        lock.lock();
        m_reading = false;
        m_open = opened;
        bool stored = false;
        // A busy read marks nothing, so the same work is still wanted in the next round. The wait
        // keeps the loop from spinning, and a change can end it early.
        if (result == HXStripRead::Busy) {
            // The movie plays: the reads go on once it stops.
            m_changed.wait_for(lock, std::chrono::milliseconds(100));
        } else if (generation == m_generation) {
            if (!opened) {
                // No movie to read: nothing more is tried until the next Reset.
                m_suspended = true;
            } else if (job == Job::Picture) {
                m_tried[static_cast<std::size_t>(frame)] = 1;
                if (read && width == m_width && height == m_height) {
                    StorePicture(std::move(picture));
                    stored = true;
                }
            } else {
                // Marked even after a failure, or NextJob would offer this frame for ever.
                m_heard[static_cast<std::size_t>(frame)] = 1;
                if (read) {
                    // Frame 5 fills bins 40 to 47.
                    std::copy(bins.begin(), bins.end(),
                              m_bins.begin() + static_cast<std::ptrdiff_t>(frame) * kBinsPerFrame);
                    stored = true;
                }
            }
        }
        // Suspend may be waiting for m_reading to fall.
        m_changed.notify_all();
        if (stored && m_notify) {
            // The callback runs without the lock, so it may call GetPicture or GetLevel, which
            // take it.
            lock.unlock();
            m_notify();
            lock.lock();
        }
    }
    if (m_open) {
        lock.unlock();
        m_reader.EndReads();
        lock.lock();
        m_open = false;
    }
}

// Called with the lock held. A picture replacing another of the same frame first gives back the
// old one's bytes, which keeps the total exact.
void HXStripModel::StorePicture(HXStripPicture picture) {
    const int32_t frame = picture.frame;
    auto [it, added] = m_pictures.try_emplace(frame);
    if (!added) {
        m_pictureBytes -= it->second.Bytes();
    }
    it->second = std::move(picture);
    m_pictureBytes += it->second.Bytes();
    DropFarPictures();
}

// The map is sorted by frame, so the farthest picture is at one of its ends. With slots over
// 100..200 the centre is 150: of pictures at 20 and 250, 20 goes first. At least one picture per
// slot is kept, even above the limit.
void HXStripModel::DropFarPictures() {
    if (m_slots.empty()) {
        return;
    }
    const int64_t centre = (int64_t{m_slots.front().first} + m_slots.back().last) / 2;
    while (m_pictureBytes > m_pictureLimit && m_pictures.size() > m_slots.size()) {
        auto first = m_pictures.begin();
        auto last = std::prev(m_pictures.end());
        auto far = std::abs(first->first - centre) >= std::abs(last->first - centre) ? first : last;
        m_pictureBytes -= far->second.Bytes();
        m_pictures.erase(far);
    }
}
