#pragma once

// A player on one voice of an AudioGraph. It shares the graph, so it stays
// valid (and silent) when the mixer that made it is gone.

#include <memory>

#include "platform/audio_graph.hpp"
#include "platform/audio_player.hpp"

namespace zivolo {

class GraphPlayer : public AudioPlayer {
public:
    // Null when the bus does not exist.
    static std::unique_ptr<GraphPlayer> create(std::shared_ptr<AudioGraph> graph,
                                               std::string_view bus);
    ~GraphPlayer() override;
    GraphPlayer(const GraphPlayer&) = delete;
    GraphPlayer& operator=(const GraphPlayer&) = delete;

    void set_clip(const AudioClip& clip) override;
    const AudioClip& clip() const override { return _clip; }
    void set_volume_db(double volume_db) override;
    double volume_db() const override { return _volume_db; }
    void set_pitch(double pitch) override;
    double pitch() const override { return _pitch; }
    void play(double from_seconds = 0.0) override;
    void stop() override;
    bool is_playing() const override;
    double playback_position() const override;

private:
    GraphPlayer(std::shared_ptr<AudioGraph> graph, int voice);

    std::shared_ptr<AudioGraph> _graph;
    int _voice;
    AudioClip _clip;
    double _volume_db = 0.0;
    double _pitch = 1.0;
};

}  // namespace zivolo
