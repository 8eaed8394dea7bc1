#pragma once

// An audio host that plays nothing and lets a test set what the mixer would
// report: each player's position and playing state, and the mix timing.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio_host.hpp"

namespace zivolo {

// One start of a fake player, in the order the starts happened.
struct FakeStart {
    int player = -1;
    std::string clip;
    double volume_db = 0.0;
    double pitch = 1.0;
    double from = 0.0;
};

class FakeAudioPlayer : public AudioPlayer {
public:
    FakeAudioPlayer(std::string bus, int index, std::vector<FakeStart>* journal)
        : bus(std::move(bus)), index(index), journal(journal) {}

    void set_clip(const AudioClip& c) override {
        stop();
        clip_value = c;
    }
    const AudioClip& clip() const override { return clip_value; }
    void set_volume_db(double db) override { volume = db; }
    double volume_db() const override { return volume; }
    void set_pitch(double p) override { pitch_value = p; }
    double pitch() const override { return pitch_value; }
    void play(double from_seconds) override {
        playing = true;
        position = from_seconds;
        last_from = from_seconds;
        ++starts;
        if (journal)
            journal->push_back({index, clip_value.name, volume, pitch_value, from_seconds});
    }
    void stop() override {
        playing = false;
        position = 0.0;
        ++stops;
    }
    bool is_playing() const override { return playing; }
    double playback_position() const override { return playing ? position : 0.0; }

    std::string bus;
    int index;
    std::vector<FakeStart>* journal;
    AudioClip clip_value;
    double volume = 0.0;
    double pitch_value = 1.0;
    bool playing = false;
    double position = 0.0;
    double last_from = -1.0;
    int starts = 0;
    int stops = 0;
};

class FakeAudioHost : public AudioHost {
public:
    FakeAudioHost() { buses[std::string(MAIN_BUS)] = 0.0; }

    AudioClip load_clip(std::string_view path) override;
    bool has_bus(std::string_view name) const override { return buses.count(std::string(name)); }
    bool add_bus(std::string_view name, double volume_db,
                 std::optional<HardLimiter::Settings> limiter) override;
    std::optional<double> bus_volume_db(std::string_view name) const override;
    std::unique_ptr<AudioPlayer> create_player(std::string_view bus) override;
    double time_since_last_mix() const override { return since_mix; }
    double time_to_next_mix() const override { return until_mix; }
    double output_latency() const override { return latency; }

    std::map<std::string, double> buses;
    std::map<std::string, HardLimiter::Settings> limiters;
    std::set<std::string> missing;          // paths that fail to load
    std::vector<FakeAudioPlayer*> players;  // in creation order; owned by the caller
    std::vector<FakeStart> starts;          // every start of every player
    int loads = 0;
    double since_mix = 0.0;
    double until_mix = 0.0;
    double latency = 0.0;
};

}  // namespace zivolo
