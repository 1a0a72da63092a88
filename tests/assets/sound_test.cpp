// The built sounds: each decodes with the audio engine; the effects share one loudness; the two
// tunes loop without a gap or a click.

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "tests/assets/asset_names.h"

namespace {

using asset_names::resourcePath;

constexpr int kRate = 44100;

std::vector<std::string> everySound() {
    auto all = asset_names::effects();
    for (const auto& loop : asset_names::musicLoops()) all.push_back(loop);
    return all;
}

TEST(Sounds, EveryOneDecodesWithTheAudioEngine) {
    for (const auto& sound : everySound()) {
        EXPECT_TRUE(eng::AudioEngine::canDecode(resourcePath("config/" + sound))) << sound;
    }
}

// Decodes sounds to mono 16-bit samples at 44.1 kHz on SDL's dummy audio driver.
class DecodedSound : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        open_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
                Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024) == 0;
    }
    static void TearDownTestSuite() {
        if (open_) Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void SetUp() override { ASSERT_TRUE(open_) << "no dummy audio device: " << Mix_GetError(); }

    // Samples in -1..1; empty when the file does not decode.
    static std::vector<float> decode(const std::string& sound) {
        std::vector<float> out;
        Mix_Chunk* chunk = Mix_LoadWAV(resourcePath("config/" + sound).c_str());
        if (!chunk) return out;
        const auto* s = reinterpret_cast<const Sint16*>(chunk->abuf);
        out.reserve(chunk->alen / 2);
        for (Uint32 i = 0; i < chunk->alen / 2; ++i) out.push_back(s[i] / 32768.0f);
        Mix_FreeChunk(chunk);
        return out;
    }

  private:
    static inline bool open_ = false;
};

double toDb(double amplitude) { return 20.0 * std::log10(std::max(amplitude, 1e-9)); }

// Rough ear weighting: high-pass at 100 Hz, +4 dB shelf above 1.5 kHz (as the sound tools use).
std::vector<double> earWeighted(const std::vector<float>& x) {
    const double a = std::exp(-2.0 * M_PI * 100.0 / kRate);
    const double b = 1.0 - std::exp(-2.0 * M_PI * 1500.0 / kRate);
    const double lift = std::pow(10.0, 4.0 / 20.0) - 1.0;
    std::vector<double> out;
    out.reserve(x.size());
    double prev = 0, hp = 0, low = 0;
    for (float s : x) {
        hp = a * (hp + s - prev);
        prev = s;
        low += b * (hp - low);
        out.push_back(hp + lift * (hp - low));
    }
    return out;
}

// Loudest ear-weighted RMS over 100 ms windows, in dBFS (a shorter sound counts as padded with
// silence): how loud an effect sounds at its loudest, whatever the length of its tail.
double shortTermLoudnessDb(const std::vector<float>& x) {
    const size_t window = kRate / 10;
    const std::vector<double> y = earWeighted(x);
    double acc = 0, best = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        acc += y[i] * y[i];
        if (i >= window) acc -= y[i - window] * y[i - window];
        best = std::max(best, acc);
    }
    return toDb(std::sqrt(best / static_cast<double>(window)));
}

TEST_F(DecodedSound, EffectsShareOneLoudnessWithoutClipping) {
    std::vector<double> levels;
    for (const auto& effect : asset_names::effects()) {
        std::vector<float> x = decode(effect);
        ASSERT_FALSE(x.empty()) << effect;
        EXPECT_LT(x.size(), static_cast<size_t>(3 * kRate)) << effect << " is not a short effect";
        float peak = 0;
        for (float s : x) peak = std::max(peak, std::fabs(s));
        EXPECT_LT(peak, 0.99f) << effect << " clips";
        levels.push_back(shortTermLoudnessDb(x));
    }
    std::vector<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    EXPECT_LT(median, -6.0);
    EXPECT_GT(median, -30.0);
    for (size_t i = 0; i < levels.size(); ++i) {
        EXPECT_NEAR(levels[i], median, 1.0) << asset_names::effects()[i] << " stands out";
    }
}

TEST_F(DecodedSound, TunesLoopWithoutAGapOrAClick) {
    for (const auto& tune : asset_names::musicLoops()) {
        SCOPED_TRACE(tune);
        std::vector<float> x = decode(tune);
        ASSERT_GT(x.size(), static_cast<size_t>(8 * kRate)) << "shorter than 8 s";
        EXPECT_LT(x.size(), static_cast<size_t>(20 * kRate)) << "longer than 20 s";

        // A decoder that kept the encoder's delay or padding would leave silence at an end.
        auto rms = [](const float* p, size_t n) {
            double a = 0;
            for (size_t i = 0; i < n; ++i) a += double(p[i]) * p[i];
            return std::sqrt(a / static_cast<double>(n));
        };
        const size_t edge = kRate / 100;  // 10 ms
        EXPECT_GT(rms(x.data(), edge), 0.005) << "silent start";
        EXPECT_GT(rms(x.data() + x.size() - edge, edge), 0.005) << "silent end";

        // The wrap from the last sample to the first must be an ordinary step of the signal.
        std::vector<float> steps;
        steps.reserve(x.size());
        for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::fabs(x[i] - x[i - 1]));
        std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
        const float typical = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::fabs(x.front() - x.back()), typical)
            << "seam jumps by " << std::fabs(x.front() - x.back());
    }
}

}  // namespace
