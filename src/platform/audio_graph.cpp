/*
 * Mixes voices into their buses and the buses into one interleaved stereo output. mix() lets each
 * voice add to its bus's buffer, then gives every bus its volume and limiter and sums the others
 * into bus 0, which is finished last. When run_idle() has set a clock, _catch_up() moves the
 * voices on by elapsed time without making samples, and calls that depend on voice positions run
 * it first. One mutex guards all state; the private helpers expect it to be held already.
 */
#include "platform/audio_graph.hpp"

#include <algorithm>
#include <cmath>

namespace zivolo {

namespace {

// NaN counts as no change. The cap at 48 dB limits the gain to about 251, for +infinity too; 20 dB
// gives 10 and -20 dB gives 0.1.
double db_to_gain(double db) {
    if (std::isnan(db)) return 1.0;
    if (db == -INFINITY) return 0.0;
    return std::pow(10.0, std::min(db, 48.0) / 20.0);
}

}  // namespace

// The rate is at least 1 because later code divides by it. The main bus is created first and buses
// are never removed, so it stays at index 0 and the indexes stored in voices remain valid.
AudioGraph::AudioGraph(int sample_rate) : _rate(std::max(sample_rate, 1)) {
    Bus main;
    main.name = std::string(MAIN_BUS);
    main.buffer.assign(2 * MAX_BLOCK, 0.0f);
    _buses.push_back(std::move(main));
}

int AudioGraph::_bus_index(std::string_view name) const {
    for (size_t i = 0; i < _buses.size(); ++i) {
        if (_buses[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

bool AudioGraph::has_bus(std::string_view name) const {
    std::lock_guard lock(_mutex);
    return _bus_index(name) >= 0;
}

bool AudioGraph::add_bus(std::string_view name, double volume_db,
                         std::optional<HardLimiter::Settings> limiter) {
    std::lock_guard lock(_mutex);
    if (name.empty() || _bus_index(name) >= 0) return false;
    Bus bus;
    bus.name = std::string(name);
    bus.volume_db = volume_db;
    // Both gains start equal, so a new bus opens at its volume instead of ramping to it.
    bus.gain = bus.current_gain = db_to_gain(volume_db);
    if (limiter) bus.limiter.emplace(*limiter, _rate);
    bus.buffer.assign(2 * MAX_BLOCK, 0.0f);
    _buses.push_back(std::move(bus));
    return true;
}

bool AudioGraph::set_bus_volume_db(std::string_view name, double volume_db) {
    std::lock_guard lock(_mutex);
    const int i = _bus_index(name);
    if (i < 0 || std::isnan(volume_db)) return false;
    _buses[i].volume_db = volume_db;
    // Only the target changes here; current_gain follows over the next mixed block.
    _buses[i].gain = db_to_gain(volume_db);
    return true;
}

std::optional<double> AudioGraph::bus_volume_db(std::string_view name) const {
    std::lock_guard lock(_mutex);
    const int i = _bus_index(name);
    if (i < 0) return std::nullopt;
    return _buses[i].volume_db;
}

bool AudioGraph::set_bus_limiter(std::string_view name,
                                 std::optional<HardLimiter::Settings> limiter) {
    std::lock_guard lock(_mutex);
    const int i = _bus_index(name);
    if (i < 0) return false;
    _buses[i].limiter.reset();
    if (limiter) _buses[i].limiter.emplace(*limiter, _rate);
    return true;
}

AudioVoice* AudioGraph::_voice(int id) const {
    if (id < 0 || id >= static_cast<int>(_voices.size())) return nullptr;
    return _voices[id].get();
}

int AudioGraph::add_voice(std::string_view bus) {
    std::lock_guard lock(_mutex);
    const int b = _bus_index(bus);
    if (b < 0) return -1;
    auto voice = std::make_unique<AudioVoice>(_rate);
    voice->set_bus(b);
    // An id is an index into _voices, and an emptied slot is used again. An id kept after
    // remove_voice() may therefore come to mean another voice.
    for (size_t i = 0; i < _voices.size(); ++i) {
        if (!_voices[i]) {
            _voices[i] = std::move(voice);
            return static_cast<int>(i);
        }
    }
    _voices.push_back(std::move(voice));
    return static_cast<int>(_voices.size() - 1);
}

void AudioGraph::remove_voice(int id) {
    std::lock_guard lock(_mutex);
    // The slot is emptied, not erased, so the ids of the other voices stay the same.
    if (_voice(id)) _voices[id].reset();
}

void AudioGraph::set_voice_clip(int id, const AudioClip& clip) {
    std::lock_guard lock(_mutex);
    _catch_up();
    if (AudioVoice* v = _voice(id)) v->set_clip(clip);
}

void AudioGraph::set_voice_gain(int id, double gain) {
    std::lock_guard lock(_mutex);
    if (AudioVoice* v = _voice(id)) v->set_gain(gain);
}

void AudioGraph::set_voice_pitch(int id, double pitch) {
    std::lock_guard lock(_mutex);
    // Time that has already passed must be played at the old pitch, so the voice is brought up to
    // now before the change.
    _catch_up();
    if (AudioVoice* v = _voice(id)) v->set_pitch(pitch);
}

void AudioGraph::play_voice(int id, double from_seconds) {
    std::lock_guard lock(_mutex);
    _catch_up();
    if (AudioVoice* v = _voice(id)) v->play(from_seconds);
}

void AudioGraph::stop_voice(int id) {
    std::lock_guard lock(_mutex);
    _catch_up();
    if (AudioVoice* v = _voice(id)) v->stop();
}

bool AudioGraph::voice_playing(int id) const {
    std::lock_guard lock(_mutex);
    // A voice may reach its end during the catch-up, so it has to run before the question is
    // answered.
    _catch_up();
    const AudioVoice* v = _voice(id);
    return v && v->playing();
}

double AudioGraph::voice_position(int id) const {
    std::lock_guard lock(_mutex);
    _catch_up();
    const AudioVoice* v = _voice(id);
    return v && v->playing() ? v->mix_position() : 0.0;
}

void AudioGraph::mix(float* out, int frames, uint64_t now_usec) {
    std::lock_guard lock(_mutex);
    _mixed = true;
    _last_mix_usec = now_usec;
    _last_mix_frames = std::max(frames, 0);
    // Bus buffers hold MAX_BLOCK frames, so longer requests are cut up. Offsets into out are
    // doubled because each frame is two samples. With no frames nothing is written, though the
    // time of the call is still recorded.
    for (int done = 0; done < frames;) {
        const int n = std::min(frames - done, MAX_BLOCK);
        _mix_block(out + 2 * done, n);
        done += n;
    }
}

void AudioGraph::_mix_block(float* out, int frames) {
    const size_t samples = 2 * static_cast<size_t>(frames);
    for (Bus& bus : _buses) std::fill_n(bus.buffer.begin(), samples, 0.0f);
    for (const auto& voice : _voices) {
        if (voice) voice->mix(_buses[voice->bus()].buffer.data(), frames);
    }
    // Each bus: its volume (ramped, so changes never click), then its limiter.
    auto finish = [frames](Bus& bus) {
        float* s = bus.buffer.data();
        // The ramp reaches the target on the last frame: from 1.0 to 0.0 over 4 frames the gains
        // are 0.75, 0.5, 0.25 and 0.
        const double step = (bus.gain - bus.current_gain) / frames;
        for (int i = 0; i < frames; ++i) {
            const float g = static_cast<float>(bus.current_gain + step * (i + 1));
            s[2 * i] *= g;
            s[2 * i + 1] *= g;
        }
        // Set to the exact target, so rounding in the ramp does not carry over into the next
        // block.
        bus.current_gain = bus.gain;
        if (bus.limiter) bus.limiter->process(s, frames);
    };
    float* main = _buses[0].buffer.data();
    for (size_t b = 1; b < _buses.size(); ++b) {
        finish(_buses[b]);
        const float* s = _buses[b].buffer.data();
        for (size_t i = 0; i < samples; ++i) main[i] += s[i];
    }
    // Has to follow the summing loop, so that the main volume and limiter act on the complete mix.
    finish(_buses[0]);
    for (size_t i = 0; i < samples; ++i) out[i] = std::clamp(main[i], -1.0f, 1.0f);
}

void AudioGraph::set_output_latency(double seconds) {
    std::lock_guard lock(_mutex);
    _latency = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
}

double AudioGraph::output_latency() const {
    std::lock_guard lock(_mutex);
    return _latency;
}

double AudioGraph::time_since_last_mix(uint64_t now_usec) const {
    std::lock_guard lock(_mutex);
    _catch_up();
    // A time before the last mix counts as zero, since the unsigned subtraction would wrap to a
    // huge value.
    if (!_mixed || now_usec < _last_mix_usec) return 0.0;
    return static_cast<double>(now_usec - _last_mix_usec) / 1e6;
}

double AudioGraph::time_to_next_mix(uint64_t now_usec) const {
    std::lock_guard lock(_mutex);
    _catch_up();
    if (!_mixed) return 0.0;
    const double since =
        now_usec < _last_mix_usec ? 0.0 : static_cast<double>(now_usec - _last_mix_usec) / 1e6;
    // 480 frames at 48000 Hz last 10 ms, so 4 ms after the mix 6 ms remain; an overdue mix gives
    // 0.
    return std::max(0.0, static_cast<double>(_last_mix_frames) / _rate - since);
}

// A null clock ends idle running. With a clock, counting restarts at the present time and the
// first block is mixed at once.
void AudioGraph::run_idle(const Clock* clock, int block_frames) {
    std::lock_guard lock(_mutex);
    _idle_clock = clock;
    _idle_block = std::max(block_frames, 1);
    _idle_origin_usec = clock ? clock->ticks_usec() : 0;
    _idle_frames = 0;
    if (clock) {
        _mixed = true;
        _catch_up();
    }
}

void AudioGraph::_catch_up() const {
    if (!_idle_clock) return;
    const uint64_t now = _idle_clock->ticks_usec();
    if (now < _idle_origin_usec) return;
    // Block n is mixed at the instant its first frame is due, counted from the
    // origin so that rounding never drifts.
    const uint64_t rate = static_cast<uint64_t>(_rate);
    const uint64_t block = static_cast<uint64_t>(_idle_block);
    // The + 1 counts the block that starts at the origin. At 48000 Hz with blocks of 512, 25000 µs
    // are 1200 frames, 1200 / 512 is 2, and so 3 blocks are due.
    const uint64_t due = (now - _idle_origin_usec) * rate / 1000000u / block + 1;
    const uint64_t done = _idle_frames / block;
    if (due <= done) return;
    // Only where the last block starts is visible: the rest moves on in one go.
    const uint64_t skip = std::min<uint64_t>((due - done - 1) * block, uint64_t{1} << 30);
    for (const auto& voice : _voices) {
        if (!voice) continue;
        // With 1 of those 3 blocks done, skip is 512 frames and the third block is advanced on its
        // own. The cap on skip keeps it within the range of int.
        if (skip > 0) voice->advance(static_cast<int>(skip));
        voice->advance(_idle_block);
    }
    _idle_frames = due * block;
    // The start of the last due block, not the present time: in the example 2 * 512 frames, or
    // 21333 µs after the origin.
    _last_mix_usec = _idle_origin_usec + (due - 1) * block * 1000000u / rate;
    _last_mix_frames = _idle_block;
}

}  // namespace zivolo
