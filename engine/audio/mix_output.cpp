#include "engine/audio/mix_output.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// The limiter lets go over this long after a peak.
constexpr double kReleaseSeconds = 0.08;
// A gain this close to 1 is 1.
constexpr float kSnapToFull = 2e-4f;
// Mixing that fell this far behind the clock (a stall) starts counting again from now.
constexpr double kMaxLag = 0.25;
}  // namespace

void MixOutput::start(int frequency, int channels) {
    frequency_ = std::max(1, frequency);
    channels_ = std::max(1, channels);
    gain_ = 1.0f;
    release_ = float(1.0 - std::exp(-1.0 / (kReleaseSeconds * frequency_)));
    started_ = false;
    mixedSeconds_ = 0;
    sleeps_ = 0;
    peak_ = 0.0f;
    buffers_ = 0;
}

void MixOutput::limit(float* samples, int frames) {
    float peak = 0;
    // At full gain a buffer under the ceiling goes through as it is (most buffers: music alone
    // is far below it), so only its peak is looked for.
    if (gain_ == 1.0f) {
        const size_t count = size_t(frames) * size_t(channels_);
        float p[4] = {0, 0, 0, 0};
        size_t i = 0;
        for (; i + 4 <= count; i += 4)
            for (int k = 0; k < 4; ++k) p[k] = std::max(p[k], std::fabs(samples[i + size_t(k)]));
        for (; i < count; ++i) p[0] = std::max(p[0], std::fabs(samples[i]));
        peak = std::max(std::max(p[0], p[1]), std::max(p[2], p[3]));
        if (peak <= kCeiling) {
            recordPeak(peak);
            return;
        }
        peak = 0;
    }
    for (int f = 0; f < frames; ++f) {
        float* frame = samples + size_t(f) * size_t(channels_);
        float level = 0;
        for (int c = 0; c < channels_; ++c) level = std::max(level, std::fabs(frame[c]));
        // Down at once to whatever keeps this frame under the ceiling, back up slowly.
        const float allowed = level > kCeiling ? kCeiling / level : 1.0f;
        gain_ = std::min(allowed, gain_ + (1.0f - gain_) * release_);
        // The last steps back are below a float's resolution near 1, where the gain would
        // stop a hair under it for good: that close (under 0.002 dB), it is back.
        if (gain_ > 1.0f - kSnapToFull) gain_ = 1.0f;
        for (int c = 0; c < channels_; ++c) {
            frame[c] *= gain_;
            peak = std::max(peak, std::fabs(frame[c]));
        }
    }
    recordPeak(peak);
}

void MixOutput::recordPeak(float peak) {
    float seen = peak_.load(std::memory_order_relaxed);
    while (peak > seen && !peak_.compare_exchange_weak(seen, peak)) {
    }
}

void MixOutput::pace(int frames) {
    const Clock::time_point now = Clock::now();
    if (!started_) {
        started_ = true;
        base_ = now;
        mixedSeconds_ = 0;
    }
    mixedSeconds_ += double(frames) / frequency_;
    const double elapsed = std::chrono::duration<double>(now - base_).count();
    double lead = mixedSeconds_ - elapsed;
    if (lead < -kMaxLag) {
        base_ = now - std::chrono::duration_cast<Clock::duration>(
                          std::chrono::duration<double>(mixedSeconds_));
        lead = 0;
    }
    if (lead <= kMaxLead) return;
    // Back down to kMinLead in one sleep rather than a sliver after every buffer (a device
    // whose own waits fall a little short of a buffer gains that much each time, and each
    // sleep costs a wake); never more than two buffers at a time, and not at all while the
    // engine's thread waits for the mixer's lock, which is held meanwhile.
    const double buffer = double(frames) / frequency_;
    const double sleep = std::min(lead - kMinLead, 2 * buffer);
    ++sleeps_;
    std::unique_lock lock(callersMutex_);
    callersChanged_.wait_for(lock, std::chrono::duration<double>(sleep),
                             [this] { return callers_ > 0; });
}

void MixOutput::enterCaller() {
    {
        std::lock_guard lock(callersMutex_);
        ++callers_;
    }
    callersChanged_.notify_all();
}

void MixOutput::leaveCaller() {
    std::lock_guard lock(callersMutex_);
    --callers_;
}

void MixOutput::setStarter(Starter starter, void* context) {
    std::lock_guard lock(startsMutex_);
    starter_ = starter;
    starterContext_ = context;
}

void MixOutput::queueStart(void* chunk, int volume) {
    std::lock_guard lock(startsMutex_);
    starts_.emplace_back(chunk, volume);
}

void MixOutput::dropStarts(void* chunk) {
    std::lock_guard lock(startsMutex_);
    if (!chunk) {
        starts_.clear();
        return;
    }
    starts_.erase(std::remove_if(starts_.begin(), starts_.end(),
                                 [chunk](const auto& s) { return s.first == chunk; }),
                  starts_.end());
}

void MixOutput::runStarts() {
    Starter starter;
    void* context;
    {
        std::lock_guard lock(startsMutex_);
        if (starts_.empty()) return;
        starting_.swap(starts_);
        starter = starter_;
        context = starterContext_;
    }
    // A chunk dropped meanwhile is freed only under the device's lock, held here until the
    // mix ends: what is started now is halted by that free, never read after it.
    if (starter)
        for (const auto& [chunk, volume] : starting_) starter(context, chunk, volume);
    starting_.clear();
}

void SDLCALL MixOutput::postMix(void* self, Uint8* stream, int len) {
    auto* out = static_cast<MixOutput*>(self);
    const int frames = len / int(sizeof(float)) / out->channels_;
    out->limit(reinterpret_cast<float*>(stream), frames);
    out->runStarts();
    out->pace(frames);
    ++out->buffers_;
}

}  // namespace eng
