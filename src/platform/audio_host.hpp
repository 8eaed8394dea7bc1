#pragma once

// The audio services the game's players use: clips, buses, players and the
// timing of the mix. The mixer on the sound device is one; tests bring fakes.
//
// Timing, in seconds: a player's position is as of the last mix, so the frame
// heard now is position + time_since_last_mix() - output_latency(). A player
// started now is first mixed after time_to_next_mix() and heard that plus the
// output latency later.

#include <memory>
#include <optional>
#include <string_view>

#include "platform/audio_clip.hpp"
#include "platform/audio_player.hpp"
#include "platform/hard_limiter.hpp"

namespace zivolo {

class AudioHost {
public:
    static constexpr std::string_view MAIN_BUS = "Main";

    virtual ~AudioHost() = default;

    // A clip from a path under the game's data root, decoded on the first
    // load and shared afterwards; an empty clip when it cannot be read.
    virtual AudioClip load_clip(std::string_view path) = 0;

    virtual bool has_bus(std::string_view name) const = 0;
    // A new bus sending to the main bus; false when the name is empty or taken.
    virtual bool add_bus(std::string_view name, double volume_db,
                         std::optional<HardLimiter::Settings> limiter) = 0;
    virtual std::optional<double> bus_volume_db(std::string_view name) const = 0;

    // A player on a bus; null when there is no such bus. Players may outlive
    // the host: they then stay silent.
    virtual std::unique_ptr<AudioPlayer> create_player(std::string_view bus) = 0;

    virtual double time_since_last_mix() const = 0;
    virtual double time_to_next_mix() const = 0;
    virtual double output_latency() const = 0;
};

}  // namespace zivolo
