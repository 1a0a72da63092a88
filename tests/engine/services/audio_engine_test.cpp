#include "engine/audio/audio_engine.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "tests/engine/services/disk_audio.h"
#include "tests/engine/services/temp_dir.h"
#include "tests/engine/services/tone_wav.h"

namespace {

using eng::AudioEngine;

// A mono 16-bit PCM WAV of a short tone (a level of 8000).
std::string makeWav(int sampleRate = 22050, double seconds = 0.2) {
    return audio_test::toneWav(sampleRate, 1, seconds);
}

bool anyLineContains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines) {
        if (l.find(text) != std::string::npos) return true;
    }
    return false;
}

class AudioEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        eng::setLogQuiet(true);
        audio().reset();
        eng::FileUtils::shared().reset();
        eng::FileUtils::shared().setResourceRoot(dir.path());
        dir.write("sound/menu.mp3", makeWav());
        dir.write("sound/game.mp3", makeWav());
        dir.write("sound/click.mp3", makeWav());
        dir.write("sound/tone.wav", makeWav());
        dir.write("sound/garbage.mp3", "this is not a sound file at all, just some text");
        eng::takeLogLines();
    }
    void TearDown() override {
        audio().reset();
        eng::FileUtils::shared().reset();
    }
    static AudioEngine& audio() { return AudioEngine::shared(); }

    TempDir dir;
};

TEST_F(AudioEngineTest, SilentBackendRecordsMusic) {
    audio().useSilentBackend();
    Json::Value s = audio().state();
    EXPECT_FALSE(s["playing"].asBool());
    EXPECT_EQ(s["music"].asString(), "");

    audio().setBackgroundMusicVolume(0.25f);
    audio().playBackgroundMusic("sound/menu.mp3", true);
    s = audio().state();
    EXPECT_EQ(s["music"].asString(), "sound/menu.mp3");
    EXPECT_TRUE(s["loop"].asBool());
    EXPECT_TRUE(s["playing"].asBool());
    EXPECT_FALSE(s["paused"].asBool());
    EXPECT_FLOAT_EQ(s["musicVolume"].asFloat(), 0.25f);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());

    audio().pauseBackgroundMusic();
    EXPECT_TRUE(audio().state()["paused"].asBool());
    audio().resumeBackgroundMusic();
    EXPECT_FALSE(audio().state()["paused"].asBool());
    EXPECT_TRUE(audio().state()["playing"].asBool());

    // A new tune replaces the old one; stopping ends it and clears a pause.
    audio().playBackgroundMusic("sound/game.mp3", false);
    s = audio().state();
    EXPECT_EQ(s["music"].asString(), "sound/game.mp3");
    EXPECT_FALSE(s["loop"].asBool());
    audio().pauseBackgroundMusic();
    audio().stopBackgroundMusic();
    s = audio().state();
    EXPECT_FALSE(s["playing"].asBool());
    EXPECT_FALSE(s["paused"].asBool());
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    // Resuming stopped music does not start it again.
    audio().resumeBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, SilentBackendRecordsEffectsWithTheirVolume) {
    audio().useSilentBackend();
    audio().setEffectsVolume(0.5f);
    unsigned first = audio().playEffect("sound/click.mp3");
    audio().setEffectsVolume(1.0f);
    unsigned second = audio().playEffect("sound/click.mp3");
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);

    Json::Value played = audio().takePlayedEffects();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0]["file"].asString(), "sound/click.mp3");
    EXPECT_FLOAT_EQ(played[0]["volume"].asFloat(), 0.5f);
    EXPECT_FLOAT_EQ(played[1]["volume"].asFloat(), 1.0f);
    EXPECT_EQ(audio().takePlayedEffects().size(), 0u);  // taking empties the record

    audio().pauseAllEffects();
    EXPECT_TRUE(audio().state()["effectsPaused"].asBool());
    audio().resumeAllEffects();
    EXPECT_FALSE(audio().state()["effectsPaused"].asBool());
}

TEST_F(AudioEngineTest, VolumesAreClamped) {
    struct Case {
        float asked;
        float kept;
    } cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {7.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        audio().setBackgroundMusicVolume(c.asked);
        audio().setEffectsVolume(c.asked);
        EXPECT_FLOAT_EQ(audio().backgroundMusicVolume(), c.kept);
        EXPECT_FLOAT_EQ(audio().effectsVolume(), c.kept);
        EXPECT_FLOAT_EQ(audio().state()["musicVolume"].asFloat(), c.kept);
        EXPECT_FLOAT_EQ(audio().state()["effectsVolume"].asFloat(), c.kept);
    }
}

TEST_F(AudioEngineTest, MissingFilesLogAndPlayNothing) {
    audio().useSilentBackend();
    audio().playBackgroundMusic("sound/none.mp3", true);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(audio().playEffect("sound/none2.mp3"), 0u);
    EXPECT_EQ(audio().takePlayedEffects().size(), 0u);
    std::vector<std::string> lines = eng::takeLogLines();
    EXPECT_TRUE(anyLineContains(lines, "sound/none.mp3"));
    EXPECT_TRUE(anyLineContains(lines, "sound/none2.mp3"));
}

TEST_F(AudioEngineTest, CanDecodeWithoutADevice) {
    EXPECT_TRUE(AudioEngine::canDecode(dir / "sound/tone.wav"));
    EXPECT_TRUE(AudioEngine::canDecode("sound/tone.wav"));  // through the search paths
    EXPECT_FALSE(AudioEngine::canDecode(dir / "sound/garbage.mp3"));
    EXPECT_FALSE(AudioEngine::canDecode(dir / "sound/missing.wav"));
    std::string wav = makeWav();
    dir.write("sound/header_only.wav", wav.substr(0, 44));
    EXPECT_FALSE(AudioEngine::canDecode(dir / "sound/header_only.wav"));
}

// The game's sounds are MP3 files made with lame; the decoder must take them as effects.
TEST_F(AudioEngineTest, CanDecodeAnMp3) {
    if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "lame not installed";
    std::string wav = dir / "sound/tone.wav";
    std::string mp3 = dir / "sound/tone.mp3";
    ASSERT_EQ(std::system(("lame --quiet '" + wav + "' '" + mp3 + "'").c_str()), 0);
    EXPECT_TRUE(AudioEngine::canDecode(mp3));
}

// Restores SDL_AUDIODRIVER at the end of a test.
class AudioDriverEnv {
  public:
    explicit AudioDriverEnv(const char* driver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        had_ = std::getenv("SDL_AUDIODRIVER") != nullptr;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriverEnv() {
        if (had_) {
            setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

  private:
    bool had_ = false;
    std::string old_;
};

TEST_F(AudioEngineTest, FailedDeviceLogsOnceAndStaysSilent) {
    AudioDriverEnv env("zimble-no-such-driver");
    EXPECT_FALSE(audio().openDevice());
    EXPECT_FALSE(audio().openDevice());
    EXPECT_FALSE(audio().hasDevice());
    EXPECT_EQ(eng::takeLogLines().size(), 1u);
    audio().playBackgroundMusic("sound/menu.mp3", true);
    audio().playEffect("sound/click.mp3");
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(audio().takePlayedEffects().size(), 1u);
}

TEST_F(AudioEngineTest, PlaysThroughTheMixerOnADummyDevice) {
    AudioDriverEnv env("dummy");
    ASSERT_TRUE(audio().openDevice());
    EXPECT_TRUE(audio().hasDevice());
    audio().setBackgroundMusicVolume(0.5f);
    audio().playBackgroundMusic("sound/tone.wav", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().pauseBackgroundMusic();
    EXPECT_TRUE(audio().state()["paused"].asBool());
    audio().resumeBackgroundMusic();
    audio().preloadEffect("sound/click.mp3");
    EXPECT_NE(audio().playEffect("sound/click.mp3"), 0u);
    EXPECT_EQ(audio().takePlayedEffects().size(), 1u);
    audio().pauseAllEffects();
    audio().resumeAllEffects();
    audio().stopAllEffects();
    EXPECT_TRUE(AudioEngine::canDecode(dir / "sound/tone.wav"));  // with the device open
    EXPECT_TRUE(audio().hasDevice());
    eng::takeLogLines();

    // A file that does not decode logs and plays nothing, also as music.
    EXPECT_EQ(audio().playEffect("sound/garbage.mp3"), 0u);
    audio().playBackgroundMusic("sound/garbage.mp3", true);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    EXPECT_EQ(audio().takePlayedEffects().size(), 0u);
    EXPECT_GE(eng::takeLogLines().size(), 2u);

    audio().useSilentBackend();
    EXPECT_FALSE(audio().hasDevice());
}

// MP3 music is decoded in memory and hooked into the mix; anything else is streamed by the
// mixer, also right after decoded music. Pause, volume and the end of a tune that does not
// loop hold for both.
TEST_F(AudioEngineTest, Mp3MusicPlaysFromMemoryAndOtherMusicStreams) {
    dir.write("sound/tone44.wav", makeWav(44100, 0.2));  // at the device's rate
    std::string wav = dir / "sound/tone44.wav";
    std::string mp3 = dir / "sound/tune.mp3";
    ASSERT_EQ(std::system(("lame --quiet -m m '" + wav + "' '" + mp3 + "'").c_str()), 0);
    AudioDriverEnv env("dummy");
    ASSERT_TRUE(audio().openDevice());
    audio().playBackgroundMusic("sound/tune.mp3", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_NE(Mix_GetMusicHookData(), nullptr) << "decoded, in the mix";
    EXPECT_EQ(Mix_PlayingMusic(), 0) << "not streamed";
    // Heard: the device gets the tone (a level of 8000 / 32768 at full volume).
    audio().takeOutputPeak();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NEAR(audio().takeOutputPeak(), 8000.0 / 32768, 0.03);
    audio().setBackgroundMusicVolume(0.5f);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    audio().takeOutputPeak();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_NEAR(audio().takeOutputPeak(), 0.5 * 8000.0 / 32768, 0.02);
    audio().pauseBackgroundMusic();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    audio().takeOutputPeak();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(audio().takeOutputPeak(), 0.0f) << "paused";
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());

    audio().playBackgroundMusic("sound/tone.wav", true);
    EXPECT_EQ(Mix_GetMusicHookData(), nullptr);
    EXPECT_EQ(Mix_PlayingMusic(), 1) << "streamed by the mixer";

    // A tune of 0.2 s that does not loop ends by itself.
    audio().playBackgroundMusic("sound/tune.mp3", false);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (audio().isBackgroundMusicPlaying() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().stopBackgroundMusic();
    EXPECT_EQ(Mix_GetMusicHookData(), nullptr);
}

// The window opens the device only after its first frame: music the first screen asked for
// meanwhile is heard from then on, and its pause holds.
TEST_F(AudioEngineTest, MusicAskedForBeforeTheDeviceOpensStartsWithIt) {
    AudioDriverEnv env("dummy");
    struct Case {
        const char* name;
        const char* file;
        bool pause;
        bool playing;  // on the device once it is open
    } cases[] = {
        {"playing", "sound/tone.wav", false, true},
        {"paused", "sound/tone.wav", true, true},
        {"not decodable", "sound/garbage.mp3", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        audio().reset();
        audio().playBackgroundMusic(c.file, true);
        if (c.pause) audio().pauseBackgroundMusic();
        ASSERT_TRUE(audio().isBackgroundMusicPlaying());  // silent, recorded
        ASSERT_TRUE(audio().openDevice());
        EXPECT_EQ(audio().isBackgroundMusicPlaying(), c.playing);  // asks the mixer
        EXPECT_EQ(Mix_PausedMusic() == 1, c.pause);
        EXPECT_EQ(audio().state()["paused"].asBool(), c.pause);
        EXPECT_EQ(anyLineContains(eng::takeLogLines(), "cannot decode music"), !c.playing);
        if (c.playing) {
            audio().resumeBackgroundMusic();
            EXPECT_EQ(Mix_PausedMusic(), 0);
        }
    }
}

// A device that never blocks (the disk driver with no delay) would have the audio thread mix
// as fast as it can: paced to the wall clock it stays a small share of one core, while music
// plays and in the background (everything paused, the mixer making silence).
TEST_F(AudioEngineTest, AudioThreadDoesRealTimeWorkOnADeviceThatNeverBlocks) {
    audio_test::DiskAudioDevice device(dir / "out.raw");
    ASSERT_TRUE(audio().openDevice());
    audio().playBackgroundMusic("sound/tone.wav", true);
    audio().playEffect("sound/click.mp3");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const char* state : {"playing", "background"}) {
        SCOPED_TRACE(state);
        if (std::string(state) == "background") {
            audio().pauseBackgroundMusic();
            audio().pauseAllEffects();
        }
        const long ticks0 = audio_test::audioThreadTicks();
        ASSERT_GE(ticks0, 0);
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const long ticks1 = audio_test::audioThreadTicks();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double share = double(ticks1 - ticks0) / audio_test::ticksPerSecond() / wall;
        EXPECT_LT(share, 0.05) << "the audio thread used " << share * 100 << " % of a core";
    }
    audio().useSilentBackend();
    // It did mix: the device got at least a second of stereo float samples.
    EXPECT_GT(std::filesystem::file_size(dir / "out.raw"), 44100u * 2 * 4);
}

// A game calls into the mixer all the time (an effect per swap, per blast, per tap). With a
// device that never blocks, starting effects must neither let the audio thread run ahead of
// the clock nor keep the engine's thread waiting: the mix stays within its lead of real time.
TEST_F(AudioEngineTest, FrequentEffectsKeepTheMixToRealTime) {
    audio_test::DiskAudioDevice device(dir / "out.raw");
    const auto opened = std::chrono::steady_clock::now();
    ASSERT_TRUE(audio().openDevice());
    audio().playBackgroundMusic("sound/tone.wav", true);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const long ticks0 = audio_test::audioThreadTicks();
    ASSERT_GE(ticks0, 0);
    const auto t0 = std::chrono::steady_clock::now();
    double longestCall = 0;
    for (int i = 0; i < 300; ++i) {
        const auto before = std::chrono::steady_clock::now();
        EXPECT_NE(audio().playEffect(i % 2 ? "sound/click.mp3" : "sound/tone.wav"), 0u);
        longestCall = std::max(
            longestCall,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const long ticks1 = audio_test::audioThreadTicks();
    const auto t1 = std::chrono::steady_clock::now();
    const double wall = std::chrono::duration<double>(t1 - t0).count();
    const double share = double(ticks1 - ticks0) / audio_test::ticksPerSecond() / wall;
    EXPECT_LT(share, 0.05) << "the audio thread used " << share * 100 << " % of a core";
    audio().useSilentBackend();
    // What the device got, in seconds of stereo float samples, against the time it was open.
    const double mixed = double(std::filesystem::file_size(dir / "out.raw")) / (44100.0 * 2 * 4);
    const double open = std::chrono::duration<double>(t1 - opened).count();
    EXPECT_LT(mixed, open + 0.5) << "mixed " << mixed << " s in " << open << " s";
    EXPECT_LT(longestCall, 0.05) << "starting an effect waited " << longestCall << " s";
}

// The effects a frame asks for: one effect starts at most twice, others are not held back, and
// the next frame may start it again; input between frames is not held back.
TEST_F(AudioEngineTest, OneEffectStartsAtMostTwiceAFrame) {
    audio().useSilentBackend();
    audio().beginFrame();
    std::vector<unsigned> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(audio().playEffect("sound/click.mp3"));
    EXPECT_NE(audio().playEffect("sound/tone.wav"), 0u);
    EXPECT_NE(ids[0], 0u);
    EXPECT_NE(ids[1], 0u);
    for (size_t i = 2; i < ids.size(); ++i) EXPECT_EQ(ids[i], 0u) << i;
    EXPECT_EQ(audio().takePlayedEffects().size(), 3u) << "dropped copies are not recorded";
    audio().beginFrame();
    EXPECT_NE(audio().playEffect("sound/click.mp3"), 0u);
    // Between frames (input) nothing is held back.
    audio().endFrame();
    for (int i = 0; i < 4; ++i) EXPECT_NE(audio().playEffect("sound/click.mp3"), 0u) << i;
}

}  // namespace
