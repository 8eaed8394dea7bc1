// One 10 ms mix of the game's busiest sound: the music on the main bus and
// eleven effect voices on the limited effects bus, all sounding.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/music.hpp"
#include "audio/sound.hpp"
#include "platform/sdl/audio_mixer.hpp"

namespace zivolo {
namespace {

// The build writes the audio beside the benchmark executables.
std::string build_dir() {
    char* base = SDL_GetBasePath();
    std::string dir = base ? base : ".";
    SDL_free(base);
    return dir;
}

void BM_MixTenMilliseconds(benchmark::State& state) {
    FakeClock clock;
    AudioMixer::Options o;
    o.data_root = build_dir();
    o.clock = &clock;
    o.output = AudioMixer::Output::Offline;
    AudioMixer mixer(o);
    Music music(clock);
    music.setup(mixer);
    mixer.add_bus(Sound::BUS_NAME, Sound::BUS_VOLUME_DB, Sound::BUS_LIMITER);
    // Eleven voices, looped so they stay busy for the whole run.
    std::vector<std::unique_ptr<AudioPlayer>> voices;
    for (int i = 0; i < Sound::VOICE_COUNT + Sound::TICK_VOICE_COUNT; ++i) {
        AudioClip clip = mixer.load_clip(Sound::CLIPS[i % Sound::CUE_COUNT].clip);
        clip.loop = true;
        auto v = mixer.create_player(Sound::BUS_NAME);
        v->set_clip(clip);
        v->set_volume_db(-16.0);
        v->play(0.0);
        voices.push_back(std::move(v));
    }
    if (!music.has_player() || voices.back()->clip().empty()) {
        state.SkipWithError("the generated audio files are missing");
        return;
    }
    const int frames = AudioMixer::SAMPLE_RATE / 100;
    std::vector<float> out(2 * static_cast<size_t>(frames));
    for (auto _ : state) {
        mixer.render(out.data(), frames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixTenMilliseconds)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->DisplayAggregatesOnly(true);

}  // namespace
}  // namespace zivolo
