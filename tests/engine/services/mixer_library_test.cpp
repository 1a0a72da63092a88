/*
 * Opens the mixer library by file name and checks both outcomes: a usable object with its calls
 * filled in, or null with an error naming the cause. A table drives one loop, in which failing
 * cases stop after the error text and the one that opens goes on to the function pointers and the
 * shared instance.
 */
#include "engine/audio/mixer_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using eng::MixerLibrary;

TEST(MixerLibraryTest, OpenResolvesEveryCallOrSaysWhatFailed) {
    struct Case {
        std::string file;
        bool opens;
        // Read only when `opens` is false; a substring is enough, so the rest of the message may
        // vary.
        std::string errorContains;
    } cases[] = {
        {MixerLibrary::kDefaultFile, true, ""},
        {"libzimble-no-such-mixer.so.0", false, "libzimble-no-such-mixer.so.0"},
        {"libz.so.1", false, "no Mix_OpenAudio"},  // loads, but is not SDL_mixer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Starts with old text so that the check after a successful open shows open() replaced it.
        std::string error = "stale";
        std::unique_ptr<MixerLibrary> mix = MixerLibrary::open(c.file, error);
        // Fatal on a mismatch, because the checks further down dereference `mix`.
        ASSERT_EQ(mix != nullptr, c.opens) << error;
        if (!c.opens) {
            EXPECT_NE(error.find(c.errorContains), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        // Casting to const void* gives function pointers of different signatures one element type,
        // so a single list can hold them.
        for (const void* fn : {(const void*)mix->openAudio,
                               (const void*)mix->closeAudio,
                               (const void*)mix->querySpec,
                               (const void*)mix->setPostMix,
                               (const void*)mix->allocateChannels,
                               (const void*)mix->volume,
                               (const void*)mix->volumeMusic,
                               (const void*)mix->haltChannel,
                               (const void*)mix->haltMusic,
                               (const void*)mix->loadMusic,
                               (const void*)mix->freeMusic,
                               (const void*)mix->playMusic,
                               (const void*)mix->pauseMusic,
                               (const void*)mix->resumeMusic,
                               (const void*)mix->playingMusic,
                               (const void*)mix->loadWavRW,
                               (const void*)mix->freeChunk,
                               (const void*)mix->playChannelTimed,
                               (const void*)mix->pause,
                               (const void*)mix->resume})
            EXPECT_NE(fn, nullptr);
        // The same library the process would link: the calls are SDL_mixer's own.
        EXPECT_EQ((const void*)mix->openAudio, (const void*)&Mix_OpenAudio);
        // Two calls must give the same pointer, so callers share one instance.
        EXPECT_EQ(MixerLibrary::shared(), MixerLibrary::shared());
        EXPECT_NE(MixerLibrary::shared(), nullptr);
    }
}

}  // namespace
