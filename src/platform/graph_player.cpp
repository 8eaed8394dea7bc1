/*
 * Drives one voice of a shared AudioGraph: create() obtains the voice, the setters pass their
 * values on to it, and the destructor gives it back. Clip, volume and pitch are read from the
 * player's own copies, while playing state and position are asked of the graph.
 */
#include "platform/graph_player.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

std::unique_ptr<GraphPlayer> GraphPlayer::create(std::shared_ptr<AudioGraph> graph,
                                                 std::string_view bus) {
    if (!graph) return nullptr;
    const int voice = graph->add_voice(bus);
    if (voice < 0) return nullptr;
    return std::unique_ptr<GraphPlayer>(new GraphPlayer(std::move(graph), voice));
}

GraphPlayer::GraphPlayer(std::shared_ptr<AudioGraph> graph, int voice)
    : _graph(std::move(graph)), _voice(voice) {}

GraphPlayer::~GraphPlayer() {
    _graph->remove_voice(_voice);
}

void GraphPlayer::set_clip(const AudioClip& clip) {
    _clip = clip;
    _graph->set_voice_clip(_voice, clip);
}

void GraphPlayer::set_volume_db(double volume_db) {
    if (std::isnan(volume_db)) return;
    // The volume is kept as asked; only the gain is capped, at 48 dB or about 251 times. A volume
    // of -20 dB gives a gain of 0.1.
    _volume_db = volume_db;
    const double gain =
        volume_db == -INFINITY ? 0.0 : std::pow(10.0, std::min(volume_db, 48.0) / 20.0);
    _graph->set_voice_gain(_voice, gain);
}

void GraphPlayer::set_pitch(double pitch) {
    // A pitch of zero or below would stall or run backwards.
    if (!std::isfinite(pitch) || pitch <= 0.0) return;
    // Unlike the volume, the pitch is stored clamped: after a request for 20, pitch() returns 16.
    _pitch = std::clamp(pitch, 1.0 / 16.0, 16.0);
    _graph->set_voice_pitch(_voice, _pitch);
}

void GraphPlayer::play(double from_seconds) {
    _graph->play_voice(_voice, from_seconds);
}

void GraphPlayer::stop() {
    _graph->stop_voice(_voice);
}

bool GraphPlayer::is_playing() const {
    return _graph->voice_playing(_voice);
}

double GraphPlayer::playback_position() const {
    return _graph->voice_position(_voice);
}

}  // namespace zivolo
