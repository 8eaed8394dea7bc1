#pragma once

// PNG files of RGBA pictures, for screenshots and for comparing frames.

#include <string>

#include "platform/image.hpp"

namespace zivolo {

class PngFile {
public:
    // Writes `image` as an 8-bit RGBA PNG. An empty picture, a folder that
    // does not exist or a failed write returns false and leaves no file.
    static bool save(const std::string& path, const Image& image);
    // Reads any 8-bit or 16-bit PNG as RGBA; an empty picture on failure.
    static Image load(const std::string& path);
};

}  // namespace zivolo
