/*
 * Connects an AudioGraph to an SDL device whose callback pulls mixed blocks, to a silent mode
 * paced by the clock, or to a caller that pulls blocks through render(). The constructor settles
 * the output before it builds the graph, because the device may pick its own sample rate. Bus,
 * player and timing calls are then handed to the graph, and decoded clips are cached by path.
 */
#include "platform/sdl/audio_mixer.hpp"

#include <SDL.h>

#include "platform/graph_player.hpp"
#include "platform/sdl/vorbis_decoder.hpp"

namespace zivolo {

AudioMixer::AudioMixer(const Options& options)
    : _clock(options.clock ? options.clock : &Clock::system()),
      _root(options.data_root),
      _output(options.output) {
    int rate = options.sample_rate > 0 ? options.sample_rate : SAMPLE_RATE;
    if (_output == Output::Device && options.headless) _output = Output::Silent;
    if (_output == Output::Device) {
        _sdl_audio = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (_sdl_audio) {
            SDL_AudioSpec want{};
            want.freq = rate;
            want.format = AUDIO_F32SYS;
            want.channels = 2;
            want.samples = DEVICE_FRAMES;
            want.callback = &AudioMixer::_callback;
            want.userdata = this;
            SDL_AudioSpec have{};
            // Only the rate and block size may differ from the request. SDL converts format and
            // channels itself, so the callback can count on stereo floats.
            _device = SDL_OpenAudioDevice(
                nullptr, 0, &want, &have,
                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
            if (_device != 0) {
                // The graph must mix at the rate the device took: sound mixed for 48000 but played
                // at 44100 would come out slow and low.
                rate = have.freq;
                _graph = std::make_shared<AudioGraph>(rate);
                // A mixed block waits for the one playing before it.
                _graph->set_output_latency(static_cast<double>(have.samples) / have.freq);
            }
        }
        // Covers both a failed audio start and a device that would not open; the game then runs on
        // without sound.
        if (_device == 0) _output = Output::Silent;
    }
    if (!_graph) _graph = std::make_shared<AudioGraph>(rate);
    if (_output == Output::Silent) _graph->run_idle(_clock, DEVICE_FRAMES);
    // SDL opens a device paused. It is started last, so the first callback finds the graph already
    // in place.
    if (_device != 0) SDL_PauseAudioDevice(_device, 0);
}

AudioMixer::~AudioMixer() {
    // Closing waits for a running callback, so the graph is never mixed after.
    if (_device != 0) SDL_CloseAudioDevice(_device);
    // SDL counts subsystem starts, so only a start that succeeded is paired with a quit.
    if (_sdl_audio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // Players share the graph and may outlive the mixer, so the graph is handed a null clock in
    // place of the mixer's.
    _graph->run_idle(nullptr, 1);
}

void AudioMixer::_callback(void* self, unsigned char* stream, int bytes) {
    auto* mixer = static_cast<AudioMixer*>(self);
    // A stereo float frame takes 8 bytes, so a 4096-byte buffer holds 512 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    mixer->_graph->mix(reinterpret_cast<float*>(stream), frames, mixer->_clock->ticks_usec());
}

AudioClip AudioMixer::load_clip(std::string_view path) {
    if (path.empty()) return {};
    if (auto it = _clips.find(path); it != _clips.end()) return it->second;
    const std::string file =
        path.front() == '/' ? std::string(path) : _root + "/" + std::string(path);
    AudioClip clip = VorbisDecoder::decode_file(file);
    // A failed decode is not cached, so the next request for the path tries the file again.
    if (clip.empty()) return {};
    clip.name = std::string(path);
    _clips.emplace(std::string(path), clip);
    return clip;
}

bool AudioMixer::has_bus(std::string_view name) const {
    return _graph->has_bus(name);
}

bool AudioMixer::add_bus(std::string_view name, double volume_db,
                         std::optional<HardLimiter::Settings> limiter) {
    return _graph->add_bus(name, volume_db, limiter);
}

std::optional<double> AudioMixer::bus_volume_db(std::string_view name) const {
    return _graph->bus_volume_db(name);
}

bool AudioMixer::set_bus_volume_db(std::string_view name, double volume_db) {
    return _graph->set_bus_volume_db(name, volume_db);
}

bool AudioMixer::set_bus_limiter(std::string_view name,
                                 std::optional<HardLimiter::Settings> limiter) {
    return _graph->set_bus_limiter(name, limiter);
}

std::unique_ptr<AudioPlayer> AudioMixer::create_player(std::string_view bus) {
    return GraphPlayer::create(_graph, bus);
}

double AudioMixer::time_since_last_mix() const {
    return _graph->time_since_last_mix(_clock->ticks_usec());
}

double AudioMixer::time_to_next_mix() const {
    return _graph->time_to_next_mix(_clock->ticks_usec());
}

double AudioMixer::output_latency() const {
    return _graph->output_latency();
}

void AudioMixer::render(float* out, int frames) {
    // With a device the callback does the mixing; a second caller here would take blocks out of
    // its stream.
    if (_output != Output::Offline || !out || frames <= 0) return;
    _graph->mix(out, frames, _clock->ticks_usec());
}

void AudioMixer::set_output_latency(double seconds) {
    if (_output == Output::Offline) _graph->set_output_latency(seconds);
}

}  // namespace zivolo
