// A golden blast as the player hears it: the game's music and effects through SDL_mixer's own
// mixing onto a device (SDL's disk driver), whose output must never reach full scale.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_engine.h"
#include "engine/audio/mix_output.h"
#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "tests/assets/asset_names.h"
#include "tests/engine/services/disk_audio.h"

namespace {

using eng::AudioEngine;

std::vector<float> readFloats(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out(bytes.size() / sizeof(float));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

float peakOf(const std::vector<float>& x) {
    float p = 0;
    for (float s : x) p = std::max(p, std::fabs(s));
    return p;
}

TEST(BlastMix, AGoldenBlastNeverReachesFullScale) {
    const std::string out =
        (std::filesystem::temp_directory_path() / ("zimble-mix-" + std::to_string(getpid())))
            .string();
    eng::setLogQuiet(true);
    AudioEngine& audio = AudioEngine::shared();
    audio.reset();
    eng::FileUtils::shared().setResourceRoot(asset_names::resourcePath("config"));
    {
        audio_test::DiskAudioDevice device(out);
        ASSERT_TRUE(audio.openDevice());
        // Loudest settings: both sliders up.
        audio.setBackgroundMusicVolume(1);
        audio.setEffectsVolume(1);
        audio.playBackgroundMusic("sound/mode1_sound.mp3", true);
        // The golden piece flies off, then every eighth of its two-second flight strikes the
        // next piece of eight lines at once: eight pops asked for in one frame, eight times.
        audio.beginFrame();
        audio.playEffect("sound/zimble_fly.mp3");
        for (int step = 0; step < 8; ++step) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            audio.beginFrame();
            for (int piece = 0; piece < 8; ++piece) audio.playEffect("sound/pop.mp3");
            if (step == 3) audio.playEffect("sound/drop_2.mp3");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        audio.useSilentBackend();
    }
    std::vector<float> mix = readFloats(out);
    std::filesystem::remove(out);
    audio.reset();
    eng::FileUtils::shared().reset();
    eng::takeLogLines();
    eng::setLogQuiet(false);

    // The device took stereo floats at 44.1 kHz: at least the two seconds of the blast.
    ASSERT_GT(mix.size(), size_t(2 * 44100 * 2));
    const float peak = peakOf(mix);
    EXPECT_LE(peak, eng::MixOutput::kCeiling + 1e-6f) << "the mix clips";
    EXPECT_GT(peak, 0.5f) << "the blast was heard";
}

// What the blast above asks of the mix: the eight pops of one strike, started together, add up
// far past full scale.
TEST(BlastMix, EightPopsTogetherWouldPassFullScale) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0);
    ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024), 0) << Mix_GetError();
    Mix_Chunk* pop = Mix_LoadWAV(asset_names::resourcePath("config/sound/pop.mp3").c_str());
    ASSERT_NE(pop, nullptr);
    std::vector<float> sum(pop->alen / sizeof(float), 0.0f);
    for (int copy = 0; copy < 8; ++copy)
        SDL_MixAudioFormat(reinterpret_cast<Uint8*>(sum.data()), pop->abuf, AUDIO_F32SYS,
                           Uint32(sum.size() * sizeof(float)), SDL_MIX_MAXVOLUME);
    Mix_FreeChunk(pop);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    EXPECT_GT(peakOf(sum), 1.0f);
}

}  // namespace
