#pragma once

#include <SDL_stdinc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace eng {

// What every mixed buffer goes through on the audio thread before the device gets it:
// - a peak limiter, so that effects that start together never add up past full scale (the
//   mixer works in floating point, which keeps the sum above 1 for the limiter to bring down);
// - pacing to the wall clock: a device that never makes the mixer wait (a null sink) would
//   otherwise have it decode and mix as fast as it can. A real device blocks long before the
//   mix gets that far ahead, so it is never slowed down.
class MixOutput {
  public:
    // The highest level let through: a hair under full scale.
    static constexpr float kCeiling = 0.97f;
    // How far ahead of the wall clock the mix may run (the device's own buffering) before the
    // audio thread sleeps.
    static constexpr double kMaxLead = 0.15;
    // Past kMaxLead, the audio thread sleeps until the mix is this far ahead.
    static constexpr double kMinLead = 0.10;

    // For a device of `frequency` frames a second, `channels` interleaved float samples each.
    void start(int frequency, int channels);
    // Brings one buffer of `frames` frames down to the ceiling, in place, and records its peak.
    void limit(float* samples, int frames);
    // Sleeps while the frames mixed so far run ahead of the time since start() by more than
    // kMaxLead (at most a few buffers' worth at a time).
    void pace(int frames);
    // SDL holds the mixer's lock while the audio thread sleeps here, so a thread about to call
    // the mixer says so first: the sleep ends at once and stays off until it is done.
    void enterCaller();
    void leaveCaller();
    // Effects asked for on the engine's thread start on the audio thread, inside the mix,
    // where SDL holds the device's lock anyway: starting one never waits for that lock (which
    // SDL takes back at once after each buffer, so a waiting thread could lose it for many
    // buffers while the mix ran ahead of the clock). `starter` starts one there.
    using Starter = void (*)(void* context, void* chunk, int volume);
    void setStarter(Starter starter, void* context);
    // Starts `chunk` at `volume` from the next buffer on.
    void queueStart(void* chunk, int volume);
    // Forgets the starts still waiting for `chunk` (null: all of them).
    void dropStarts(void* chunk);
    // Buffers mixed since start() (any thread).
    long buffersMixed() const { return buffers_.load(); }
    // Times pace() has slept since start() (audio thread).
    long pacingSleeps() const { return sleeps_; }
    // The largest sample magnitude since the last take (any thread).
    float takePeak() { return peak_.exchange(0.0f); }

    // Mix_SetPostMix's hook: `self` is a MixOutput, the stream float samples.
    static void SDLCALL postMix(void* self, Uint8* stream, int len);

  private:
    using Clock = std::chrono::steady_clock;
    int frequency_ = 44100;
    int channels_ = 2;
    float gain_ = 1.0f;     // the limiter's current gain
    float release_ = 0.0f;  // per frame, the share of the way back to 1
    bool started_ = false;
    Clock::time_point base_;
    double mixedSeconds_ = 0;
    long sleeps_ = 0;
    std::atomic<float> peak_{0.0f};
    std::atomic<long> buffers_{0};
    // Keeps the largest sample magnitude for takePeak (audio thread).
    void recordPeak(float peak);
    // Runs the waiting starts (audio thread, inside the mix).
    void runStarts();
    std::mutex startsMutex_;
    std::vector<std::pair<void*, int>> starts_;    // under startsMutex_
    Starter starter_ = nullptr;                    // under startsMutex_
    void* starterContext_ = nullptr;               // under startsMutex_
    std::vector<std::pair<void*, int>> starting_;  // audio thread only
    std::mutex callersMutex_;
    std::condition_variable callersChanged_;
    int callers_ = 0;  // under callersMutex_
};

// Marks a call into the mixer from the engine's thread for as long as it lives (see
// MixOutput::enterCaller); does nothing without an output.
class MixerCall {
  public:
    explicit MixerCall(MixOutput* output) : output_(output) {
        if (output_) output_->enterCaller();
    }
    ~MixerCall() {
        if (output_) output_->leaveCaller();
    }
    MixerCall(const MixerCall&) = delete;
    MixerCall& operator=(const MixerCall&) = delete;

  private:
    MixOutput* output_;
};

}  // namespace eng
