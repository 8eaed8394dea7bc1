#pragma once

// A column of controls; see BoxContainer.

#include "platform/sdl/box_container.hpp"

namespace zivolo {

class VBox : public BoxContainer {
public:
    VBox() : BoxContainer(true) {}
};

}  // namespace zivolo
