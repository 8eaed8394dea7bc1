#pragma once

// Decodes a whole Ogg Vorbis file into a stereo clip (mono is doubled, more
// than two channels keep the first two).

#include <string>

#include "platform/audio_clip.hpp"

namespace zivolo {

class VorbisDecoder {
public:
    // Longest sound decoded; longer files are refused rather than filling memory.
    static constexpr double MAX_SECONDS = 600.0;

    // An empty clip when the file is missing or not Ogg Vorbis.
    static AudioClip decode_file(const std::string& path);
};

}  // namespace zivolo
