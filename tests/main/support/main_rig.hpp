#pragma once

// A controller on a fake clock, the silent mixer and a temporary data folder,
// driven frame by frame as the host would.

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "main/main.hpp"
#include "main/support/ticking_clock.hpp"
#include "platform/clock.hpp"
#include "platform/command_line.hpp"
#include "platform/recording_vibrator.hpp"
#include "platform/sdl/audio_mixer.hpp"

namespace zivolo {

// A folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zivolo-main-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) _path = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return _path; }
    // Everything in the folder, recursively.
    int entry_count() const {
        int n = 0;
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(_path, ignored);
             it != std::filesystem::recursive_directory_iterator(); ++it) {
            ++n;
        }
        return n;
    }

private:
    std::string _path;
};

struct MainRig {
    // Without the game's audio the music is neither decoded nor played, which
    // keeps a start-up quick; its clock runs alike.
    static AudioMixer::Options mixer_options(const Clock& clock, bool with_audio) {
        AudioMixer::Options o;
        o.data_root = with_audio ? ZIVOLO_BINARY_DIR : "/nonexistent";
        o.clock = &clock;
        o.output = AudioMixer::Output::Silent;
        o.headless = true;
        return o;
    }

    // `args` as the program would get them after its own name.
    explicit MainRig(std::vector<std::string> args = {"--", "--qa"}, bool with_audio = false)
        : mixer(mixer_options(clock, with_audio)), _with_audio(with_audio) {
        restart(std::move(args));
    }

    // The controller goes without a word (as when the process is killed) and
    // a new one starts on the same data folder, clocks and mixer.
    void restart(std::vector<std::string> args = {}) {
        main.reset();
        MainOptions options;
        options.os_name = "Android";  // so vibrations reach the recording motor
        options.vibrator = &vibrator;
        options.headless = !_with_audio;
        main = std::make_unique<Main>(clock, mixer, data.path(), CommandLine(std::move(args)),
                                      options);
        main->quit_handler = [this] { ++quits; };
        main->music.set_log([this](const std::string& line) { log.push_back(line); });
        main->start({540.0, 960.0});
    }

    // One frame of `seconds`, with the clocks moved on by as much first.
    // Whole microseconds, so the frame time and the clocks agree exactly.
    void frame(double seconds) {
        const int64_t usec = std::llround(seconds * 1e6);
        clock.advance_usec(static_cast<uint64_t>(usec));
        main->frame(static_cast<double>(usec) / 1e6);
    }
    // Frames of `seconds` until the music transport reaches `t`, then one to land on it.
    void frame_to_transport(double t, double seconds = 1.0 / 60.0) {
        while (main->music.transport_time() + seconds < t) frame(seconds);
        // Rounded up, so the frame lands on t and not a hair short.
        const double rest = std::ceil((t - main->music.transport_time()) * 1e6) / 1e6;
        if (rest > 0.0) frame(rest);
    }
    // Starts the battle: the frame that reaches the resume beat.
    void run_to_resume() { frame_to_transport(main->resume_deadline); }

    TickingClock clock{1'700'000'000.0, 10'000'000};
    TempFolder data;
    AudioMixer mixer;
    RecordingVibrator vibrator;
    std::unique_ptr<Main> main;
    int quits = 0;
    std::vector<std::string> log;

private:
    bool _with_audio = false;
};

}  // namespace zivolo
