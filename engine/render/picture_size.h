#pragma once

#include <string>

namespace eng {

// Largest picture the engine decodes, in pixels on each side: 8192 x 8192 RGBA is 256 MB.
constexpr unsigned kMaxPictureSide = 8192;

// Whether the picture at `path` may be decoded: false (with the reason in `why`) when its PNG
// header claims a side larger than kMaxPictureSide or a side of zero. Only the header is read,
// so an oversized picture costs nothing. Files that are not PNG pass; their decoder judges them.
bool pictureSizeAllowed(const std::string& path, std::string* why = nullptr);

}  // namespace eng
