// Upgrade drafts: the draft screen over a paused battle, the chosen cards'
// icons flying to where the upgrades went, and AUTO, which picks the cards
// itself and lets the battle run on.

#include <string>
#include <vector>

#include "core/battle/battle_types.hpp"
#include "main/draft_card.hpp"
#include "main/main.hpp"
#include "platform/sdl/label.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/screens/upgrade_draft.hpp"

namespace zivolo {

namespace {

// The icons fly for ActionFeedback::FLIGHT_SECONDS; the draft ends no sooner
// than this, so an arriving slot shows empty until its weapon has landed.
constexpr double FLIGHT_WAIT_SECONDS = 0.58;

bool is_weapon(int64_t module) {
    return module >= 0 && module < static_cast<int64_t>(Main::MODULE_NAMES.size());
}

Vec2 rect_center(const Rect2& r) {
    return {r.x + r.w / 2.0, r.y + r.h / 2.0};
}

}  // namespace

// ---- The draft screen -------------------------------------------------------------

void Main::_build_draft() {
    if (_upgrade_draft || !_draft_layer) return;
    _upgrade_draft = _draft_layer->make_child<UpgradeDraft>(_clocks);
    _upgrade_draft->set_fill_parent(true);
    _upgrade_draft->confirmed.connect(
        [this](const std::vector<std::string>& ids) { _confirm_draft(ids); });
}

void Main::_show_draft() {
    // A running flight ends the draft before the next one opens.
    if (sim.pending_choices.empty() || draft_confirming) return;
    std::string key(draft_kind_name(sim.draft_kind));
    key += ':';
    for (size_t i = 0; i < sim.pending_choices.size(); ++i) {
        if (i > 0) key += ',';
        key += sim.pending_choices[i];
    }
    if (modal_kind == "draft" && key == last_draft_key) return;

    _build_draft();
    last_draft_key = key;
    paused = true;
    resume_pending = false;
    accumulator = 0.0;
    _cancel_slot_press();
    _cancel_pointer();
    // The draft replaces whatever sheet was open.
    if (_modal_layer) _modal_layer->hide();
    slot_menu_index = -1;
    modal_kind = "draft";

    const std::vector<Dict> cards = DraftCard::make_all(sim, sim.pending_choices);
    if (_draft_layer) _draft_layer->show();
    if (_upgrade_draft) {
        _upgrade_draft->open(cards, static_cast<int>(sim.draft_required_count),
                             sim.draft_kind == DraftKind::boss);
    }
    _save_run();
}

void Main::_close_draft() {
    if (_upgrade_draft) _upgrade_draft->close();
    if (_draft_layer) _draft_layer->hide();
    if (modal_kind == "draft") modal_kind.clear();
}

void Main::_forget_draft_key() {
    last_draft_key.clear();
}

bool Main::_apply_draft(const std::vector<std::string>& ids) {
    if (ids.empty()) return false;
    if (ids.size() > 1) return sim.choose_upgrade_batch(ids);
    return sim.choose_upgrade(ids.front());
}

// ---- A confirmed choice and its flights ---------------------------------------------

void Main::_confirm_draft(const std::vector<std::string>& ids) {
    if (modal_kind != "draft" || draft_confirming || application_inactive) return;
    if (static_cast<int64_t>(ids.size()) != sim.draft_required_count) return;

    // Where the chosen icons stand, before the screen closes.
    const std::vector<Dict> icons =
        _upgrade_draft ? _upgrade_draft->selected_icon_rects() : std::vector<Dict>{};
    const auto slots_before = sim.module_slots;
    if (!_apply_draft(ids)) {
        // The screen has committed to the refused choice; it opens afresh.
        _forget_draft_key();
        _show_draft();
        return;
    }

    // A weapon that just took a ring slot shows there only once its icon lands.
    pending_arrival_slots.clear();
    for (int i = 0; i < SLOT_COUNT; ++i) {
        const auto s = static_cast<size_t>(i);
        if (sim.module_slots[s] != slots_before[s] && sim.module_slots[s] >= 0) {
            pending_arrival_slots.push_back(i);
        }
    }
    if (field) field->set_pending_module_slots(pending_arrival_slots);

    const int64_t epoch = selection_epoch;
    draft_confirming = true;
    paused = true;
    resume_pending = false;
    accumulator = 0.0;

    sound.play_ui();
    haptics.play("upgrade");
    _close_draft();
    modal_kind = "upgrade_flight";
    _forget_draft_key();

    _dispatch_events();
    _update_hud();
    _save_run();

    const Vec2 field_origin = field ? field->global_position() : Vec2{};
    for (const Dict& icon : icons) {
        const int kind = static_cast<int>(icon.get(Key("kind")).as_int(-1));
        const Rect2* rect = icon.get(Key("rect")).get<Rect2>();
        if (!rect) continue;
        Color tint = ActionFeedback::NO_TINT;
        if (const Float32Array* t = icon.get(Key("tint")).get<Float32Array>();
            t && t->size() == 4) {
            tint = {(*t)[0], (*t)[1], (*t)[2], (*t)[3]};
        }
        Vec2 target;
        if (is_weapon(kind) && sim.is_equipped(kind)) {
            const Vec2 p = field ? field->module_visual_position(kind) : sim.center;
            target = {field_origin.x + p.x, field_origin.y + p.y};
        } else if (is_weapon(kind) && _storage_label) {
            _storage_label->show();
            target = rect_center(_storage_label->global_rect());
        } else {
            target = {field_origin.x + sim.center.x, field_origin.y + sim.center.y};
        }
        if (_action_feedback) _action_feedback->fly_icon(kind, rect_center(*rect), target, tint);
    }

    _tree.timers().after(FLIGHT_WAIT_SECONDS, [this, epoch] { _wait_for_flights(epoch); });
}

void Main::_wait_for_flights(int64_t epoch) {
    // A screen change or the application leaving ends the wait untouched.
    if (epoch != selection_epoch || application_inactive) return;
    if (_action_feedback && !_action_feedback->flights.empty()) {
        // A timer started now runs on the next frame.
        _tree.timers().after(0.0, [this, epoch] { _wait_for_flights(epoch); });
        return;
    }
    _finish_draft_flight();
}

void Main::_finish_draft_flight() {
    pending_arrival_slots.clear();
    if (field) field->set_pending_module_slots({});
    if (_storage_label) _storage_label->hide();
    draft_confirming = false;
    modal_kind.clear();
    _update_hud();

    if (!sim.pending_choices.empty() && !auto_build) {
        // A queued draft opens at once, with no resume in between.
        _show_draft();
    } else if (sim.campaign_complete && sim.pending_choices.empty()) {
        _finish_campaign();
    } else {
        _request_resume();
    }
}

void Main::_retarget_arrivals() {
    if (!field || !_action_feedback) return;
    const Vec2 origin = field->global_position();
    for (int32_t slot : pending_arrival_slots) {
        if (slot < 0 || slot >= SLOT_COUNT) continue;
        const int module = sim.module_slots[static_cast<size_t>(slot)];
        if (module < 0) continue;
        const Vec2 p = field->module_visual_position(module);
        _action_feedback->retarget(module, {origin.x + p.x, origin.y + p.y});
    }
}

// ---- AUTO -----------------------------------------------------------------------------

bool Main::_auto_choose_draft() {
    const std::vector<std::string> ids = sim.choose_best_upgrade_batch();
    if (ids.empty()) return false;
    std::vector<int64_t> modules;
    modules.reserve(ids.size());
    for (const std::string& id : ids) {
        modules.push_back(sim.get_upgrade_info(id).get(Key("module")).as_int(-1));
    }
    if (!_apply_draft(ids)) return false;

    // A chosen weapon always fights: one left in storage goes onto the ring.
    for (size_t i = 0; i < ids.size(); ++i) {
        if (!is_weapon(modules[i])) continue;
        const int module = static_cast<int>(modules[i]);
        if (sim.is_equipped(module)) continue;
        const int slot = sim.suggested_replacement_slot(ids[i]);
        if (slot >= 0 && slot < SLOT_COUNT) sim.equip_module(module, slot);
    }
    _dispatch_events();
    return true;
}

void Main::_toggle_auto() {
    auto_build = !auto_build;
    notify(auto_build ? "Автовыбор включён: сборка развивается сама."
                      : "Улучшения снова выбираешь ты.",
           3.0);
    _update_hud();
    _save_run();
}

}  // namespace zivolo
