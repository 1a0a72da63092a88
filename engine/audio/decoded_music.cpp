#include "engine/audio/decoded_music.h"

#include <algorithm>

#include "engine/audio/mpg123_library.h"
#include "engine/base/log.h"

namespace eng {

namespace {

// An MP3 starts with an ID3 tag or a frame's sync bits. Anything else (a WAV, an Ogg) goes to
// the mixer, whose decoders tell the kinds apart; libmpg123 would hunt through it for frames.
bool looksLikeMp3(const std::string& file) {
    if (file.size() < 4) return false;
    const auto b = [&](size_t i) { return static_cast<unsigned char>(file[i]); };
    return file.compare(0, 3, "ID3") == 0 || (b(0) == 0xFF && (b(1) & 0xE0) == 0xE0);
}

}  // namespace

std::unique_ptr<DecodedMusic> DecodedMusic::start(const std::string& file, int frequency,
                                                  int channels, bool loop, const std::string& name,
                                                  std::string& why) {
    if (channels != 1 && channels != 2) {
        why = "the device has " + std::to_string(channels) + " channels";
        return nullptr;
    }
    if (!looksLikeMp3(file)) {
        why = "not an MP3";
        return nullptr;
    }
    const Mpg123Library* lib = Mpg123Library::shared(&why);
    if (!lib) {
        why = "cannot load libmpg123: " + why;
        return nullptr;
    }
    int error = MPG123_OK;
    mpg123_handle* h = lib->create(nullptr, &error);
    if (!h) {
        why = lib->plainError(error);
        return nullptr;
    }
    struct Closer {
        const Mpg123Library* lib;
        mpg123_handle* h;
        ~Closer() {
            if (h) lib->destroy(h);
        }
    } closer{lib, h};
    // Quiet (the log says what went wrong), 16-bit samples at the file's own rate.
    lib->param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    lib->formatNone(h);
    const long* rates = nullptr;
    size_t count = 0;
    lib->rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        lib->format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    // The whole file at once: libmpg123 keeps its own copy while it decodes.
    if (lib->openFeed(h) != MPG123_OK ||
        lib->feed(h, reinterpret_cast<const unsigned char*>(file.data()), file.size()) !=
            MPG123_OK) {
        why = "libmpg123 does not take it";
        return nullptr;
    }
    // The first read finds the first frame and reports its format, decoding nothing yet.
    size_t got = 0;
    const int first = lib->read(h, nullptr, 0, &got);
    long rate = 0;
    int tuneChannels = 0, encoding = 0;
    if (first != MPG123_NEW_FORMAT ||
        lib->getFormat(h, &rate, &tuneChannels, &encoding) != MPG123_OK) {
        why = "no MP3 frame in it";
        return nullptr;
    }
    if (rate != frequency || encoding != MPG123_ENC_SIGNED_16 ||
        (tuneChannels != 1 && tuneChannels != 2)) {
        why = "its rate is " + std::to_string(rate) + " Hz";
        return nullptr;
    }
    // A tune too long to keep decoded streams instead. Its length is told by the file's size
    // and the first frame's bit rate (a VBR file's first frame says little: the worker still
    // stops at kMaxSamples).
    mpg123_frameinfo2 frame{};
    if (lib->info(h, &frame) != MPG123_OK || frame.bitrate <= 0) {
        why = "no MP3 frame in it";
        return nullptr;
    }
    const int kbps = frame.abr_rate > 0 ? frame.abr_rate : frame.bitrate;
    const double seconds = double(file.size()) * 8 / (kbps * 1000.0);
    if (seconds * double(rate) * tuneChannels > double(kMaxSamples)) {
        why = "too long to keep decoded";
        return nullptr;
    }
    closer.h = nullptr;
    std::unique_ptr<DecodedMusic> music(
        new DecodedMusic(lib, h, frequency, tuneChannels, channels, loop, name));
    music->worker_ = std::thread([m = music.get()] { m->decode(); });
    return music;
}

DecodedMusic::DecodedMusic(const Mpg123Library* lib, mpg123_handle_struct* handle, int frequency,
                           int tuneChannels, int deviceChannels, bool loop, std::string name)
    : lib_(lib),
      handle_(handle),
      frequency_(frequency),
      tuneChannels_(tuneChannels),
      deviceChannels_(deviceChannels),
      loop_(loop),
      name_(std::move(name)) {}

DecodedMusic::~DecodedMusic() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

void DecodedMusic::decode() {
    bool end = false;
    size_t total = 0;
    while (!end && !cancel_) {
        // Never more than kMaxSamples in all, and whole frames in every block.
        const size_t room = std::min(kBlockSamples, kMaxSamples - total);
        if (room < size_t(tuneChannels_)) {
            log("AudioEngine: music %s is too long; only its first %zu s play", name_.c_str(),
                total / size_t(tuneChannels_) / size_t(frequency_));
            break;
        }
        auto block = std::make_unique_for_overwrite<int16_t[]>(room);
        size_t filled = 0;
        while (filled < room && !cancel_) {
            size_t bytes = 0;
            const int r = lib_->read(handle_, block.get() + filled, (room - filled) * 2, &bytes);
            filled += bytes / 2;
            if (r == MPG123_OK) continue;
            // The data ends (the feed is the whole file), or the file is damaged from here:
            // what was decoded plays, as the mixer would stream it up to there.
            if (r != MPG123_NEED_MORE && r != MPG123_DONE)
                log("AudioEngine: music %s breaks off after %zu samples: %s", name_.c_str(),
                    total + filled, lib_->plainError(r));
            end = true;
            break;
        }
        filled -= filled % size_t(tuneChannels_);
        total += filled;
        if (filled == 0) break;
        std::lock_guard lock(mutex_);
        blocks_.push_back(std::move(block));
        decodedSamples_ = total;
    }
    lib_->destroy(handle_);
    handle_ = nullptr;
    std::lock_guard lock(mutex_);
    done_ = true;
}

size_t DecodedMusic::decodedFrames() const {
    std::lock_guard lock(mutex_);
    return decodedSamples_ / size_t(tuneChannels_);
}

bool DecodedMusic::decodingDone() const {
    std::lock_guard lock(mutex_);
    return done_;
}

void DecodedMusic::waitDecoded() {
    if (worker_.joinable()) worker_.join();
}

void DecodedMusic::mixInto(float* stream, int frames) {
    if (paused_ || finished_) return;
    std::lock_guard lock(mutex_);
    const float gain = gain_.load() / 32768.0f;
    const size_t tc = size_t(tuneChannels_), dc = size_t(deviceChannels_);
    size_t at = 0;  // frames of the stream done
    while (at < size_t(frames)) {
        if (position_ >= decodedSamples_) {
            // Still decoding (the decoder is far ahead of the mix, so not in practice): the
            // rest of this buffer is silent.
            if (!done_) break;
            if (decodedSamples_ == 0 || !loop_) {
                finished_ = true;
                break;
            }
            position_ = 0;
        }
        const int16_t* block = blocks_[position_ / kBlockSamples].get();
        const size_t offset = position_ % kBlockSamples;
        // Up to the end of this block (blocks hold whole frames, the last one fewer samples).
        const size_t inBlock = std::min(kBlockSamples - offset, decodedSamples_ - position_);
        const size_t n = std::min(size_t(frames) - at, inBlock / tc);
        const int16_t* in = block + offset;
        float* out = stream + at * dc;
        if (tc == 1) {
            for (size_t f = 0; f < n; ++f) {
                const float v = float(in[f]) * gain;
                for (size_t c = 0; c < dc; ++c) out[f * dc + c] += v;
            }
        } else if (dc == 2) {
            for (size_t s = 0; s < 2 * n; ++s) out[s] += float(in[s]) * gain;
        } else {
            for (size_t f = 0; f < n; ++f)
                out[f] += (float(in[2 * f]) + float(in[2 * f + 1])) * 0.5f * gain;
        }
        at += n;
        position_ += n * tc;
    }
    // The last sample of a tune that does not loop is out: it has been heard to its end.
    if (!loop_ && done_ && position_ >= decodedSamples_) finished_ = true;
}

void SDLCALL DecodedMusic::mixHook(void* self, Uint8* stream, int len) {
    auto* music = static_cast<DecodedMusic*>(self);
    const int frames = len / int(sizeof(float)) / music->deviceChannels_;
    music->mixInto(reinterpret_cast<float*>(stream), frames);
}

}  // namespace eng
