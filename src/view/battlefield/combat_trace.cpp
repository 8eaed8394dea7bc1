/*
 * Answers two questions about a trace kind, its name and its layer, from fixed lookups with no
 * state behind them.
 */
#include "view/battlefield/combat_trace.hpp"

namespace zivolo {

namespace {

// Indexed by the enum's numeric value, so the entries must keep the order of TraceKind. A kind
// added there but not here gets an empty or shifted name, not a compile error.
constexpr std::array<std::string_view, TRACE_KIND_COUNT> NAMES = {
    "core_muzzle", "muzzle",          "laser",      "bounce",        "chain",
    "combo",       "death",           "shield_hit", "reflect",       "heal",
    "sonic",       "explosion",       "pulse_tap",  "music_gain",    "pulse",
    "impact",      "critical_impact", "hostile",    "prism_shift",   "upgrade",
    "boss",        "boss_warning",    "enemy_dash", "enemy_warning", "boss_cast",
};

}  // namespace

std::string_view trace_kind_name(TraceKind kind) {
    const auto i = static_cast<size_t>(kind);
    return i < NAMES.size() ? NAMES[i] : std::string_view();
}

bool is_under_trace(TraceKind kind) {
    switch (kind) {
        case TraceKind::pulse:
        case TraceKind::music_gain:
        case TraceKind::sonic:
        case TraceKind::explosion:
        case TraceKind::upgrade:
        case TraceKind::boss:
        case TraceKind::boss_warning:
        case TraceKind::enemy_dash:
        case TraceKind::enemy_warning:
            return true;
        // A kind not listed above is drawn over the projectiles.
        default:
            return false;
    }
}

}  // namespace zivolo
