/*
 * Judges a picture by its first 24 bytes, before any decoder allocates memory for it. Only a
 * complete PNG header with a bad size is refused; files that are unreadable, too short or of
 * another kind pass.
 */
#include "engine/render/picture_size.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace eng {
namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The casts come before the shifts because a top byte of 0x80 or more would not fit a signed int
// once shifted by 24.
unsigned bigEndian32(const unsigned char* p) {
    return (unsigned(p[0]) << 24) | (unsigned(p[1]) << 16) | (unsigned(p[2]) << 8) | p[3];
}

}  // namespace

bool pictureSizeAllowed(const std::string& path, std::string* why) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height (big-endian).
    unsigned char header[24];
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;  // the decoder reports a file it cannot open
    size_t got = 0;
    // A read may return fewer bytes than asked or be interrupted by a signal, so it repeats until
    // the header is full, the file ends or an error occurs.
    while (got < sizeof header) {
        const ssize_t n = ::read(fd, header + got, sizeof header - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got < sizeof header || std::memcmp(header, kPngSignature, sizeof kPngSignature) != 0 ||
        std::memcmp(header + 12, "IHDR", 4) != 0) {
        return true;
    }
    const unsigned width = bigEndian32(header + 16);
    const unsigned height = bigEndian32(header + 20);
    if (width == 0 || height == 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
        if (why) {
            *why = "its header claims " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels; at most " + std::to_string(kMaxPictureSide) + " x " +
                   std::to_string(kMaxPictureSide) + " are decoded";
        }
        return false;
    }
    return true;
}

}  // namespace eng
