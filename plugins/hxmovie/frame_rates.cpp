#include "frame_rates.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "mrpframetime.h"

namespace hxmovie {

namespace {

// A few distinct rates are ever open at once; the oldest are forgotten first.
constexpr std::size_t kRemembered = 16;

struct SourceRates {
    std::mutex lock;
    std::vector<AVRational> rates; // newest last
};

SourceRates& Remembered() {
    static SourceRates rates;
    return rates;
}

} // namespace

uint32_t FrameDurationOf(AVRational rate) {
    // The editor's own 15 frames a second (stills, sound-only movies) are 66666 us, cut
    // rather than rounded; a movie written at that rate must read back at that duration.
    if (av_cmp_q(rate, AVRational{15, 1}) == 0) {
        return 66666;
    }
    const int64_t duration = av_rescale(1000000, rate.den, rate.num);
    return static_cast<uint32_t>(std::clamp<int64_t>(duration, 1, 100000000));
}

void RememberSourceRate(AVRational rate) {
    if (rate.num <= 0 || rate.den <= 0) {
        return;
    }
    av_reduce(&rate.num, &rate.den, rate.num, rate.den, INT32_MAX);
    SourceRates& remembered = Remembered();
    std::lock_guard guard(remembered.lock);
    auto& rates = remembered.rates;
    rates.erase(std::remove_if(rates.begin(), rates.end(),
                               [rate](AVRational r) { return av_cmp_q(r, rate) == 0; }),
                rates.end());
    if (rates.size() >= kRemembered) {
        rates.erase(rates.begin());
    }
    rates.push_back(rate);
}

AVRational ExportFrameRate(uint32_t microseconds) {
    {
        SourceRates& remembered = Remembered();
        std::lock_guard guard(remembered.lock);
        for (auto it = remembered.rates.rbegin(); it != remembered.rates.rend(); ++it) {
            if (FrameDurationOf(*it) == microseconds) {
                return *it;
            }
        }
    }
    const MRPFRAMERATE rate = MRPFrameRateOfDuration(microseconds);
    AVRational result{0, 1};
    av_reduce(&result.num, &result.den, rate.num, rate.den, INT32_MAX);
    return result;
}

} // namespace hxmovie
