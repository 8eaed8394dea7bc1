/*
 * Answers the audio host calls from plain maps and lists, so a test can plan failures and read
 * back the buses, limiters, players and starts.
 */
#include "audio/support/fake_audio_host.hpp"

namespace zivolo {

AudioClip FakeAudioHost::load_clip(std::string_view path) {
    // Counts attempts, so a path that fails to load adds one too.
    ++loads;
    if (missing.count(std::string(path))) return {};
    AudioClip clip;
    clip.name = std::string(path);
    clip.samples = std::make_shared<std::vector<float>>(2 * 4800, 0.0f);
    clip.sample_rate = 48000;
    return clip;
}

bool FakeAudioHost::add_bus(std::string_view name, double volume_db,
                            std::optional<HardLimiter::Settings> limiter) {
    // An empty or taken name leaves the existing bus and limiter untouched.
    if (name.empty() || has_bus(name)) return false;
    buses[std::string(name)] = volume_db;
    if (limiter) limiters[std::string(name)] = *limiter;
    return true;
}

std::optional<double> FakeAudioHost::bus_volume_db(std::string_view name) const {
    auto it = buses.find(std::string(name));
    if (it == buses.end()) return std::nullopt;
    return it->second;
}

std::unique_ptr<AudioPlayer> FakeAudioHost::create_player(std::string_view bus) {
    if (!has_bus(bus)) return nullptr;
    auto p = std::make_unique<FakeAudioPlayer>(std::string(bus), static_cast<int>(players.size()),
                                               &starts);
    // Raw pointer only: it dangles once the caller destroys the player.
    players.push_back(p.get());
    return p;
}

}  // namespace zivolo
