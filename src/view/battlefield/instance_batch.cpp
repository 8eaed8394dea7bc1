/*
 * Collects transform and colour pairs for one mesh and passes both lists to the canvas in a single
 * call.
 */
#include "view/battlefield/instance_batch.hpp"

#include "platform/sdl/canvas.hpp"

namespace zivolo {

InstanceBatch::InstanceBatch(const Mesh& mesh) : _mesh(&mesh) {
    // Reserved once so a crowded frame allocates nothing.
    _transforms.reserve(CAPACITY);
    _colors.reserve(CAPACITY);
}

void InstanceBatch::clear() {
    _transforms.clear();
    _colors.clear();
}

bool InstanceBatch::add(const Transform2D& transform, Color color) {
    // Refusing before either push keeps both lists equally long, so entry i of each describes the
    // same copy.
    if (full()) return false;
    _transforms.push_back(transform);
    _colors.push_back(color);
    return true;
}

void InstanceBatch::draw(Canvas& canvas) const {
    if (_transforms.empty()) return;
    canvas.draw_mesh_instances(*_mesh, _transforms, _colors);
}

}  // namespace zivolo
