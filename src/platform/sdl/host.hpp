#pragma once

// The window, its frame loop and the services the game asks of the system.
//
// Layout happens in interface pixels: window coordinates divided by the
// layout scale. Drawing happens at the real resolution: the canvas is handed
// the pixel scale (real pixels per interface pixel), which grows on high-DPI
// screens. Without a display (none found, SDL's dummy driver, or asked for)
// the host draws with the software renderer into a picture in memory of the
// same real size and reports is_headless().

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/action_map.hpp"
#include "platform/clock.hpp"
#include "platform/command_line.hpp"
#include "platform/image.hpp"
#include "platform/input_event.hpp"
#include "platform/sdl/app.hpp"
#include "platform/sdl/input_translator.hpp"
#include "platform/value.hpp"

namespace zivolo {

class Canvas;

struct HostOptions {
    // The window's size in window coordinates (portrait by default).
    int width = 540;
    int height = 960;
    std::string title = "Zivolo";
    bool resizable = true;
    // The smallest size the window can be given, in interface pixels; 0 for no limit.
    int min_width = 0;
    int min_height = 0;
    bool vsync = true;
    // Run without a window even when a display is there.
    bool headless = false;
    // Window coordinates per interface pixel.
    double layout_scale = 1.0;
    // Real pixels per window coordinate of a headless host.
    double headless_density = 1.0;
    // The per-user data folder; empty for the system's own place for it.
    std::string data_dir;
    CommandLine command_line;
    // The clock input events are stamped on: the one the game keeps time
    // with. None means the system's. It must outlive the host.
    const Clock* clock = nullptr;
};

class Host {
public:
    // Opens the window (or the headless picture); null when SDL cannot start
    // at all, with the reason in `error` when given.
    static std::unique_ptr<Host> create(const HostOptions& options, std::string* error = nullptr);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    bool is_headless() const { return _headless; }

    // --- Frame loop -------------------------------------------------------
    // Runs frames until quit(); each frame is step() with the real time
    // since the previous one.
    void run(App& app);
    // One frame: the pending events, then app.frame(dt), then the drawing
    // (skipped while the application is in the background).
    void step(App& app, double dt);
    // Delivers the pending system events to `app` without running a frame.
    void pump_events(App& app);
    // Draws one frame of `app` (and shows it unless `present` is false).
    void render(App& app, bool present = true);
    // Offers one event to the three input passes in order.
    static void dispatch(App& app, InputEvent& event);
    // Ends run() after the current frame.
    void quit() { _quit = true; }
    bool quit_requested() const { return _quit; }

    // --- Sizes --------------------------------------------------------------
    Vec2 interface_size() const;
    // Real pixels per interface pixel.
    double pixel_scale() const;
    double layout_scale() const { return _input.layout_scale(); }
    // Not above zero changes nothing.
    void set_layout_scale(double scale);
    // The size of the drawn frame in real pixels.
    int output_width() const;
    int output_height() const;

    // --- Drawing ------------------------------------------------------------
    SDL_Renderer* renderer() const { return _renderer; }
    SDL_Window* window() const { return _window; }
    // Null until the canvas is there.
    Canvas* canvas() const { return _canvas.get(); }
    // Every frame starts from this colour.
    void set_clear_color(Rgba color) { _clear = color; }
    // The last frame drawn, in real pixels (headless), or the current frame
    // drawn again (window); empty on failure.
    Image capture();
    bool save_png(const std::string& path);

    // --- Input and lifecycle state -----------------------------------------
    ActionMap& actions() { return _input.actions(); }
    bool has_focus() const { return _focused; }
    bool in_background() const { return _background; }

    // --- System services -----------------------------------------------------
    // The per-user data folder, ending in '/', created if missing; "" when
    // it cannot be had.
    const std::string& data_dir() const { return _data_dir; }
    // Opens an http or https address in the browser; anything else is refused.
    static bool open_url(std::string_view url);
    // "Linux", "Windows", "Mac OS X", "Android", "iOS", ...
    static std::string os_name();
    // A random number from the system, never from a battle's stream.
    static uint32_t random_u32();
    const CommandLine& command_line() const { return _command_line; }

private:
    Host() = default;
    bool open(const HostOptions& options, std::string* error);
    bool open_window(const HostOptions& options);
    bool open_headless(const HostOptions& options);
    void make_canvas();
    void handle(App& app, const SDL_Event& event, bool& close_seen);
    void update_sizes();
    Image read_pixels();

    bool _headless = false;
    uint32_t _subsystems = 0;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _surface = nullptr;
    std::unique_ptr<Canvas, void (*)(Canvas*)> _canvas{nullptr, nullptr};
    App* _app = nullptr;

    InputTranslator _input;
    Vec2 _window_size;
    Vec2 _headless_size;
    double _headless_density = 1.0;
    Rgba _clear{0, 0, 0, 255};
    bool _quit = false;
    bool _focused = true;
    bool _background = false;

    std::string _data_dir;
    CommandLine _command_line;
};

}  // namespace zivolo
