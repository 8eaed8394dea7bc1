#pragma once

// The game's mixer: an AudioGraph played on the sound device, with clips
// decoded from Ogg Vorbis files under the game's data root.
//
// Without a sound device (none found, or no display) the mixer runs silent:
// the graph moves on by itself with the clock, so players start, finish and
// report their positions as if heard. Offline, nothing moves until `render`
// mixes a stretch into a buffer, which is how tests listen to the game.

#include <map>
#include <memory>
#include <string>

#include "platform/audio_graph.hpp"
#include "platform/audio_host.hpp"
#include "platform/clock.hpp"

namespace zivolo {

class AudioMixer : public AudioHost {
public:
    static constexpr int SAMPLE_RATE = 48000;
    // Frames the device asks for at a time: about 10.7 ms at 48 kHz.
    static constexpr int DEVICE_FRAMES = 512;

    enum class Output { Device, Silent, Offline };

    struct Options {
        std::string data_root = ".";
        const Clock* clock = nullptr;  // the system clock when null
        Output output = Output::Device;
        // No display: the mixer runs silent, whatever `output` asks.
        bool headless = false;
        int sample_rate = SAMPLE_RATE;
    };

    explicit AudioMixer(const Options& options);
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // What the mixer actually plays on: Device only when a device opened.
    Output output() const { return _output; }
    int sample_rate() const { return _graph->sample_rate(); }

    AudioClip load_clip(std::string_view path) override;
    bool has_bus(std::string_view name) const override;
    bool add_bus(std::string_view name, double volume_db,
                 std::optional<HardLimiter::Settings> limiter) override;
    std::optional<double> bus_volume_db(std::string_view name) const override;
    bool set_bus_volume_db(std::string_view name, double volume_db);
    bool set_bus_limiter(std::string_view name, std::optional<HardLimiter::Settings> limiter);
    std::unique_ptr<AudioPlayer> create_player(std::string_view bus) override;

    double time_since_last_mix() const override;
    double time_to_next_mix() const override;
    double output_latency() const override;

    // Offline only: mixes `frames` stereo frames into `out` now; does nothing
    // on a device or while silent.
    void render(float* out, int frames);
    // Offline only: the latency that the timing reads report.
    void set_output_latency(double seconds);

private:
    static void _callback(void* self, unsigned char* stream, int bytes);

    const Clock* _clock;
    std::string _root;
    Output _output;
    std::shared_ptr<AudioGraph> _graph;
    uint32_t _device = 0;
    bool _sdl_audio = false;
    std::map<std::string, AudioClip, std::less<>> _clips;
};

}  // namespace zivolo
