#pragma once

// Many copies of one mesh drawn in a single call, each with its own transform
// and colour. A batch holds at most CAPACITY copies per frame; the owner clears
// it, queues the copies of this frame and draws it.

#include <span>
#include <vector>

#include "platform/color.hpp"
#include "platform/mesh.hpp"
#include "platform/transform2d.hpp"

namespace zivolo {

class Canvas;

class InstanceBatch {
public:
    static constexpr int CAPACITY = 512;

    // `mesh` must outlive the batch.
    explicit InstanceBatch(const Mesh& mesh);

    const Mesh& mesh() const { return *_mesh; }
    // Forgets this frame's copies; nothing is visible until queued again.
    void clear();
    // False, and nothing queued, when the batch is full.
    bool add(const Transform2D& transform, Color color);
    int count() const { return static_cast<int>(_transforms.size()); }
    bool full() const { return count() >= CAPACITY; }
    std::span<const Transform2D> transforms() const { return _transforms; }
    std::span<const Color> colors() const { return _colors; }
    // All queued copies in one call, inside the canvas's current transform.
    void draw(Canvas& canvas) const;

private:
    const Mesh* _mesh;
    std::vector<Transform2D> _transforms;
    std::vector<Color> _colors;
};

}  // namespace zivolo
