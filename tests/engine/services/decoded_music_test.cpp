/*
 * Checks music that a worker decodes from MP3 bytes in memory and that is then added, buffer by
 * buffer, to a float mix. The tests make their MP3 files with lame from generated tones, start a
 * tune, wait for the worker and pull the samples out by calling the mixing method themselves, so
 * no audio thread is involved. The reference for the sound is SDL_mixer's own decoding of the same
 * file; the tests of looping, pausing and gain compare against a plain run of the tune instead.
 * The last tests cover input that is refused, cut short or dropped early.
 */
#include "engine/audio/decoded_music.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "tests/engine/services/temp_dir.h"
#include "tests/engine/services/tone_wav.h"

namespace {

using eng::DecodedMusic;

constexpr int kRate = 44100;

// A 16-bit PCM WAV of `seconds` of a tone (a different one on each channel).
std::string toneWav(int rate, int channels, double seconds) {
    return audio_test::toneWav(rate, channels, seconds, 9000, 0.05, 0.03);
}

// A failed read is only an EXPECT, because gtest's ASSERT macros cannot be used in a function that
// returns a value; the test goes on with whatever was read.
std::string readAll(const std::string& path) {
    std::string bytes;
    EXPECT_EQ(eng::FileUtils::readRegularFile(path, bytes), eng::ReadStatus::Ok) << path;
    return bytes;
}

class DecodedMusicTest : public ::testing::Test {
  protected:
    void SetUp() override { eng::setLogQuiet(true); }

    // An MP3 made by lame (which the build needs for the game's sounds) from a tone WAV.
    std::string mp3(const std::string& name, int rate, int channels, double seconds) {
        dir.write(name + ".wav", toneWav(rate, channels, seconds));
        const std::string wav = dir / (name + ".wav"), out = dir / (name + ".mp3");
        const std::string cmd = "lame --quiet -m " + std::string(channels == 1 ? "m" : "s") + " '" +
                                wav + "' '" + out + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        // The MP3 also stays in the directory under its name, where mixerDecoding can open it by
        // path.
        return readAll(out);
    }

    static std::unique_ptr<DecodedMusic> start(const std::string& bytes, bool loop,
                                               int channels = 2) {
        std::string why;
        auto music = DecodedMusic::start(bytes, kRate, channels, loop, "test.mp3", why);
        EXPECT_TRUE(music) << why;
        // The worker may still be decoding when start returns. Waiting makes decodedFrames final
        // and keeps a mix from running ahead of the decoded samples.
        if (music) music->waitDecoded();
        return music;
    }

    // Mixes `frames` frames in buffers of `step` into silence.
    static std::vector<float> mix(DecodedMusic& music, size_t frames, int channels = 2,
                                  size_t step = 1000) {
        std::vector<float> out(frames * size_t(channels), 0.0f);
        // The last buffer is shortened to what is left: 2500 frames in steps of 1000 are mixed as
        // 1000, 1000 and 500, so nothing is written past the end of the vector.
        for (size_t at = 0; at < frames; at += step)
            music.mixInto(out.data() + at * size_t(channels), int(std::min(step, frames - at)));
        return out;
    }

    TempDir dir;
};

// The mixer's own decoding of the same file, as float stereo at 44.1 kHz (what the device gets
// when the mixer streams it).
std::vector<float> mixerDecoding(const std::string& path) {
    // Override priority makes the dummy driver win over an SDL_AUDIODRIVER set in the environment.
    // The driver is chosen during the init, so the hint can be reset right after it.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    // Loading a chunk converts it to the format of the open device, so the device must be opened
    // first, and as float stereo for the cast below to hold.
    EXPECT_EQ(Mix_OpenAudio(kRate, AUDIO_F32SYS, 2, 1024), 0) << Mix_GetError();
    std::vector<float> samples;
    // The final 1 hands the SDL_RWops over to the loader, which closes it. If loading fails the
    // result stays empty, and the callers' size checks catch that.
    if (Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1)) {
        const auto* f = reinterpret_cast<const float*>(chunk->abuf);
        // alen counts bytes, hence the division. The samples are copied because freeing the chunk
        // frees its buffer.
        samples.assign(f, f + chunk->alen / sizeof(float));
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return samples;
}

TEST_F(DecodedMusicTest, SoundsAsTheMixerDecodesIt) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels == 1 ? "mono" : "stereo");
        const std::string name = channels == 1 ? "mono" : "stereo";
        const std::string bytes = mp3(name, kRate, channels, 0.5);
        const std::vector<float> want = mixerDecoding(dir / (name + ".mp3"));
        // Half a second is 22050 frames, or 44100 stereo samples, so 40000 leaves some room while
        // still ruling out a failed or partial decoding.
        ASSERT_GT(want.size(), 2u * 20000);
        auto music = start(bytes, false);
        ASSERT_TRUE(music);
        EXPECT_EQ(music->tuneChannels(), channels);
        // The reference is stereo for a mono tune too, so it holds two floats for each decoded
        // frame.
        ASSERT_EQ(music->decodedFrames() * 2, want.size());
        const std::vector<float> got = mix(*music, want.size() / 2);
        double worst = 0, level = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            worst = std::max(worst, double(std::fabs(got[i] - want[i])));
            level = std::max(level, double(std::fabs(want[i])));
        }
        // Without this check two silent decodings would agree and pass.
        EXPECT_GT(level, 0.2);          // a tone, not silence
        EXPECT_LE(worst, 1.5 / 32768);  // the same samples, up to 16-bit rounding
        EXPECT_TRUE(music->finished());
    }
}

TEST_F(DecodedMusicTest, LoopsEndsPausesAndScales) {
    const std::string bytes = mp3("mono", kRate, 1, 0.3);
    auto once = start(bytes, false);
    ASSERT_TRUE(once);
    const size_t length = once->decodedFrames();
    // The whole tune at full gain, which the blocks below use as their reference. It holds two
    // floats per frame, so its size is 2 * length.
    const std::vector<float> tune = mix(*once, length);

    {
        SCOPED_TRACE("looping: the tune again from its first sample");
        auto music = start(bytes, true);
        // Runs 777 frames into the third round, so the tune starts over twice.
        const std::vector<float> out = mix(*music, 2 * length + 777, 2, 1024);
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], tune[i % tune.size()]) << i;
        EXPECT_FALSE(music->finished());
    }
    {
        SCOPED_TRACE("not looping: silence after the end");
        auto music = start(bytes, false);
        EXPECT_FALSE(music->finished());
        const std::vector<float> out = mix(*music, length + 3000);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], i < tune.size() ? tune[i] : 0.0f) << i;
        EXPECT_TRUE(music->finished());
    }
    {
        SCOPED_TRACE("paused: nothing added, and the tune goes on where it stopped");
        auto music = start(bytes, false);
        std::vector<float> out = mix(*music, 500);
        music->setPaused(true);
        // A level other than zero shows that a paused tune leaves the buffer alone instead of
        // clearing it.
        std::vector<float> still(2000, 0.25f);
        music->mixInto(still.data(), 1000);
        EXPECT_EQ(still, std::vector<float>(2000, 0.25f));
        music->setPaused(false);
        // These are frames 500 to 999 of the tune: the 1000 frames asked for during the pause must
        // not have moved its position.
        const std::vector<float> rest = mix(*music, 500);
        out.insert(out.end(), rest.begin(), rest.end());
        for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], tune[i]) << i;
    }
    {
        SCOPED_TRACE("gain, added to what is in the mix already");
        auto music = start(bytes, false);
        music->setGain(0.5f);
        // With 0.125 already there, a tune sample of 0.2 at half gain must give 0.225; overwriting
        // the buffer would give 0.1.
        std::vector<float> out(2000, 0.125f);
        music->mixInto(out.data(), 1000);
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_FLOAT_EQ(out[i], 0.125f + tune[i] * 0.5f) << i;
    }
    {
        SCOPED_TRACE("a mono device hears the mean of a stereo tune");
        const std::string stereo = mp3("stereo", kRate, 2, 0.2);
        auto two = start(stereo, false, 2);
        auto one = start(stereo, false, 1);
        const std::vector<float> lr = mix(*two, 4000, 2), m = mix(*one, 4000, 1);
        for (size_t f = 0; f < 4000; ++f)
            ASSERT_FLOAT_EQ(m[f], (lr[2 * f] + lr[2 * f + 1]) * 0.5f) << f;
    }
}

// A tune longer than a block is stored in several; what is mixed runs across them seamlessly.
TEST_F(DecodedMusicTest, TunesLongerThanABlockPlayThrough) {
    const std::string bytes = mp3("long", kRate, 2, 2.0);
    auto music = start(bytes, false);
    ASSERT_TRUE(music);
    const size_t frames = music->decodedFrames();
    // More than two blocks' worth of samples needs at least three blocks, so the mix has to cross
    // two seams.
    ASSERT_GT(frames * 2, 2 * DecodedMusic::kBlockSamples);
    const std::vector<float> want = mixerDecoding(dir / "long.mp3");
    ASSERT_EQ(want.size(), frames * 2);
    // Buffers of a size that never lines up with the blocks.
    const std::vector<float> got = mix(*music, frames, 2, 1337);
    for (size_t i = 0; i < want.size(); ++i) ASSERT_NEAR(got[i], want[i], 1.5 / 32768) << i;
}

TEST_F(DecodedMusicTest, OtherFilesAreLeftToTheMixer) {
    const std::string good = mp3("mono", kRate, 1, 0.2);
    // The frames of a low-rate MP3 repeated to `bytes` (a long tune, without encoding one).
    const std::string low = [&] {
        dir.write("low.wav", toneWav(kRate, 1, 1.0));
        // The sample rate is forced because lame may lower it at such a bit rate, and the tune
        // would then be refused for its rate instead of its length. The -t leaves out lame's info
        // tag, which would describe a single copy and not the repeated whole.
        const std::string cmd = "lame --quiet -m m --cbr -b 32 --resample 44.1 -t '" +
                                (dir / "low.wav") + "' '" + (dir / "low.mp3") + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return readAll(dir / "low.mp3");
    }();
    // Whole copies are appended, so the result can be longer than asked for. At 32 kbps a second
    // takes 4000 bytes, so 800000 bytes last about 200 seconds.
    auto longAtLowRate = [&](size_t bytes) {
        std::string out;
        while (out.size() < bytes) out += low;
        return out;
    };
    struct Case {
        const char* name;
        std::string bytes;
        int channels;
        const char* why;
    } cases[] = {
        {"a WAV", toneWav(kRate, 1, 0.1), 2, "not an MP3"},
        {"text", "this is not a sound file at all, just some text", 2, "not an MP3"},
        {"empty", "", 2, "not an MP3"},
        {"another rate", mp3("slow", 22050, 1, 0.2), 2, "its rate is 22050 Hz"},
        {"only a header's worth", good.substr(0, 64), 2, "no MP3 frame in it"},
        {"sync bits, then nothing of an MP3", std::string("\xff\xfb") + std::string(600, 'x'), 2,
         "no MP3 frame in it"},
        {"a six-channel device", good, 6, "the device has 6 channels"},
        // 32 kbps mono at 44.1 kHz: 800 KB of it would decode to over kMaxSamples.
        {"too long", longAtLowRate(800000), 2, "too long to keep decoded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(DecodedMusic::start(c.bytes, kRate, c.channels, true, "x.mp3", why));
        // The reason is compared in full, so a file refused on other grounds than the case intends
        // fails here.
        EXPECT_EQ(why, c.why);
    }
}

// A file cut short plays up to where it breaks off, then ends (or starts over).
TEST_F(DecodedMusicTest, ACutFilePlaysWhatItHas) {
    const std::string whole = mp3("mono", kRate, 1, 0.5);
    auto full = start(whole, false);
    auto cut = start(whole.substr(0, whole.size() / 2), false);
    ASSERT_TRUE(full && cut);
    // The cut falls at half the bytes, not on a frame boundary, so the bounds are loose: more than
    // a quarter of the tune but less than all of it.
    EXPECT_GT(cut->decodedFrames(), full->decodedFrames() / 4);
    EXPECT_LT(cut->decodedFrames(), full->decodedFrames());
    EXPECT_TRUE(cut->decodingDone());
    // Asks for ten frames more than there are, so that the mix runs past the end.
    mix(*cut, cut->decodedFrames() + 10);
    EXPECT_TRUE(cut->finished());
}

// Dropped while its worker still decodes (a scene that starts a tune and leaves at once): the
// worker stops and nothing is left running.
TEST_F(DecodedMusicTest, DroppedWhileDecoding) {
    const std::string bytes = mp3("long", kRate, 2, 2.0);
    for (int i = 0; i < 20; ++i) {
        std::string why;
        // Calls start directly because the fixture's helper would wait for the worker. The tune is
        // destroyed at the end of each round, and the test passes if that neither hangs nor
        // crashes.
        auto music = DecodedMusic::start(bytes, kRate, 2, true, "long.mp3", why);
        ASSERT_TRUE(music) << why;
        std::vector<float> out(2048, 0.0f);
        music->mixInto(out.data(), 1024);  // on this thread, as the audio thread would
    }
}

}  // namespace
