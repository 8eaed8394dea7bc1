#pragma once

// Shows the cursor shape the interface asks for (ControlTree::cursor()) on the
// system's mouse pointer. Call show() once a frame; it changes the pointer only
// when the shape changes. Without a display it does nothing.

#include "platform/sdl/control.hpp"

struct SDL_Cursor;

namespace zivolo {

class SystemCursor {
public:
    SystemCursor() = default;
    ~SystemCursor();
    SystemCursor(const SystemCursor&) = delete;
    SystemCursor& operator=(const SystemCursor&) = delete;

    void show(CursorShape shape);
    CursorShape shown() const { return _shown; }

private:
    SDL_Cursor* _hand = nullptr;
    SDL_Cursor* _arrow = nullptr;
    CursorShape _shown = CursorShape::arrow;
};

}  // namespace zivolo
