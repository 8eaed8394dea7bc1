// The game's executable: the window, the mixer and the controller, then the
// frame loop until the player closes the window.

#include <SDL.h>

#include <cstdio>
#include <string>

#include "main/main.hpp"
#include "platform/clock.hpp"
#include "platform/color.hpp"
#include "platform/command_line.hpp"
#include "platform/sdl/audio_mixer.hpp"
#include "platform/sdl/host.hpp"

int main(int argc, char** argv) {
    using namespace zivolo;

    HostOptions options;
    options.command_line = CommandLine(argc, argv);
    // Below this the battle screen's rows would run into each other.
    options.min_width = static_cast<int>(Main::MIN_WINDOW_SIZE.x);
    options.min_height = static_cast<int>(Main::MIN_WINDOW_SIZE.y);
    std::string error;
    auto host = Host::create(options, &error);
    if (!host) {
        std::fprintf(stderr, "Zivolo cannot start: %s\n", error.c_str());
        return 1;
    }
    host->set_clear_color({5, 10, 20, 255});

    // The music and the effects lie next to the executable.
    std::string data_root = "./";
    if (char* base = SDL_GetBasePath()) {
        data_root = base;
        SDL_free(base);
    }
    AudioMixer::Options audio;
    audio.data_root = data_root;
    audio.headless = host->is_headless();
    AudioMixer mixer(audio);

    MainOptions main_options;
    main_options.os_name = Host::os_name();
    main_options.headless = host->is_headless();
    main_options.open_url = [](std::string_view url) { return Host::open_url(url); };
    Main game(Clock::system(), mixer, host->data_dir(), options.command_line, main_options);
    game.quit_handler = [&host] { host->quit(); };
    game.start(host->interface_size());
    host->run(game);
    return 0;
}
