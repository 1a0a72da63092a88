#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace audio_test {

// A 16-bit PCM WAV of `seconds` of a sine at `level` (of 32768), `step` radians a sample on the
// first channel and `spread` more on each further one.
inline std::string toneWav(int rate, int channels, double seconds, int level = 8000,
                           double step = 0.1, double spread = 0) {
    const uint32_t frames = static_cast<uint32_t>(rate * seconds);
    const uint32_t dataBytes = frames * 2 * uint32_t(channels);
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    };
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    u32(uint32_t(rate * 2 * channels));
    u16(uint16_t(2 * channels));
    u16(16);
    out += "data";
    u32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            u16(static_cast<uint16_t>(
                static_cast<int16_t>(level * std::sin(i * (step + spread * c)))));
    return out;
}

}  // namespace audio_test
