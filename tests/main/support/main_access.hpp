/*
 * Static forwarders take a Main by reference and either run one of its underscore-named steps,
 * hand back one of its widgets or values, or put a callback in place. No state is held here, so
 * whatever a call changes stays in the controller that was passed. A helper such as leave_battle
 * mixes these calls with the rig's frames: it enables the background run, asks for a resume, then
 * steps frames up to the resume beat. The forwarders add no checks of their own, so bringing the
 * controller into the right state first is the test's job.
 */
#pragma once

// Reaches into the controller for tests: the private steps they drive on
// their own and the layers they look at.

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "main/main.hpp"
#include "platform/sdl/label.hpp"
#include "view/hud/pulse_button.hpp"
#include "view/hud/rhythm_readout.hpp"
#include "view/kit/neon_button.hpp"
#include "view/screens/campaign_result.hpp"
#include "view/screens/hangar.hpp"
#include "view/screens/reward_burst.hpp"
#include "view/screens/upgrade_draft.hpp"

namespace zivolo {

// Private members can be reached only if Main names this struct a friend, so its name and
// namespace must match that declaration. Keep the forwarders free of logic, or tests would
// exercise this struct and not the controller.
struct MainTestAccess {
    using Probe = std::function<void(std::string_view reader, std::span<const BattleEvent>)>;

    static void dispatch_events(Main& m) { m._dispatch_events(); }
    // Asking is not yet resuming: leave_battle follows this with MainRig::run_to_resume, which
    // steps frames until the music transport reaches resume_deadline.
    static void request_resume(Main& m) { m._request_resume(); }
    // The probe stays in the controller after this call returns, so anything it captures by
    // reference must live as long as it can still be called.
    static void set_dispatch_probe(Main& m, Probe probe) { m._dispatch_probe = std::move(probe); }
    // Read from the controller at the time of the call. MainRig::restart destroys the old Main and
    // builds another, so widget pointers must be fetched again after it.
    static Control* hangar_layer(Main& m) { return m._hangar_layer; }
    static Control* modal_layer(Main& m) { return m._modal_layer; }
    static Label* notice(Main& m) { return m._notice; }
    static ControlTree& tree(Main& m) { return m._tree; }
    // Needs no controller, so the text for a number of seconds can be tested without a rig.
    static std::string clock(double seconds) { return Main::_clock(seconds); }

    // The battle interface.
    static void update_hud(Main& m) { m._update_hud(); }
    static Rect2 slot_rect(Main& m, int slot) { return m._slot_rect(slot); }
    static int slot_at_point(Main& m, Vec2 p) { return m._slot_at_point(p); }
    // The slot must be a valid index: the cast would turn -1 into the largest size_t, far outside
    // the panels. The result is a reference into the controller, not a copy, so it shows later
    // changes and must not outlive it.
    static const Main::SlotPanel& slot_panel(Main& m, int slot) {
        return m._slot_panels[static_cast<size_t>(slot)];
    }
    static bool slot_has_ready_combo(Main& m, int slot) { return m._slot_has_ready_combo(slot); }
    static Label* status(Main& m) { return m._status; }
    static Label* core_health(Main& m) { return m._core_health; }
    static Label* combo_line(Main& m) { return m._combo_line; }
    static NeonButton* auto_button(Main& m) { return m._auto_button; }
    static NeonButton* music_button(Main& m) { return m._music_button; }
    static PulseButton* pulse_button(Main& m) { return m._pulse_button; }
    static RhythmReadout* rhythm_readout(Main& m) { return m._rhythm_readout; }
    static Control* drag_preview(Main& m) { return m._drag_preview; }
    static Control* battle_layer(Main& m) { return m._battle_layer; }

    // Battle input, below the passes.
    static void pointer_down(Main& m, Vec2 p, int touch = -1) { m._pointer_down(p, touch); }
    // Unlike pointer_down, moving and releasing take no touch number, only the point.
    static void pointer_move(Main& m, Vec2 p) { m._pointer_move(p); }
    static void pointer_up(Main& m, Vec2 p) { m._pointer_up(p); }
    static int64_t drag_ticks(Main& m) { return m._drag_ticks_played; }

    // The run record and the run file.
    static RunRecord run_record(Main& m) { return m._run_record(); }
    static bool save_run(Main& m) { return m._save_run(); }
    static bool load_run(Main& m) { return m._load_run(); }
    // Takes the record straight from the test, so an edited one can be tried without writing it to
    // the run file first.
    static bool restore_run_record(Main& m, const RunRecord& r) { return m._restore_run_record(r); }
    // May be empty, so check it before reading the build.
    static std::optional<TowerBuild> build_for_menu(Main& m) { return m._build_for_menu(); }
    static std::string run_path(Main& m) { return m._run_path(); }

    // Run flow.
    static Hangar* hangar(Main& m) { return m._hangar; }
    static CampaignResult* campaign_result(Main& m) { return m._campaign_result; }
    static Control* campaign_result_layer(Main& m) { return m._campaign_result_layer; }
    // Leaves the profile as it is, including onboarding_seen, which launch_endless sets.
    static void launch(Main& m, const std::string& mode, int stage = 1, bool hard = false) {
        m._launch(mode, stage, hard);
    }
    // A normal start waits in the hangar: an endless battle launched from it
    // as the player would, with the rules sheet read long ago.
    static void launch_endless(Main& m) {
        // Set before the launch so that the launch already sees it. The change remains in this
        // controller's profile for the rest of the test.
        m.profile.onboarding_seen = true;
        m._launch("endless", 1, false);
    }
    static void continue_from_hangar(Main& m) { m._continue_from_hangar(); }
    static void open_hangar_from_battle(Main& m) { m._open_hangar_from_battle(); }
    static bool finish_campaign(Main& m) { return m._finish_campaign(); }
    static void close_campaign_result(Main& m) { m._close_campaign_result(); }
    static void show_reset_confirmation(Main& m) { m._show_reset_confirmation(); }
    static void cancel_reset(Main& m) { m._cancel_reset(); }
    static void reset_all_progress(Main& m) { m._reset_all_progress(); }
    static void finish_onboarding(Main& m) { m._finish_onboarding(); }
    static void retry_from_defeat(Main& m) { m._retry_from_defeat(); }
    static void close_defeat(Main& m) { m._close_defeat(); }
    static DefeatResult* defeat_result(Main& m) { return m._defeat_result; }
    static Control* defeat_layer(Main& m) { return m._defeat_layer; }

    // Rewards and hangar purchases.
    static void collect_resources(Main& m) { m._collect_battle_resources(); }
    static bool claim_resources(Main& m) { return m._claim_resources(); }
    static bool claim_defeat(Main& m) { return m._claim_defeat(); }
    static void present_resources(Main& m) { m._present_resources(); }
    static void cancel_reward_presentation(Main& m) { m._cancel_reward_presentation(); }
    static RewardBurst* reward_burst(Main& m) { return m._reward_burst; }
    static void buy_hangar_weapon(Main& m, ResearchIndex i) { m._buy_hangar_weapon(i); }
    static void buy_hangar_global(Main& m, GlobalUpgradeIndex i) { m._buy_hangar_global(i); }
    static void exchange_sparks(Main& m, std::string_view target) { m._exchange_sparks(target); }
    static std::string profile_path(Main& m) { return m._profile_path(); }

    // Modal sheets.
    static void toggle_pause(Main& m) { m._toggle_pause(); }
    static void show_auto_help(Main& m) { m._show_auto_help(); }
    static void show_slot_menu(Main& m, int slot) { m._show_slot_menu(slot); }
    static void toggle_music(Main& m) { m._toggle_music(); }
    static Control* sheet(Main& m) { return m._sheet; }
    static Label* sheet_title(Main& m) { return m._sheet_title; }
    static Label* sheet_subtitle(Main& m) { return m._sheet_subtitle; }
    // Lets a test put its own function in place of the one that opens links, note the address it
    // is given and choose the result by what it returns.
    static void set_open_url(Main& m, std::function<bool(std::string_view)> open) {
        m._open_url = std::move(open);
    }

    // The offline catch-up.
    static void enable_endless_background(Main& m) { m._enable_endless_background(); }
    static bool endless_background_allowed(Main& m) { return m._endless_background_allowed(); }
    // The default of -1.0 is passed on unchanged, not replaced here by the rig's clock.
    static bool start_offline_catchup(Main& m, double now = -1.0) {
        return m._start_offline_catchup(now);
    }
    static bool acknowledge_offline_result(Main& m, bool end_run) {
        return m._acknowledge_offline_result(end_run);
    }
    static const std::array<Label*, 3>& offline_amounts(Main& m) { return m._offline_amounts; }
    static Label* offline_detail(Main& m) { return m._offline_detail; }
    // Static in Main as well, so a hand-made value can be checked without starting a controller.
    static Dict validated_offline_summary(const Value& v) {
        return Main::_validated_offline_summary(v);
    }

    // Upgrade drafts.
    static UpgradeDraft* upgrade_draft(Main& m) { return m._upgrade_draft; }
    static Control* draft_layer(Main& m) { return m._draft_layer; }
    static Label* storage_label(Main& m) { return m._storage_label; }
    static ActionFeedback* action_feedback(Main& m) { return m._action_feedback; }
    static void show_draft(Main& m) { m._show_draft(); }
    static void confirm_draft(Main& m, const std::vector<std::string>& ids) {
        m._confirm_draft(ids);
    }
};

}  // namespace zivolo
