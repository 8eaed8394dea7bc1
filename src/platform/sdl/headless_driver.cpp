/*
 * Drives an App through a headless Host by making up SDL events and reading back the drawn
 * picture. The input helpers fill in an SDL_Event and hand it to push(), which only queues it; the
 * host translates and dispatches it when step() or pump() drains the queue. That queue belongs to
 * the whole process, not to one driver. Pictures are read lazily and kept until step() marks them
 * stale.
 */
#include "platform/sdl/headless_driver.hpp"

#include <utility>

namespace zivolo {

namespace {

// The system key of one of the game's keys, for made-up key events.
SDL_Keycode sdl_key(KeyCode key) {
    const auto k = static_cast<int32_t>(key);
    // SDL's key codes for ASCII characters are the character values, so 97 passes straight through
    // as SDLK_a.
    if (k > 0 && k < 128) return static_cast<SDL_Keycode>(k);
    switch (key) {
        case KeyCode::Left:
            return SDLK_LEFT;
        case KeyCode::Right:
            return SDLK_RIGHT;
        case KeyCode::Up:
            return SDLK_UP;
        case KeyCode::Down:
            return SDLK_DOWN;
        case KeyCode::Home:
            return SDLK_HOME;
        case KeyCode::End:
            return SDLK_END;
        case KeyCode::PageUp:
            return SDLK_PAGEUP;
        case KeyCode::PageDown:
            return SDLK_PAGEDOWN;
        default:
            break;
    }
    if (k >= static_cast<int32_t>(KeyCode::F1) && k <= static_cast<int32_t>(KeyCode::F12)) {
        // SDL numbers F1 to F12 in a row, so F5 becomes SDLK_F1 + 4. This relies on KeyCode
        // keeping the same order.
        return SDLK_F1 + (k - static_cast<int32_t>(KeyCode::F1));
    }
    return SDLK_UNKNOWN;
}

}  // namespace

// The options are taken by value, so the overrides stay out of the caller's copy. The app is held
// by reference and must outlive the driver's use of it.
HeadlessDriver::HeadlessDriver(App& app, int width, int height, HostOptions options) : _app(app) {
    options.width = width;
    options.height = height;
    options.headless = true;
    _host = Host::create(options);
    // Whatever an earlier host left in the system's queue is not ours.
    if (_host) SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

bool HeadlessDriver::push(SDL_Event event) {
    if (!_host) return false;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Queued as given: SDL_PushEvent would stamp the real time, and a
            // test's input events carry the timestamp the test chose (none by
            // default, so they count as happening at the frame).
            return SDL_PeepEvents(&event, 1, SDL_ADDEVENT, 0, 0) == 1;
        default:
            // SDL_PushEvent returns 0 when an event filter drops the event and a negative number
            // on failure, so only 1 counts as queued.
            return SDL_PushEvent(&event) == 1;
    }
}

void HeadlessDriver::push_mouse_button(Vec2 p, int button, bool down, bool from_touch) {
    if (!_host) return;
    // Turns interface pixels into window units, which the casts cut to whole numbers: at scale
    // 1.5, x = 5 becomes 7.5 and is sent as 7.
    const double s = _host->layout_scale();
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    // SDL marks mouse events made up from touches with this id, letting the receiver tell them
    // from a real mouse.
    e.button.which = from_touch ? SDL_TOUCH_MOUSEID : 0;
    e.button.button = static_cast<uint8_t>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Each press is a single click, however closely two follow each other.
    e.button.clicks = 1;
    e.button.x = static_cast<int32_t>(p.x * s);
    e.button.y = static_cast<int32_t>(p.y * s);
    push(e);
}

void HeadlessDriver::mouse_press(Vec2 p, int button, bool from_touch) {
    push_mouse_button(p, button, true, from_touch);
}

void HeadlessDriver::mouse_release(Vec2 p, int button, bool from_touch) {
    push_mouse_button(p, button, false, from_touch);
}

void HeadlessDriver::mouse_move(Vec2 p, uint32_t buttons, bool from_touch) {
    if (!_host) return;
    const double s = _host->layout_scale();
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = from_touch ? SDL_TOUCH_MOUSEID : 0;
    // Taken as given: an earlier mouse_press() is not remembered here, so a drag must name its
    // held buttons. The relative motion fields stay 0.
    e.motion.state = buttons;
    e.motion.x = static_cast<int32_t>(p.x * s);
    e.motion.y = static_cast<int32_t>(p.y * s);
    push(e);
}

void HeadlessDriver::mouse_wheel(double dx, double dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The whole-number fields drop fractions, so a dy of 0.5 gives y 0 and survives only in
    // preciseY.
    e.wheel.x = static_cast<int32_t>(dx);
    e.wheel.y = static_cast<int32_t>(dy);
    e.wheel.preciseX = static_cast<float>(dx);
    e.wheel.preciseY = static_cast<float>(dy);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    push(e);
}

void HeadlessDriver::push_finger(uint32_t type, int64_t finger, Vec2 p) {
    if (!_host) return;
    // Touches come as fractions of the window.
    const Vec2 size = _host->interface_size();
    SDL_Event e{};
    e.type = type;
    // All fingers share one made-up touch device, so the finger id alone tells them apart.
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    // In a 540 x 960 interface the point (270, 240) becomes (0.5, 0.25). An empty size gives 0
    // instead of a division by zero.
    e.tfinger.x = static_cast<float>(size.x > 0 ? p.x / size.x : 0.0);
    e.tfinger.y = static_cast<float>(size.y > 0 ? p.y / size.y : 0.0);
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    push(e);
}

void HeadlessDriver::touch_press(int64_t finger, Vec2 p) {
    push_finger(SDL_FINGERDOWN, finger, p);
}
void HeadlessDriver::touch_move(int64_t finger, Vec2 p) {
    push_finger(SDL_FINGERMOTION, finger, p);
}
void HeadlessDriver::touch_release(int64_t finger, Vec2 p) {
    push_finger(SDL_FINGERUP, finger, p);
}

void HeadlessDriver::key_press(KeyCode key, bool repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sdl_key(key);
    // Looked up through SDL's current key map, so that the event carries both codes, as a real one
    // does.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    push(e);
}

void HeadlessDriver::key_release(KeyCode key) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.sym = sdl_key(key);
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    push(e);
}

void HeadlessDriver::back_key() {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_AC_BACK;
    e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    push(e);
    // The same event is reused, keeping the key codes. The host calls on_back() for the press and
    // swallows the release.
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    push(e);
}

void HeadlessDriver::push_window(uint8_t what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    // The window id stays 0, which the host does not reject as belonging to another window.
    e.window.event = what;
    push(e);
}

void HeadlessDriver::push_app(uint32_t type) {
    SDL_Event e{};
    e.type = type;
    push(e);
}

// The host acts only on a change of focus, and cancels held input before it calls on_focus_lost().
void HeadlessDriver::focus_lost() {
    push_window(SDL_WINDOWEVENT_FOCUS_LOST);
}
void HeadlessDriver::focus_gained() {
    push_window(SDL_WINDOWEVENT_FOCUS_GAINED);
}
// Until foreground(), step() still runs the app's frames but draws nothing, so the picture stays
// as it was.
void HeadlessDriver::background() {
    push_app(SDL_APP_DIDENTERBACKGROUND);
}
void HeadlessDriver::foreground() {
    push_app(SDL_APP_DIDENTERFOREGROUND);
}

void HeadlessDriver::close_request() {
    // A window's close button comes as both of these.
    push_window(SDL_WINDOWEVENT_CLOSE);
    push_app(SDL_QUIT);
}

void HeadlessDriver::step(double dt) {
    if (!_host) return;
    _host->step(_app, dt);
    // Set even if nothing was drawn; the cost is just one more read of the same picture.
    _frame_fresh = false;
}

void HeadlessDriver::steps(int count, double dt) {
    // Events queued beforehand all arrive in the first of these frames; the later ones see only
    // what is queued meanwhile.
    for (int i = 0; i < count; ++i) step(dt);
}

void HeadlessDriver::pump() {
    // Draws nothing, so the kept picture remains valid.
    if (_host) _host->pump_events(_app);
}

// Many reads between two steps cost one capture. The reference points at the driver's own image,
// which a later read after a step overwrites, so copy it to compare two frames.
const Image& HeadlessDriver::frame_image() {
    if (_host && !_frame_fresh) {
        _frame = _host->capture();
        _frame_fresh = true;
    }
    return _frame;
}

Rgba HeadlessDriver::pixel(int x, int y) {
    // Counted in real pixels: with a headless density of 2 and a layout scale of 1, interface
    // point (100, 50) is read at (200, 100).
    return frame_image().pixel(x, y);
}

bool HeadlessDriver::save_png(const std::string& path) {
    // The host makes its own capture here, leaving _frame and its fresh mark untouched.
    return _host != nullptr && _host->save_png(path);
}

}  // namespace zivolo
