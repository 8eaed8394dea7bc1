#pragma once

// The mixer's signal graph without any device: voices play into buses, every
// bus but the main one sends into the main bus, and the main bus is the output.
//
// Every call locks, so the audio thread that mixes and the game thread that
// starts and stops voices can share one graph. A mix records its instant and
// length; the timing reads are defined from that record:
//   - a voice's position is where it stood at the start of the last mix;
//   - the time since the last mix is now minus that mix's instant;
//   - the time until the next mix is the last mix's length minus the time since;
//   - the output latency is how long a mixed frame waits before it is heard.
// So the frame heard now is the position plus the time since, less the latency.
//
// Without a device, `run_idle` makes the graph move on by itself in whole
// blocks as its clock advances, silently, so positions and timing stay true.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_clip.hpp"
#include "platform/audio_voice.hpp"
#include "platform/clock.hpp"
#include "platform/hard_limiter.hpp"

namespace zivolo {

class AudioGraph {
public:
    static constexpr std::string_view MAIN_BUS = "Main";
    // Longest stretch mixed in one pass; longer mixes run in several.
    static constexpr int MAX_BLOCK = 1024;

    explicit AudioGraph(int sample_rate);
    int sample_rate() const { return _rate; }

    // Buses. A new bus sends to the main bus; names are unique and not empty.
    bool has_bus(std::string_view name) const;
    bool add_bus(std::string_view name, double volume_db,
                 std::optional<HardLimiter::Settings> limiter);
    bool set_bus_volume_db(std::string_view name, double volume_db);
    std::optional<double> bus_volume_db(std::string_view name) const;
    bool set_bus_limiter(std::string_view name, std::optional<HardLimiter::Settings> limiter);

    // Voices, by the id `add_voice` returns (-1 when the bus does not exist).
    int add_voice(std::string_view bus);
    void remove_voice(int id);
    void set_voice_clip(int id, const AudioClip& clip);
    void set_voice_gain(int id, double gain);
    void set_voice_pitch(int id, double pitch);
    void play_voice(int id, double from_seconds);
    void stop_voice(int id);
    bool voice_playing(int id) const;
    double voice_position(int id) const;

    // Mixes `frames` stereo frames into `out` (overwritten), at `now_usec`.
    void mix(float* out, int frames, uint64_t now_usec);

    void set_output_latency(double seconds);
    double output_latency() const;
    double time_since_last_mix(uint64_t now_usec) const;
    double time_to_next_mix(uint64_t now_usec) const;

    // Without a device: on every call, catch up in blocks of `block_frames`
    // with the time `clock` has moved on since the previous call.
    void run_idle(const Clock* clock, int block_frames);

private:
    struct Bus {
        std::string name;
        double gain = 1.0;
        double current_gain = 1.0;
        double volume_db = 0.0;
        std::optional<HardLimiter> limiter;
        std::vector<float> buffer;
    };

    int _bus_index(std::string_view name) const;
    AudioVoice* _voice(int id) const;
    void _catch_up() const;
    void _mix_block(float* out, int frames);

    mutable std::mutex _mutex;
    int _rate;
    std::vector<Bus> _buses;
    std::vector<std::unique_ptr<AudioVoice>> _voices;

    mutable bool _mixed = false;
    mutable uint64_t _last_mix_usec = 0;
    mutable int _last_mix_frames = 0;
    double _latency = 0.0;

    const Clock* _idle_clock = nullptr;
    int _idle_block = 0;
    mutable uint64_t _idle_origin_usec = 0;
    mutable uint64_t _idle_frames = 0;
};

}  // namespace zivolo
