/*
 * Switches the mouse pointer between a hand and an arrow, creating each SDL cursor on first use
 * and keeping it until destruction.
 */
#include "platform/sdl/system_cursor.hpp"

#include <SDL.h>

namespace zivolo {

SystemCursor::~SystemCursor() {
    if (_hand) SDL_FreeCursor(_hand);
    if (_arrow) SDL_FreeCursor(_arrow);
}

void SystemCursor::show(CursorShape shape) {
    if (shape == _shown) return;
    // Recorded before creation, so a cursor SDL cannot make is not retried every frame.
    _shown = shape;
    SDL_Cursor*& cursor = shape == CursorShape::pointing_hand ? _hand : _arrow;
    if (!cursor) {
        cursor = SDL_CreateSystemCursor(
            shape == CursorShape::pointing_hand ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
    }
    if (cursor) SDL_SetCursor(cursor);
}

}  // namespace zivolo
