/*
 * Reads an Ogg Vorbis file block by block through libvorbisfile and interleaves it as left and
 * right floats at the file's own rate. Any failure gives an empty clip, never a partial one.
 */
#include "platform/sdl/vorbis_decoder.hpp"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <vector>

namespace zivolo {

AudioClip VorbisDecoder::decode_file(const std::string& path) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return {};
    AudioClip clip;
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->rate <= 0) {
        ov_clear(&file);
        return {};
    }
    const long rate = info->rate;
    // Counted in frames, not floats: at 44100 Hz the limit is 26,460,000.
    const long max_frames = static_cast<long>(MAX_SECONDS * rate);
    auto samples = std::make_shared<std::vector<float>>();
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    if (total > max_frames) {
        ov_clear(&file);
        return {};
    }
    // The total is negative when the stream cannot be seeked; nothing is reserved then, and the
    // check inside the loop enforces the limit.
    if (total > 0) samples->reserve(2 * static_cast<size_t>(total));

    int section = 0;
    bool ok = true;
    for (;;) {
        float** pcm = nullptr;
        const long n = ov_read_float(&file, &pcm, 4096, &section);
        if (n == 0) break;
        if (n < 0) {
            // A hole in the stream: skip it, as players do.
            if (n == OV_HOLE) continue;
            ok = false;
            break;
        }
        const vorbis_info* now = ov_info(&file, section);
        // A chained file may change format between sections. The channel count is read afresh for
        // each block, but a clip has one rate, so a change of rate is refused.
        if (!now || now->rate != rate) {
            ok = false;
            break;
        }
        const int channels = now->channels;
        for (long i = 0; i < n; ++i) {
            const float l = pcm[0][i];
            const float r = channels > 1 ? pcm[1][i] : l;
            samples->push_back(l);
            samples->push_back(r);
        }
        if (static_cast<long>(samples->size() / 2) > max_frames) {
            ok = false;
            break;
        }
    }
    ov_clear(&file);
    if (!ok || samples->empty()) return {};
    clip.name = path;
    clip.sample_rate = static_cast<int>(rate);
    clip.samples = std::move(samples);
    return clip;
}

}  // namespace zivolo
