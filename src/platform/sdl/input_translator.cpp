/*
 * Each SDL event passes through translate(), which stamps it, maps its position to interface
 * pixels, checks it against what is held and appends at most one game event. The held state lives
 * in _fingers and _mouse_held: presses add to it, and releases take away from it. Finger motion
 * and releases without a matching record are dropped. cancel_all() ends everything recorded there
 * at once, so events that arrive afterwards for the same fingers or buttons find no record.
 */
#include "platform/sdl/input_translator.hpp"

#include <algorithm>

namespace zivolo {

namespace {

// An age beyond this is no real event's: a clock that wrapped or a stamp from
// elsewhere. Such an event counts as new.
constexpr uint32_t MAX_EVENT_AGE_MS = 10'000;

}  // namespace

// Takes the event's age on SDL's clock off the game's clock, so the two need not share a starting
// point. With SDL at 1200 ms, an event stamped 1184 is 16 ms old, and a clock reading of 5,000,000
// gives 4,984,000.
uint64_t InputTranslator::stamp(uint32_t sdl_timestamp) const {
    if (!_clock || sdl_timestamp == 0) return 0;
    const uint64_t now_usec = _clock->ticks_usec();
    // Both readings wrap together after 49 days, so the difference holds.
    const uint32_t age_ms = SDL_GetTicks() - sdl_timestamp;
    // A stamp slightly ahead of SDL_GetTicks() also ends here, because the unsigned subtraction
    // wraps it to a huge age.
    if (age_ms > MAX_EVENT_AGE_MS) return now_usec;
    const uint64_t age_usec = static_cast<uint64_t>(age_ms) * 1000u;
    // The comparison keeps the unsigned subtraction from wrapping when the game's clock has run
    // for less time than the event's age.
    return now_usec > age_usec ? now_usec - age_usec : 0;
}

// Letters and digits are cast straight across, so KeyCode must give them the same values as SDL.
// Keys with no counterpart come out as Unknown.
KeyCode InputTranslator::key_code(SDL_Keycode sym) {
    if ((sym >= SDLK_a && sym <= SDLK_z) || (sym >= SDLK_0 && sym <= SDLK_9)) {
        return static_cast<KeyCode>(sym);
    }
    switch (sym) {
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Enter;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_LEFT:
            return KeyCode::Left;
        case SDLK_RIGHT:
            return KeyCode::Right;
        case SDLK_UP:
            return KeyCode::Up;
        case SDLK_DOWN:
            return KeyCode::Down;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        default:
            break;
    }
    // Relies on F1 to F12 being consecutive in both enums: F5 is four past F1 on either side.
    if (sym >= SDLK_F1 && sym <= SDLK_F12) {
        return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::F1) + (sym - SDLK_F1));
    }
    return KeyCode::Unknown;
}

// A finger is known by its touch device and finger id together. The pointer goes into _fingers, so
// it holds only until that vector gains or loses an element.
InputTranslator::Finger* InputTranslator::find(SDL_TouchID touch, SDL_FingerID finger) {
    for (auto& f : _fingers) {
        if (f.touch == touch && f.finger == finger) return &f;
    }
    return nullptr;
}

// Tries 0, 1, 2 and so on until no held finger has the number. With 0 and 2 taken it returns 1. It
// ends because the list of fingers is finite.
int InputTranslator::free_index() const {
    for (int i = 0;; ++i) {
        bool used = std::any_of(_fingers.begin(), _fingers.end(),
                                [i](const Finger& f) { return f.index == i; });
        if (!used) return i;
    }
}

void InputTranslator::translate(const SDL_Event& event, std::vector<InputEvent>& out) {
    InputEvent e;
    e.time_usec = stamp(event.common.timestamp);
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const auto& b = event.button;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            e.kind = down ? InputKind::Press : InputKind::Release;
            e.from_touch = b.which == SDL_TOUCH_MOUSEID;
            // SDL marks mouse events made from touches with an unsigned all-ones id, which would
            // widen to 4294967295; they get -1 instead.
            e.device = e.from_touch ? -1 : static_cast<int64_t>(b.which);
            e.button = b.button;
            e.position = from_window(b.x, b.y);
            if (!e.from_touch) {
                const uint32_t bit = mouse_mask(b.button);
                // A release of a press that was cancelled, or never seen, ends nothing.
                if (!down && (_mouse_held & bit) == 0) return;
                // The mask is updated before it is copied into the event, so a press lists its own
                // button and a release no longer does.
                _mouse_held = down ? (_mouse_held | bit) : (_mouse_held & ~bit);
                _mouse_position = e.position;
                e.buttons = _mouse_held;
            } else {
                // Mouse events made from touches stay out of _mouse_held and _mouse_position, so
                // cancel_all() raises no mouse Cancel for them and the wheel keeps the real
                // mouse's position.
                e.buttons = down ? mouse_mask(b.button) : 0;
            }
            out.push_back(std::move(e));
            return;
        }
        case SDL_MOUSEMOTION: {
            const auto& m = event.motion;
            e.kind = InputKind::Motion;
            e.from_touch = m.which == SDL_TOUCH_MOUSEID;
            e.device = e.from_touch ? -1 : static_cast<int64_t>(m.which);
            e.position = from_window(m.x, m.y);
            // from_window() only divides, with no offset, so it suits distances too: 10 window
            // units at a scale of 2 become 5.
            e.relative = from_window(m.xrel, m.yrel);
            if (e.from_touch) {
                e.buttons = m.state;
            } else {
                // SDL still reports a button as down after its press was cancelled here; the mask
                // hides it until a new press is seen.
                e.buttons = m.state & _mouse_held;
                _mouse_position = e.position;
            }
            out.push_back(std::move(e));
            return;
        }
        case SDL_MOUSEWHEEL: {
            const auto& w = event.wheel;
            e.kind = InputKind::Wheel;
            e.from_touch = w.which == SDL_TOUCH_MOUSEID;
            e.device = e.from_touch ? -1 : static_cast<int64_t>(w.which);
            // SDL negates the wheel values when the direction is flipped, so this turns them back
            // to one sign convention.
            const double flip = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0 : 1.0;
            e.wheel = {w.preciseX * flip, w.preciseY * flip};
            e.position = _mouse_position;
            e.buttons = _mouse_held;
            out.push_back(std::move(e));
            return;
        }
        case SDL_FINGERDOWN: {
            const auto& t = event.tfinger;
            // Touches made up from the mouse would count each click twice.
            if (t.touchId == SDL_MOUSE_TOUCHID) return;
            // A second landing of a finger already on record reuses its entry and index, so one
            // finger never holds two indices.
            Finger* f = find(t.touchId, t.fingerId);
            if (f == nullptr) {
                _fingers.push_back({t.touchId, t.fingerId, free_index(), {}});
                // Taken after the push, since growing the vector may move its elements.
                f = &_fingers.back();
            }
            f->position = from_touch(t.x, t.y);
            e.kind = InputKind::Press;
            e.pointer = f->index;
            e.device = static_cast<int64_t>(t.touchId);
            e.position = f->position;
            out.push_back(std::move(e));
            return;
        }
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const auto& t = event.tfinger;
            Finger* f = find(t.touchId, t.fingerId);
            // A finger that landed before a cancel, or before the game saw it.
            if (f == nullptr) return;
            const Vec2 p = from_touch(t.x, t.y);
            e.kind = event.type == SDL_FINGERUP ? InputKind::Release : InputKind::Motion;
            e.pointer = f->index;
            e.device = static_cast<int64_t>(t.touchId);
            e.position = p;
            // The step is measured from the finger's last stored position, so it must be worked
            // out before that position is overwritten. A finger going from x 100 to 130 reports
            // 30, and a release reports any final movement the same way.
            e.relative = {p.x - f->position.x, p.y - f->position.y};
            f->position = p;
            if (event.type == SDL_FINGERUP) {
                // The event has already copied the index and position, because f must not be used
                // after the erase. The index is free for the next finger to land.
                std::erase_if(_fingers, [&](const Finger& g) {
                    return g.touch == t.touchId && g.finger == t.fingerId;
                });
            }
            out.push_back(std::move(e));
            return;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const auto& k = event.key;
            if (k.repeat != 0) return;
            e.kind = InputKind::Key;
            e.pressed = event.type == SDL_KEYDOWN;
            e.key = key_code(k.keysym.sym);
            // An unknown key is still passed on, but no action is looked up for it.
            if (e.key != KeyCode::Unknown) e.action = std::string(_actions.action_for(e.key));
            out.push_back(std::move(e));
            return;
        }
        default:
            return;
    }
}

void InputTranslator::cancel_all(std::vector<InputEvent>& out) {
    // The list can be out of index order: when fingers 0 and 1 are down and 0 lifts, the next
    // finger takes 0 but is stored after 1. Sorting makes the Cancels come out by index.
    std::sort(_fingers.begin(), _fingers.end(),
              [](const Finger& a, const Finger& b) { return a.index < b.index; });
    for (const auto& f : _fingers) {
        InputEvent e;
        e.kind = InputKind::Cancel;
        e.time_usec = now();
        e.pointer = f.index;
        e.device = static_cast<int64_t>(f.touch);
        e.position = f.position;
        out.push_back(std::move(e));
    }
    _fingers.clear();
    // Each held button gets its own Cancel, whose mask lists the buttons still to be cancelled, so
    // the last one carries 0. The loop stops as soon as the mask is empty.
    for (int button = 1; button <= 32 && _mouse_held != 0; ++button) {
        const uint32_t bit = mouse_mask(button);
        if ((_mouse_held & bit) == 0) continue;
        _mouse_held &= ~bit;
        InputEvent e;
        e.kind = InputKind::Cancel;
        e.time_usec = now();
        e.button = button;
        e.buttons = _mouse_held;
        e.position = _mouse_position;
        out.push_back(std::move(e));
    }
}

}  // namespace zivolo
