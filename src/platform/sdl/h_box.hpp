#pragma once

// A row of controls; see BoxContainer.

#include "platform/sdl/box_container.hpp"

namespace zivolo {

class HBox : public BoxContainer {
public:
    HBox() : BoxContainer(false) {}
};

}  // namespace zivolo
