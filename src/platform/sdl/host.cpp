#include "platform/sdl/host.hpp"

#include "platform/sdl/png_file.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <random>
#include <system_error>

#if __has_include("platform/sdl/canvas.hpp")
#include "platform/sdl/canvas.hpp"
#define ZIVOLO_HOST_HAS_CANVAS 1
#endif

namespace zivolo {

namespace {

// Frames are paced to this where no vsync holds them back.
constexpr double MIN_FRAME_SECONDS = 1.0 / 60.0;

bool is_headless_driver(const char* name) {
    if (name == nullptr) return false;
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    return n == "dummy" || n == "offscreen";
}

// True when `renderer` draws through an OpenGL that a processor emulates
// (Mesa's llvmpipe and softpipe, SwiftShader).
bool is_emulated_gl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
    const std::string name = info.name;
    if (name.rfind("opengl", 0) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (get_string == nullptr || SDL_GL_GetCurrentContext() == nullptr) return false;
    constexpr unsigned int GL_RENDERER_NAME = 0x1F01;
    const unsigned char* text = get_string(GL_RENDERER_NAME);
    if (text == nullptr) return false;
    const std::string gl = reinterpret_cast<const char*>(text);
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"}) {
        if (gl.find(soft) != std::string::npos) return true;
    }
    return false;
}

std::string folder_with_slash(std::string path) {
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    return path;
}

std::string make_data_dir(const std::string& wanted) {
    if (!wanted.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(wanted, ec);
        if (ec || !std::filesystem::is_directory(wanted, ec)) return {};
        return folder_with_slash(wanted);
    }
    // No organisation folder: the game's folder sits directly in the user's
    // data place. SDL creates it.
    char* pref = SDL_GetPrefPath("", "zivolo");
    if (pref == nullptr) return {};
    std::string path = folder_with_slash(pref);
    SDL_free(pref);
    return path;
}

uint64_t splitmix64(uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

}  // namespace

std::unique_ptr<Host> Host::create(const HostOptions& options, std::string* error) {
    std::unique_ptr<Host> host(new Host());
    if (!host->open(options, error)) return nullptr;
    return host;
}

Host::~Host() {
    _canvas.reset();
    if (_renderer != nullptr) SDL_DestroyRenderer(_renderer);
    if (_window != nullptr) SDL_DestroyWindow(_window);
    if (_surface != nullptr) SDL_FreeSurface(_surface);
    if (_subsystems != 0) SDL_QuitSubSystem(_subsystems);
}

bool Host::open(const HostOptions& options, std::string* error) {
    auto fail = [&](const char* what) {
        if (error != nullptr) *error = std::string(what) + ": " + SDL_GetError();
        return false;
    };
    if (options.width <= 0 || options.height <= 0) {
        if (error != nullptr) *error = "window size must be positive";
        return false;
    }
    // Each physical press arrives once: no touches made up from the mouse;
    // the mouse events made up from touches stay, marked, for the controls.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");

    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return fail("SDL events");
    _subsystems = SDL_INIT_EVENTS | SDL_INIT_TIMER;

    _command_line = options.command_line;
    _data_dir = make_data_dir(options.data_dir);
    _input.set_layout_scale(options.layout_scale);
    _input.set_clock(options.clock ? options.clock : &Clock::system());

    bool headless = options.headless || is_headless_driver(SDL_GetHint(SDL_HINT_VIDEODRIVER));
    if (!headless) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            _subsystems |= SDL_INIT_VIDEO;
            // Without a display SDL falls back to a driver that shows nothing.
            if (is_headless_driver(SDL_GetCurrentVideoDriver()) || !open_window(options)) {
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
                _subsystems &= ~static_cast<uint32_t>(SDL_INIT_VIDEO);
                headless = true;
            }
        } else {
            headless = true;
        }
    }
    if (headless && !open_headless(options)) return fail("headless renderer");
    _headless = headless;
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    update_sizes();
    make_canvas();
    return true;
}

bool Host::open_window(const HostOptions& options) {
    uint32_t flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    _window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (_window == nullptr) return false;
    if (options.min_width > 0 || options.min_height > 0) {
        const double scale = options.layout_scale > 0.0 ? options.layout_scale : 1.0;
        SDL_SetWindowMinimumSize(_window, static_cast<int>(std::lround(options.min_width * scale)),
                                 static_cast<int>(std::lround(options.min_height * scale)));
    }
    uint32_t render_flags = SDL_RENDERER_ACCELERATED;
    if (options.vsync) render_flags |= SDL_RENDERER_PRESENTVSYNC;
    const char* wanted = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool named = wanted != nullptr && *wanted != '\0';
    // SDL's software renderer draws into the window's pixels; by default SDL
    // would show them through a texture of another renderer, which without
    // a graphics card is OpenGL emulated on the processor.
    auto plain_window_pixels = [] {
        if (SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) == nullptr) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
    };
    if (named && SDL_strcasecmp(wanted, "software") == 0) plain_window_pixels();
    _renderer = SDL_CreateRenderer(_window, -1, render_flags);
    // OpenGL emulated on the processor costs more than the canvas's own
    // software fill; without a graphics card the game takes the latter,
    // unless a renderer was asked for by name.
    if (_renderer != nullptr && !named && is_emulated_gl(_renderer)) {
        SDL_DestroyRenderer(_renderer);
        _renderer = nullptr;
        plain_window_pixels();
    }
    // A machine without a graphics driver still gets a window.
    if (_renderer == nullptr) {
        plain_window_pixels();
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (_renderer == nullptr) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
        return false;
    }
    // Nothing of the game types text; keep the system's input method away.
    SDL_StopTextInput();
    return true;
}

bool Host::open_headless(const HostOptions& options) {
    _headless_density = options.headless_density > 0.0 ? options.headless_density : 1.0;
    _headless_size = {static_cast<double>(options.width), static_cast<double>(options.height)};
    const int w = std::max(1, static_cast<int>(std::lround(options.width * _headless_density)));
    const int h = std::max(1, static_cast<int>(std::lround(options.height * _headless_density)));
    // The layout of a desktop's window, for which SDL's blitters have their
    // fast paths; pictures are read back as RGBA whatever it is.
    _surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (_surface == nullptr) return false;
    _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (_renderer == nullptr) {
        SDL_FreeSurface(_surface);
        _surface = nullptr;
        return false;
    }
    return true;
}

void Host::make_canvas() {
#ifdef ZIVOLO_HOST_HAS_CANVAS
    _canvas = std::unique_ptr<Canvas, void (*)(Canvas*)>(new Canvas(_renderer),
                                                         [](Canvas* c) { delete c; });
    if (_surface != nullptr) _canvas->set_target_surface(_surface);
#endif
}

void Host::update_sizes() {
    if (_window != nullptr) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(_window, &w, &h);
        _window_size = {static_cast<double>(w), static_cast<double>(h)};
    } else {
        _window_size = _headless_size;
    }
    _input.set_window_size(_window_size);
}

Vec2 Host::interface_size() const {
    const double s = _input.layout_scale();
    return {_window_size.x / s, _window_size.y / s};
}

double Host::pixel_scale() const {
    const Vec2 size = interface_size();
    if (size.x <= 0.0) return 1.0;
    return static_cast<double>(output_width()) / size.x;
}

void Host::set_layout_scale(double scale) {
    if (!(scale > 0.0) || !std::isfinite(scale)) return;
    _input.set_layout_scale(scale);
    if (_app != nullptr) _app->on_resize(interface_size());
}

int Host::output_width() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return w;
}

int Host::output_height() const {
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(_renderer, &w, &h);
    return h;
}

void Host::dispatch(App& app, InputEvent& event) {
    app.input_before(event);
    if (!event.accepted) app.input_controls(event);
    if (!event.accepted) app.input_after(event);
}

void Host::run(App& app) {
    _app = &app;
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(_renderer, &info);
    // SDL's software renderer may claim vsync but never waits for it.
    const bool paced_by_vsync = !_headless && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                                (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    uint64_t last = SDL_GetPerformanceCounter();
    while (!_quit) {
        const uint64_t now = SDL_GetPerformanceCounter();
        const double dt = static_cast<double>(now - last) / frequency;
        last = now;
        step(app, dt);
        if (_quit) break;
        if (_background) {
            // Nothing is drawn while away; wake for the system's next word.
            SDL_WaitEventTimeout(nullptr, 100);
        } else if (!paced_by_vsync) {
            // The wait is spent reading the system's events a millisecond at a
            // time: SDL stamps an event when it reads it, so a tap keeps the
            // moment it happened rather than the next frame's.
            const uint64_t end = now + static_cast<uint64_t>(MIN_FRAME_SECONDS * frequency);
            while (SDL_GetPerformanceCounter() + static_cast<uint64_t>(0.001 * frequency) < end) {
                SDL_PumpEvents();
                SDL_Delay(1);
            }
        }
    }
}

void Host::step(App& app, double dt) {
    _app = &app;
    pump_events(app);
    if (_quit) return;
    app.frame(dt);
    if (!_background) render(app);
}

void Host::pump_events(App& app) {
    _app = &app;
    bool close_seen = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handle(app, event, close_seen);
}

void Host::handle(App& app, const SDL_Event& event, bool& close_seen) {
    auto close_request = [&] {
        // The window's close and the quit that follows it are one request.
        if (close_seen) return;
        close_seen = true;
        app.on_close_requested();
    };
    // Local lists: a pass may itself pump events.
    auto cancel_held = [&] {
        std::vector<InputEvent> cancels;
        _input.cancel_all(cancels);
        for (auto& e : cancels) dispatch(app, e);
    };
    switch (event.type) {
        case SDL_QUIT:
            close_request();
            return;
        case SDL_WINDOWEVENT: {
            if (_window != nullptr && event.window.windowID != 0 &&
                event.window.windowID != SDL_GetWindowID(_window)) {
                return;
            }
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    close_request();
                    return;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (!_focused) return;
                    _focused = false;
                    cancel_held();
                    app.on_focus_lost();
                    return;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (_focused) return;
                    _focused = true;
                    app.on_focus_gained();
                    return;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // A headless picture keeps its size.
                    if (_window == nullptr) return;
                    update_sizes();
                    app.on_resize(interface_size());
                    return;
                default:
                    return;
            }
        }
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            if (_background) return;
            _background = true;
            cancel_held();
            app.on_background();
            return;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            if (!_background) return;
            _background = false;
            app.on_foreground();
            return;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
#ifdef ZIVOLO_HOST_HAS_CANVAS
            // The pictures of cached layers went with the renderer's textures.
            if (_canvas) _canvas->forget_layers();
#endif
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.key.keysym.scancode == SDL_SCANCODE_AC_BACK ||
                event.key.keysym.sym == SDLK_AC_BACK) {
                if (event.type == SDL_KEYDOWN && event.key.repeat == 0) app.on_back();
                return;
            }
            break;
        default:
            break;
    }
    std::vector<InputEvent> events;
    _input.translate(event, events);
    for (auto& e : events) dispatch(app, e);
}

void Host::render(App& app, bool present) {
    _app = &app;
    SDL_SetRenderDrawColor(_renderer, _clear.r, _clear.g, _clear.b, _clear.a);
    SDL_RenderClear(_renderer);
#ifdef ZIVOLO_HOST_HAS_CANVAS
    if (_canvas) {
        _canvas->begin_frame(static_cast<float>(pixel_scale()));
        app.draw(*_canvas);
        _canvas->end_frame();
    }
#endif
    if (present) SDL_RenderPresent(_renderer);
}

Image Host::read_pixels() {
    const int w = output_width();
    const int h = output_height();
    Image image(w, h);
    if (image.empty()) return {};
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba().data(),
                             w * 4) != 0) {
        return {};
    }
    return image;
}

Image Host::capture() {
    // A window's shown frame cannot be read back, so it is drawn once more.
    if (!_headless && _app != nullptr) render(*_app, false);
    return read_pixels();
}

bool Host::save_png(const std::string& path) {
    const Image image = capture();
    if (image.empty()) return false;
    return PngFile::save(path, image);
}

bool Host::open_url(std::string_view url) {
    auto starts_with = [&](std::string_view prefix) {
        if (url.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    // Only web pages: no local files, no other programs' schemes, and nothing
    // a shell could read as more than one word.
    if (!starts_with("https://") && !starts_with("http://")) return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
    }
    return SDL_OpenURL(std::string(url).c_str()) == 0;
}

std::string Host::os_name() {
    return SDL_GetPlatform();
}

uint32_t Host::random_u32() {
    try {
        static thread_local std::random_device device;
        return device();
    } catch (...) {
        // No system source: still differs from run to run.
        static thread_local uint64_t counter = 0;
        const uint64_t seed =
            SDL_GetPerformanceCounter() ^ (++counter << 32) ^ reinterpret_cast<uintptr_t>(&counter);
        return static_cast<uint32_t>(splitmix64(seed) >> 32);
    }
}

}  // namespace zivolo
