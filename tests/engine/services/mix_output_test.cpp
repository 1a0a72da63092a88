#include "engine/audio/mix_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <vector>

namespace {

using eng::MixOutput;

constexpr int kRate = 44100;

// A stereo sine of `frames` frames at `level` (the same on both channels).
std::vector<float> sine(int frames, float level, double hz = 440) {
    std::vector<float> out;
    for (int i = 0; i < frames; ++i) {
        const float s = level * float(std::sin(2 * M_PI * hz * i / kRate));
        out.push_back(s);
        out.push_back(s);
    }
    return out;
}

float peakOf(const std::vector<float>& x, size_t from = 0) {
    float p = 0;
    for (size_t i = from; i < x.size(); ++i) p = std::max(p, std::fabs(x[i]));
    return p;
}

TEST(MixOutput, QuietMixPassesUntouchedAndALoudOneStaysUnderTheCeiling) {
    for (float level : {0.2f, 0.9f, 1.6f, 8.0f}) {
        SCOPED_TRACE(level);
        MixOutput out;
        out.start(kRate, 2);
        std::vector<float> x = sine(4096, level);
        const std::vector<float> original = x;
        out.limit(x.data(), 4096);
        if (level < MixOutput::kCeiling) {
            EXPECT_EQ(x, original);
        } else {
            EXPECT_LE(peakOf(x), MixOutput::kCeiling + 1e-6f);
            EXPECT_GT(peakOf(x), MixOutput::kCeiling * 0.9f) << "limited, not silenced";
        }
        EXPECT_NEAR(out.takePeak(), peakOf(x), 1e-6f);
        EXPECT_EQ(out.takePeak(), 0.0f) << "taken";
    }
}

TEST(MixOutput, GainComesBackAfterAPeak) {
    MixOutput out;
    out.start(kRate, 2);
    std::vector<float> burst = sine(2048, 3.0f);
    out.limit(burst.data(), 2048);
    // Half a second of a quiet tone later it plays at its own level again.
    std::vector<float> quiet = sine(kRate / 2, 0.5f);
    out.limit(quiet.data(), kRate / 2);
    EXPECT_NEAR(peakOf(quiet, quiet.size() - 2 * 2048), 0.5f, 0.01f);
    // Right after the burst it was still held down.
    EXPECT_LT(peakOf(std::vector<float>(quiet.begin(), quiet.begin() + 400)), 0.3f);
    // And all the way back within a second: what follows passes bit for bit, its peak still
    // taken.
    std::vector<float> more = sine(kRate / 2, 0.5f);
    out.limit(more.data(), kRate / 2);
    out.takePeak();
    for (float level : {0.5f, 0.96f}) {
        std::vector<float> next = sine(2048, level, 1000);
        const std::vector<float> original = next;
        out.limit(next.data(), 2048);
        EXPECT_EQ(next, original) << level;
        EXPECT_EQ(out.takePeak(), peakOf(original)) << level;
    }
    // A peak past the ceiling in the middle of a buffer (and on one channel) is still caught.
    std::vector<float> spike = sine(2048, 0.5f);
    spike[2 * 1000 + 1] = 1.5f;
    out.limit(spike.data(), 2048);
    EXPECT_LE(peakOf(spike), MixOutput::kCeiling + 1e-6f);
    EXPECT_EQ(spike[0], sine(2048, 0.5f)[0]) << "the frames before it untouched";
}

// A device that never blocks: buffers come back to back. The mix keeps to the clock, ahead of
// it by no more than its lead, and sleeps in few long waits, not a short one per buffer.
TEST(MixOutput, PacingKeepsToTheClockInFewSleeps) {
    MixOutput out;
    out.start(kRate, 2);
    const int buffers = 40, frames = 1024;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < buffers; ++i) out.pace(frames);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double mixed = double(buffers * frames) / kRate;
    EXPECT_GE(wall, mixed - MixOutput::kMaxLead - 0.01);
    EXPECT_GE(out.pacingSleeps(), 5);
    EXPECT_LE(out.pacingSleeps(), buffers / 2);
}

// SDL holds the mixer's lock while the audio thread sleeps in pace(): a caller from the
// engine's thread cuts the sleep short instead of waiting it out (here ten seconds of mix
// ahead of the clock).
TEST(MixOutput, ACallerCutsThePacingSleepShort) {
    MixOutput out;
    out.start(kRate, 2);
    auto paced = std::async(std::launch::async, [&] { out.pace(10 * kRate); });
    out.enterCaller();
    EXPECT_EQ(paced.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    out.leaveCaller();
    paced.wait();
}

}  // namespace
