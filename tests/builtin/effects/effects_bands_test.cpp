// Effects cut a large frame into bands on the thread pool: every cut gives the bytes of the
// frame computed in one piece.
#include <gtest/gtest.h>

#include "effect_frames.h"
#include "every_effect.h"
#include "pool_threads.h"

using namespace effects_test;

namespace {

std::unique_ptr<HXPackedBitmap> Apply(const NamedEffect& effect, const HXPackedBitmap& input,
                                      unsigned threads, HXPoolThreads& pool) {
    pool.Set(threads);
    auto frame = Copy(input);
    EXPECT_TRUE(effect.apply(*frame)) << effect.name << " on " << threads << " threads";
    return frame;
}

TEST(EffectBands, EveryCutGivesTheBytesOfOnePiece) {
    HXPoolThreads pool;
    // Odd sizes leave uneven bands; 8-bit frames go through their colour table; a top-down
    // frame turns the neighbourhoods' edges round.
    auto bottomUp = MakeFrame(213, 161, 24);
    FillRandom(*bottomUp, 11);
    auto topDown = MakeFrame(97, -203, 24);
    FillRandom(*topDown, 12);
    std::vector<MRPRGBQUAD> table(256);
    std::mt19937 random(13);
    for (MRPRGBQUAD& entry : table) {
        entry = MRPRGBQUAD{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                           static_cast<uint8_t>(random()), 0};
    }
    auto indexed = MakeFrame(151, 190, 8, table);
    FillRandom(*indexed, 14);
    const std::vector<std::pair<const char*, const HXPackedBitmap*>> frames = {
        {"bottom-up", bottomUp.get()}, {"top-down", topDown.get()}, {"8-bit", indexed.get()}};
    for (const NamedEffect& effect : EveryEffect()) {
        for (const auto& [kind, frame] : frames) {
            const auto whole = Apply(effect, *frame, 1, pool);
            for (const unsigned threads : {3u, 7u, 16u}) {
                const auto cut = Apply(effect, *frame, threads, pool);
                EXPECT_EQ(Pixels(*cut), Pixels(*whole))
                    << effect.name << ", " << kind << ", " << threads << " threads";
                EXPECT_EQ(Table(*cut), Table(*whole)) << effect.name << ", " << kind;
            }
        }
    }
}

} // namespace
