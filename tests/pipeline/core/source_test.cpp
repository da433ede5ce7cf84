// The source contract as every source inherits it: open counts, shared formats, the idle event.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "HXExclusiveObject.h"
#include "fake_video_source.h"

namespace {

// Drives a fake source directly, without a manager, through opening, reading and closing. Each
// successful open raises the count of its stream, and the first opener settles the format that
// later ones share. A read needs every wanted stream to be open, and the idle event is set again
// only once all counts are back at zero. The lock tests check that a lock's count matches the
// entries it holds, so that its destructor can leave them all.
FakeMovie VideoAndSound() {
    FakeMovie movie;
    movie.sound = true;
    return movie;
}

// The result only borrows both descriptions, so the caller keeps them alive during the read. A
// null entry means that the stream is not wanted, and its output stays null.
HXWantedStreams Want(const MRPSTREAMINFO* video, const MRPSTREAMINFO* sound = nullptr) {
    return HXWantedStreams{video, sound};
}

TEST(VideoSource, StreamInfoPastTheLastStreamIsNull) {
    FakeVideoSource source(nullptr, 0, VideoAndSound());
    EXPECT_NE(source.GetStreamInfo(1), nullptr);
    EXPECT_EQ(source.GetStreamInfo(2), nullptr);
    EXPECT_EQ(source.GetStreamInfo(-1), nullptr);
    EXPECT_EQ(source.CopyStreamInfo(2), nullptr);
    EXPECT_EQ(source.GetMovieInfo()->streams, 2);
}

TEST(VideoSource, NativeOrWildcardWantedFormatNeedsNoStage) {
    FakeVideoSource source(nullptr, 0);
    HXStreamInfoPtr wildcard = source.CopyStreamInfo(0);
    // CopyStreamInfo hands out a separate description, so it can be edited here without changing
    // the source's own format.
    StreamInfoImageHeader(wildcard.get())->biBitCount = MRP_ANY_BIT_COUNT;
    StreamInfoImageHeader(wildcard.get())->biCompression = MRP_ANY_COMPRESSION;
    HXStreamInfoPtr native = source.CopyStreamInfo(0);

    // A null wanted format is the third way to ask for the native one.
    const std::array<const MRPSTREAMINFO*, 3> wantedFormats{native.get(), wildcard.get(), nullptr};
    for (const MRPSTREAMINFO* wanted : wantedFormats) {
        ASSERT_TRUE(source.OpenStream(0, wanted));
        HXStreamBuffers out{};
        ASSERT_TRUE(source.ReadFrame(Want(native.get()), out, 3, -1, false));
        // Without a stage the reader gets the source's own buffer, untouched.
        EXPECT_EQ(out[0], source.OwnBuffer(0));
        EXPECT_EQ(static_cast<HXPackedBitmap*>(out[0])->GetBits()[0], 3);
        EXPECT_EQ(out[1], nullptr);
        // Closing in each round is essential: with the stream still open, the next open would
        // share the existing format and its own wanted format would go untested.
        ASSERT_TRUE(source.CloseStream(0, wanted));
    }
}

TEST(VideoSource, LaterOpenersShareTheFirstFormat) {
    FakeVideoSource source(nullptr, 0);
    HXStreamInfoPtr native = source.CopyStreamInfo(0);
    // 24 bits against the native 8, so a conversion would be needed if this format were honoured.
    HXStreamInfoPtr deeper = MakeVideoStreamInfo(MakeImageHeader(4, 2, 24));
    ASSERT_TRUE(source.OpenStream(0, native.get()));
    // The second wanted description is not looked at: no conversion is even attempted.
    ASSERT_TRUE(source.OpenStream(0, deeper.get()));
    EXPECT_EQ(source.GetOpenCount(0), 2);
    HXStreamBuffers out{};
    ASSERT_TRUE(source.ReadFrame(Want(deeper.get()), out, 1, -1, false));
    EXPECT_EQ(out[0], source.OwnBuffer(0));
    // The reader asked for 24 bits and still gets 8, so it has to go by the format of the buffer
    // and not by its own request.
    EXPECT_EQ(static_cast<HXPackedBitmap*>(out[0])->BitCount(), 8);
    EXPECT_TRUE(source.CloseStream(0, deeper.get()));
    EXPECT_TRUE(source.CloseStream(0, native.get()));
}

TEST(VideoSource, IdleEventFollowsTheLastClose) {
    FakeVideoSource source(nullptr, 0, VideoAndSound());
    EXPECT_TRUE(source.GetIdleEvent().IsSet());
    EXPECT_FALSE(source.HasOpenStreams());

    ASSERT_TRUE(source.OpenStream(0, nullptr));
    ASSERT_TRUE(source.OpenStream(1, nullptr));
    // The counts are now 1 for video and 2 for sound. After one close of each they are 0 and 1,
    // which is not idle yet.
    ASSERT_TRUE(source.OpenStream(1, nullptr));
    EXPECT_FALSE(source.GetIdleEvent().IsSet());
    EXPECT_TRUE(source.HasOpenStreams());

    EXPECT_TRUE(source.CloseStream(0, nullptr));
    EXPECT_TRUE(source.CloseStream(1, nullptr));
    EXPECT_FALSE(source.GetIdleEvent().IsSet()) << "stream 1 is still open once";
    EXPECT_TRUE(source.CloseStream(1, nullptr));
    EXPECT_TRUE(source.GetIdleEvent().IsSet());
    EXPECT_FALSE(source.HasOpenStreams());
}

TEST(VideoSource, CloseAtCountZeroFailsAndChangesNothing) {
    FakeVideoSource source(nullptr, 0, VideoAndSound());
    ASSERT_TRUE(source.OpenStream(1, nullptr));
    // The failed close must not lower any count or set the idle event, since stream 1 is still
    // open.
    EXPECT_FALSE(source.CloseStream(0, nullptr));
    EXPECT_EQ(source.GetOpenCount(0), 0);
    EXPECT_EQ(source.GetOpenCount(1), 1);
    EXPECT_FALSE(source.GetIdleEvent().IsSet());
    EXPECT_FALSE(source.CloseStream(5, nullptr));
    EXPECT_FALSE(source.CloseStream(-1, nullptr));
    EXPECT_TRUE(source.CloseStream(1, nullptr));
    EXPECT_FALSE(source.CloseStream(1, nullptr));
    EXPECT_TRUE(source.GetIdleEvent().IsSet());
}

TEST(VideoSource, ImpossibleConversionFailsWithoutCounting) {
    FakeVideoSource source(nullptr, 0, VideoAndSound());
    // Video delivered as sound: no conversion can exist between different kinds.
    HXStreamInfoPtr sound = source.CopyStreamInfo(1);
    EXPECT_FALSE(source.OpenStream(0, sound.get()));
    EXPECT_EQ(source.GetOpenCount(0), 0);
    EXPECT_TRUE(source.GetIdleEvent().IsSet());
    EXPECT_FALSE(source.CloseStream(0, sound.get()));
    EXPECT_FALSE(source.OpenStream(2, nullptr));
}

TEST(VideoSource, ReadingAStreamThatIsNotOpenFails) {
    FakeVideoSource source(nullptr, 0, VideoAndSound());
    HXStreamInfoPtr video = source.CopyStreamInfo(0);
    HXStreamInfoPtr sound = source.CopyStreamInfo(1);
    ASSERT_TRUE(source.OpenStream(0, video.get()));
    HXStreamBuffers out{};
    // One missing stream fails the whole read, even though video is open and could be delivered.
    EXPECT_FALSE(source.ReadFrame(Want(video.get(), sound.get()), out, 0, -1, false));
    ASSERT_TRUE(source.OpenStream(1, sound.get()));
    out = {};
    ASSERT_TRUE(source.ReadFrame(Want(video.get(), sound.get()), out, 2, -1, false));
    ASSERT_NE(out[1], nullptr);
    EXPECT_EQ(static_cast<HXSoundBuffer*>(out[1])->GetData()[0], 2);
    source.CloseStream(0, video.get());
    source.CloseStream(1, sound.get());
}

TEST(ExclusiveLock, CountsEntriesAndLeavesAllOnDestruction) {
    HXExclusiveObject object;
    std::atomic<bool> freeFromOtherThread{false};
    {
        // The constructor already enters once, so the two calls below bring the count to 3.
        HXExclusiveLock lock(object);
        lock.Lock();
        lock.Lock();
        EXPECT_EQ(lock.Count(), 3);
        lock.Unlock();
        EXPECT_EQ(lock.Count(), 2);
        // The probe needs a thread of its own: the critical section lets its owner enter again, so
        // try_lock on this thread would succeed and prove nothing.
        std::thread probe([&] {
            freeFromOtherThread = object.GetCriticalSection().try_lock();
            if (freeFromOtherThread) {
                object.GetCriticalSection().unlock();
            }
        });
        probe.join();
        EXPECT_FALSE(freeFromOtherThread);
    }
    // Two entries were left when the lock went out of scope. Had the destructor left only one of
    // them, this probe would still find the section taken.
    std::thread probe([&] {
        freeFromOtherThread = object.GetCriticalSection().try_lock();
        if (freeFromOtherThread) {
            object.GetCriticalSection().unlock();
        }
    });
    probe.join();
    EXPECT_TRUE(freeFromOtherThread);
}

TEST(ExclusiveLock, BuiltUnlockedTakesNothingUntilLocked) {
    HXExclusiveObject object;
    HXExclusiveLock lock(object, false);
    EXPECT_EQ(lock.Count(), 0);
    lock.Unlock(); // nothing to leave; must not unbalance the target
    EXPECT_EQ(lock.Count(), 0);
    lock.Lock();
    EXPECT_EQ(lock.Count(), 1);
    HXExclusiveLock later;
    // A lock built without arguments has no target, so it needs one before Lock.
    later.SetTarget(object.GetCriticalSection());
    later.Lock(); // the same thread may enter again
    // Each lock counts only its own entries, so this is 1 although the thread now holds the
    // section twice. Each destructor then leaves just what its own lock entered.
    EXPECT_EQ(later.Count(), 1);
}

} // namespace
