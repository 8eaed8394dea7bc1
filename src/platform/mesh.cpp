/*
 * Checks a mesh's indices and derives its outer edge from the triangles. find_outline() validates
 * first, counts the uses of each edge, links the ends of those used once, then walks the links
 * into a loop.
 */
#include "platform/mesh.hpp"

#include <map>
#include <utility>

namespace zivolo {

bool Mesh::is_valid() const {
    if (indices.size() % 3 != 0) return false;
    for (uint32_t i : indices) {
        if (i >= positions.size()) return false;
    }
    for (uint32_t i : outline) {
        if (i >= positions.size()) return false;
    }
    return true;
}

bool Mesh::find_outline() {
    // Cleared before is_valid(), which checks the outline too, so a stale one cannot make the
    // search fail.
    outline.clear();
    if (!is_valid() || indices.empty()) return false;
    // Count each undirected edge; the outer ones are used once.
    std::map<std::pair<uint32_t, uint32_t>, int> uses;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            uint32_t a = indices[t + static_cast<size_t>(k)];
            uint32_t b = indices[t + static_cast<size_t>((k + 1) % 3)];
            // The smaller index goes first, so neighbours that run along a shared edge in opposite
            // directions count under one key.
            uses[{std::min(a, b), std::max(a, b)}] += 1;
        }
    }
    std::map<uint32_t, std::vector<uint32_t>> next;
    size_t edges = 0;
    for (const auto& [edge, count] : uses) {
        if (count != 1) continue;
        next[edge.first].push_back(edge.second);
        next[edge.second].push_back(edge.first);
        ++edges;
    }
    if (edges < 3) return false;
    for (const auto& [vertex, links] : next) {
        // With exactly two links at each vertex the walk below never has to choose between
        // branches.
        if (links.size() != 2) return false;  // the outer edge touches itself
    }
    uint32_t start = next.begin()->first;
    uint32_t previous = start, current = next.begin()->second[0];
    std::vector<uint32_t> loop{start};
    while (current != start && loop.size() <= edges) {
        loop.push_back(current);
        const std::vector<uint32_t>& links = next[current];
        uint32_t following = links[0] == previous ? links[1] : links[0];
        previous = current;
        current = following;
    }
    // Two separate triangles have 6 outer edges, but the walk closes after 3, so they are refused.
    if (current != start || loop.size() != edges) return false;  // more than one loop
    outline = std::move(loop);
    return true;
}

}  // namespace zivolo
