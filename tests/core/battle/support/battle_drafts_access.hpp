#pragma once

// Reaches into a battle's drafts for tests: queueing and dealing drafts, the
// draft queue and the applying of single cards.

#include "core/battle/battle_simulation.hpp"

namespace zivolo {

struct BattleDraftsTestAccess {
    using B = BattleSimulation;

    static void queue_draft(B& b, DraftKind kind, int64_t required) {
        b._queue_draft(kind, required);
    }
    static void open_draft(B& b) { b._open_draft(); }
    static bool apply_card(B& b, std::string_view id) { return b._apply_upgrade_card(id); }
    static int64_t& queued_drafts(B& b) { return b._queued_drafts; }
    static std::vector<DraftContext>& draft_queue(B& b) { return b._draft_queue; }
    static RandomStream& rng(B& b) { return b._rng; }
    static bool& research_configured(B& b) { return b._research_configured; }
    static const BattleEventQueue<B::MAX_EVENTS>& events(const B& b) { return b._events; }
    static std::array<float, B::MODULE_COUNT>& module_cooldowns(B& b) {
        return b._module_cooldowns;
    }
    static double score(const B& b, std::string_view id) { return b._upgrade_score(id); }
    static bool combo_active(const B& b, int recipe) { return b._combo_active(recipe); }
};

}  // namespace zivolo
