#pragma once

// The root of the game. One Main lives as long as the application and owns,
// for all of that time, the one battle (reset for every run, never replaced),
// the player profile, the battlefield, the sound, music and vibration players,
// the battle interface, the modal sheet and every screen.
//
// Each frame it runs the battle in fixed steps of STEP seconds on the music's
// beat: every pause ends on a beat of the music, and the battle's own rhythm
// clock is re-anchored there, so taps, weapon strides and enemy motion stay on
// the beat the player hears. After every step (and every tap, release and
// applied draft) it drains the battle's events once and hands that one list
// to the battlefield, the sound player and the boss plate, in that order,
// before reacting itself.
//
// Time. Everything reads the one Clock handed in: the wall clock for seeds and
// departure times, the millisecond clock for sound and vibration gaps, the
// microsecond clock for the music transport. Frame times come from the host.
//
// Layers, bottom to top: the battlefield; the battle interface (the boss plate
// inside it); the modal layer; the hangar; the wave banner; the upgrade draft;
// the campaign result; the defeat result; the flying icons; the reward burst;
// the notice line above everything.
//
// Everything runs on the one interface thread. Lifecycle notifications are
// ignored until start() has run.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/haptics.hpp"
#include "audio/music.hpp"
#include "audio/sound.hpp"
#include "audio/ui_audio.hpp"
#include "core/battle/battle_event.hpp"
#include "core/battle/battle_simulation.hpp"
#include "core/profile/offline_progress.hpp"
#include "core/profile/progression.hpp"
#include "core/profile/resource_rewards.hpp"
#include "main/unreadable_saves.hpp"
#include "platform/audio_host.hpp"
#include "platform/broadcast_groups.hpp"
#include "platform/clock.hpp"
#include "platform/color.hpp"
#include "platform/command_line.hpp"
#include "platform/sdl/app.hpp"
#include "platform/sdl/control_tree.hpp"
#include "platform/sdl/style_box.hpp"
#include "platform/value.hpp"
#include "platform/vibrator.hpp"
#include "view/hud/action_feedback.hpp"
#include "view/hud/boss_hud.hpp"
#include "view/hud/wave_banner.hpp"
#include "view/screens/defeat_result.hpp"
#include "view/screens/defeat_summary.hpp"
#include "view/screens/tower_build.hpp"

namespace zivolo {

class AbilityIcon;
class Battlefield;
class CampaignResult;
class Hangar;
class Label;
class NeonButton;
class ProgressBar;
class PulseButton;
class RewardBurst;
class RhythmReadout;
class UISymbol;
class UpgradeDraft;

// The whole run in progress as the run file keeps it, and the id the
// profile's ledgers know the run by.
using RunRecord = Dict;
using RunId = std::string;

// What the controller needs of the system besides clocks, audio and files.
struct MainOptions {
    // The platform's name of the operating system; vibration only on Android.
    std::string os_name;
    // The vibration motor, or none; must outlive Main.
    Vibrator* vibrator = nullptr;
    // No display: the music keeps its clock but plays nothing.
    bool headless = false;
    // Opens a web address in the system browser; false when refused. None
    // leaves the music credits' links without effect.
    std::function<bool(std::string_view url)> open_url;
};

class Main : public App {
public:
    // ---- Constants ---------------------------------------------------------

    // One battle step, in seconds.
    static constexpr double STEP = 1.0 / 30.0;
    static constexpr int MAX_STEPS_PER_FRAME = 6;
    // Longest frame the battle runs through (six steps); a longer one pauses
    // it instead. Written out, as six times STEP rounds a hair off 0.2.
    static constexpr double MAX_FRAME_SECONDS = 0.2;
    // A resume frame later than this after its beat waits for the next beat.
    static constexpr double RESUME_LATE_SECONDS = 0.1;
    static constexpr double HUD_INTERVAL = 0.1;
    static constexpr double BANK_INTERVAL = 5.0;
    static constexpr double BOSS_BANK_RETRY_SECONDS = 2.0;
    // A campaign finish or a defeat whose banking failed, and a reset whose
    // rollback did not reach the disk, are tried again this often.
    static constexpr double SAVE_RETRY_SECONDS = 2.0;
    // Budget of one frame's slice of an offline catch-up, in microseconds.
    static constexpr int64_t OFFLINE_BUDGET_USEC = 6000;

    static constexpr int64_t TEST_SEED = 1841;
    static constexpr std::string_view TEST_MODE_ARGUMENT = "--qa";
    static constexpr std::string_view RUN_FILE = "run-v1.save";
    static constexpr std::string_view PROFILE_FILE = "progression-v1.save";

    // The broadcast group every button, the hangar and the tower preview call.
    static constexpr std::string_view UI_AUDIO_GROUP = UiAudio::GROUP;
    static constexpr std::string_view PLAY_UI_FEEDBACK = UiAudio::PLAY_UI_FEEDBACK;
    static constexpr std::string_view PLAY_ROTATION_FEEDBACK = UiAudio::PLAY_ROTATION_FEEDBACK;

    // Short weapon names on the battle interface, by ModuleKind.
    static constexpr std::array<std::string_view, 12> MODULE_NAMES = {
        "ПУШКА",    "ПРИЗМА", "МОЛНИЯ", "КЛИНКИ", "РИКОШЕТ", "ЩИТ",
        "ЭЛ. ПОЛЕ", "РАКЕТЫ", "ФОКУС",  "РЕМОНТ", "ВОЛНА",   "МИНЫ",
    };
    // Ring sector per rotation tick: a twelfth of a turn.
    static constexpr double ROTATION_SECTOR = std::numbers::pi / 6.0;
    static constexpr double DRAG_DEADZONE = 8.0;
    static constexpr double DRAG_CENTER_RADIUS = 32.0;
    static constexpr double SLOT_HOLD_SECONDS = 0.35;
    static constexpr double SLOT_TAP_SLOP = 14.0;
    // Rotation ticks one move may play, whatever it turns.
    static constexpr int MAX_TICKS_PER_MOVE = 24;
    static constexpr int SLOT_COUNT = BattleSimulation::SLOT_COUNT;

    // The battle screen's layout, in interface pixels.
    static constexpr double SLOT_SIDE = 24.0;
    static constexpr double SLOT_GAP = 7.0;
    static constexpr double SLOT_HEIGHT = 76.0;
    // The slot row's top above the window's bottom.
    static constexpr double SLOT_BOTTOM = 182.0;
    static constexpr double ARENA_SIDE = 20.0;
    static constexpr double ARENA_TOP = 202.0;
    static constexpr double ARENA_MIN_HEIGHT = 240.0;
    // Window height the arena leaves to the top bar and the slot row.
    static constexpr double ARENA_HEIGHT_MARGIN = 393.0;
    static constexpr Vec2 DRAG_PREVIEW_SIZE = {84.0, 88.0};
    static constexpr double DRAG_PREVIEW_ICON = 44.0;
    static constexpr double DRAG_PREVIEW_LIFT = 110.0;
    static constexpr float DRAG_PREVIEW_OFF_SLOT_OPACITY = 0.65f;
    static constexpr float DRAGGED_SLOT_OPACITY = 0.4f;
    static constexpr float LABEL_FONT_SIZE = 18.0f;
    // The smallest window the battle screen and the sheets are laid out for:
    // below 640 px the arena would reach into the slot row, and below 360 px
    // the interface stops scaling down (s = 0.66 at 356 px).
    static constexpr Vec2 MIN_WINDOW_SIZE = {360.0, 640.0};

    // Interface colours as RGB hex.
    static constexpr uint32_t INK = 0xe7edf5;
    static constexpr uint32_t MUTED = 0x8497ac;
    static constexpr uint32_t CYAN = 0x58dedc;
    static constexpr uint32_t STORED_WEAPON_COLOR = 0x75bcf5;
    static constexpr uint32_t EQUIPPED_WEAPON_COLOR = 0x75dfac;
    static constexpr uint32_t COMBO_COLOR = 0xd7a4ff;
    static constexpr uint32_t LOW_HEALTH_TINT = 0xff7c80;
    static constexpr uint32_t AUTO_OFF_TINT = 0x97a8bd;
    static constexpr uint32_t WAVE_TRACK = 0x1b2a3d;
    static constexpr uint32_t SLOT_FILL = 0x101e30;
    static constexpr uint32_t SLOT_EMPTY_TINT = 0x243449;
    static constexpr uint32_t SLOT_NAME_COLOR = 0xadbed0;

    // The notice line: life, fade, and its place above the window's bottom.
    static constexpr double NOTICE_SECONDS = 3.0;
    static constexpr double NOTICE_FADE_SECONDS = 0.5;
    static constexpr double BOSS_NOTICE_SECONDS = 4.0;
    static constexpr double NOTICE_HEIGHT = 45.0;
    static constexpr double NOTICE_SIDE = 28.0;
    static constexpr double NOTICE_BOTTOM = 262.0;
    static constexpr float NOTICE_FONT_SIZE = 16.0f;
    static constexpr uint32_t NOTICE_SHADOW = 0x08111f;

    // ---- Construction ------------------------------------------------------

    // `clock`, `audio` and the vibrator must outlive Main. `data_dir` is the
    // per-user data folder the save files live in.
    Main(const Clock& clock, AudioHost& audio, std::string data_dir, CommandLine command_line,
         MainOptions options = {});
    ~Main() override;
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // Start-up, once, with the window's size in interface pixels.
    void start(Vec2 window_size);
    bool started() const { return _started; }

    // Asked to end the application (the close request); the host's quit.
    std::function<void()> quit_handler;

    // ---- App ----------------------------------------------------------------

    void frame(double dt) override;
    void draw(Canvas& canvas) override;
    void on_resize(Vec2 size) override;
    void on_focus_lost() override;
    void on_focus_gained() override;
    void on_background() override { on_focus_lost(); }
    void on_foreground() override { on_focus_gained(); }
    void on_close_requested() override;
    void on_back() override;
    void input_before(InputEvent& event) override;
    void input_controls(InputEvent& event) override;
    void input_after(InputEvent& event) override;

    // ---- Notices ---------------------------------------------------------------

    // Shows one notice for `duration` seconds, replacing the current one at once;
    // opaque until its last NOTICE_FADE_SECONDS. Drawn above every screen.
    void notify(std::string message, double duration = NOTICE_SECONDS);
    const std::string& notice_text() const;
    // 0 when no notice shows.
    double notice_opacity() const;

    // ---- Broadcast group "ui_audio" ----------------------------------------------

    // The interface click and, unless the application is away, its vibration.
    void play_ui_feedback();
    // One ring tick, unless the application is away.
    void play_rotation_feedback();

    // ---- State ---------------------------------------------------------------

    BattleSimulation sim;
    Progression profile;
    // Owned by the control tree; the lowest layer.
    Battlefield* field = nullptr;
    Sound sound;
    Music music;
    Haptics haptics;

    bool test_mode = false;
    bool paused = false;
    bool resume_pending = false;
    // Music transport time of the beat the pending resume waits for.
    double resume_deadline = 0.0;
    // Frame time not yet used up by battle steps.
    double accumulator = 0.0;
    double hud_elapsed = 0.0;
    double save_elapsed = 0.0;
    double toast_remaining = 0.0;
    bool application_inactive = false;
    // Raised by every change that abandons the battle screen's current
    // sequence; a sequence waiting across frames ends when it has changed.
    int64_t selection_epoch = 0;

    // An endless wave ended and its banner waits to be shown.
    struct WaveTransition {
        int64_t completed = 0;
        int64_t next = 0;
    };
    std::optional<WaveTransition> wave_transition_pending;

    std::string run_id;

    // The screen state: "" the battle, else the open sheet or screen.
    std::string modal_kind;
    bool draft_confirming = false;
    bool auto_build = false;
    // The draft on screen: its kind, ":", then the card ids joined by ",".
    std::string last_draft_key;
    // Ring drag: a press inside the arena that may turn the ring.
    bool dragging = false;
    // It moved past DRAG_DEADZONE and turns the ring now.
    bool drag_engaged = false;
    // -1 the mouse.
    int drag_touch_id = -1;
    Vec2 drag_start;
    Vec2 drag_previous_point;
    // Unwrapped: more than a turn keeps counting sectors.
    double drag_angle = 0.0;
    // The last point lay far enough from the core to measure an angle from.
    bool drag_angle_valid = false;
    int64_t drag_last_sector = 0;

    // Slot press: a press on one of the six slot panels, a tap or a drag.
    int slot_press_index = -1;
    // -1 the mouse.
    int slot_pointer_id = -1;
    double slot_press_elapsed = 0.0;
    Vec2 slot_press_origin;
    Vec2 slot_pointer_position;
    // Moved too far before the hold time: neither a tap nor a drag.
    bool slot_press_canceled = false;
    bool slot_drag_active = false;
    int slot_drop_index = -1;
    // Ring slots whose weapon is still flying in; they show empty until it lands.
    std::vector<int32_t> pending_arrival_slots;
    // The slot whose sheet is open, -1 for none.
    int slot_menu_index = -1;
    // The battle was paused without a pending resume when the open sheet
    // chain began; closing the chain leaves it so.
    bool utility_was_paused = false;
    // Pages of the slot's storage and combo sheets, and what they show.
    int inventory_page = 0;
    std::vector<int32_t> inventory_ids;
    int slot_combo_page = 0;
    std::vector<std::string> slot_combo_ids;
    // The sheet's current buttons, top to bottom.
    std::vector<NeonButton*> menu_buttons;
    bool battle_started = false;
    bool campaign_result_presented = false;
    bool defeat_presented = false;
    bool offline_calculating = false;
    // The worker of the running catch-up; none between catch-ups.
    std::unique_ptr<OfflineProgress> offline_worker;
    // The offline summary waiting to be acknowledged, summed over absences;
    // empty when none.
    Dict offline_summary;
    // The summary waiting when the running catch-up began.
    Dict offline_previous_summary;
    bool offline_needs_rewards = false;
    // Unix seconds of the departure an offline catch-up simulates from.
    double offline_anchor = 0.0;
    double offline_saved_at = 0.0;
    int64_t boss_rewards_seen = 0;
    double boss_reward_retry = 0.0;

    // The run's accounts, kept in the run file. Cumulative earnings, each
    // 0..Progression::MAX_TOTAL, and how much of what the run credited a
    // reward burst has already shown.
    int64_t resource_details = 0;
    int64_t resource_cores = 0;
    int64_t resource_sparks = 0;
    int64_t resource_presented_details = 0;
    int64_t resource_presented_cores = 0;
    int64_t resource_presented_sparks = 0;
    // The run's own endless records, seeded from the profile's.
    int64_t resource_highest_wave = 0;
    int64_t resource_highest_boss = 0;
    // The battle's counters at the last collection of earnings.
    RewardCounters resource_baseline;
    // The defeat was banked, and the details it paid beyond what was shown.
    bool reward_claimed = false;
    int64_t last_reward = 0;
    // The endless battle goes on while the game is away.
    bool offline_endless_started = false;
    // The run as it stood when the running catch-up began; saves write it.
    RunRecord offline_origin_record;
    // The battle the hangar has chosen: "campaign" or "endless", stage 1..10.
    std::string selected_mode = "campaign";
    int selected_stage = 1;
    bool selected_hard = false;
    // The tower as menus draw it; none before the run's first battle.
    std::optional<TowerBuild> last_build;

private:
    friend struct MainTestAccess;

    // One of the six slot panels and what it shows.
    struct SlotPanel {
        Control* frame = nullptr;
        StyleBox style;
        AbilityIcon* icon = nullptr;
        Label* name = nullptr;
        Label* level = nullptr;
        Label* badge = nullptr;
        // What the frame was last built for; a new key rebuilds it.
        std::string style_key;
        // The text, width and fonts the name and level sizes were fitted for.
        std::string fitted_key;
    };

    // ---- Start-up and frame (main.cpp) -------------------------------------
    void _process(double delta);
    bool _battle_running() const { return !paused && !sim.game_over; }
    bool _hangar_visible() const;
    void _run_steps();
    void _update_views(double delta);
    void _update_timers(double delta);
    void _fade_notice(double delta);
    std::string _new_run_id() const;
    // "%02d:%02d" of whole minutes and seconds; minutes are not capped.
    static std::string _clock(double seconds);

    // ---- Event fan-out and notices (main_events.cpp) -------------------------
    void _dispatch_events();
    void _react(const BattleEvent& event);
    void _begin_wave_transition();
    void _clear_action_feedback(bool clear_pending = true);
    void _join_ui_audio();

    // ---- Pauses and lifecycle (main_lifecycle.cpp) ----------------------------
    void _request_resume();
    void _resume_on_beat();

    // ---- Layers (main_layers.cpp) ----------------------------------------------
    void _build_layers();
    void _build_hangar();
    void _layout_notice();
    bool _sheet_open() const;

    // ---- Battle interface and layout (main_interface.cpp) -----------------------
    void _build_ui();
    void _build_slot_panels();
    void _build_drag_preview();
    void _layout();
    void _layout_top(double w, double s);
    void _layout_bottom(double w, double h, double s);
    void _layout_slot_panel(SlotPanel& panel, Rect2 rect);
    void _update_hud();
    void _update_slot_panels(const std::vector<Dict>& combos);
    bool _slot_has_ready_combo(int slot) const;
    // The core's health in whole percent of its maximum.
    int64_t _health_percent() const;
    bool _slot_has_ready_combo(int slot, const std::vector<Dict>& combos) const;
    // The screen rectangle of slot panel 0..5 in the current window.
    Rect2 _slot_rect(int slot) const;
    static StyleBox _slot_style(int kind, bool combo_ready, bool highlighted);
    // Shrinks the slot's name and level until they fit its panel.
    void _fit_slot_texts(SlotPanel& panel);
    Label* _label(Control& parent, std::string text, float size, uint32_t color, bool wrap = false);
    NeonButton* _button(Control& parent, std::string text, std::function<void()> action,
                        std::optional<Color> accent = std::nullopt);
    static StyleBox _box(Color fill, Color border, float radius);

    // ---- Battle input (main_input.cpp) --------------------------------------------
    // `event_usec` is when the input event happened (InputEvent::time_usec;
    // 0 for now): taps and releases are judged at that moment.
    void _pointer_down(Vec2 point, int touch_id = -1, uint64_t event_usec = 0);
    void _pointer_move(Vec2 point);
    void _pointer_up(Vec2 point, bool cancelled = false, uint64_t event_usec = 0);
    void _pulse(std::optional<Vec2> point = std::nullopt, uint64_t event_usec = 0);
    // How long ago an input event happened, in seconds: never in the future
    // and never before the previous frame (0 for an unstamped event).
    double _event_age(uint64_t event_usec) const;
    // The music's transport time at an input event.
    double _event_music_time(uint64_t event_usec);
    void _release_energy();
    int _slot_at_point(Vec2 point) const;
    bool _handle_slot_input(const InputEvent& event);
    void _move_slot_press(Vec2 point);
    void _finish_slot_press(Vec2 point, bool cancelled);
    void _move_drag_preview(Vec2 point);

    // ---- Run record and run file (main_run_save.cpp) ------------------------------
    // The record of the live run, or of the run before a running catch-up.
    RunRecord _run_record();
    // Writes the run file; nothing in test mode. A failure tells the player.
    bool _save_run();
    // Reads the run file once at start-up; false leaves a fresh run.
    bool _load_run();
    // Record to battle and controller state; false changes nothing.
    bool _restore_run_record(const RunRecord& record);
    // A catch-up cut short: back to the run before it, its departure pinned.
    void _restore_run_origin();
    void _capture_build();
    std::optional<TowerBuild> _build_for_menu();
    static std::optional<TowerBuild> _validated_build(const Value& value);
    // Empty without a data folder.
    std::string _run_path() const;
    // Reads the profile file; a missing or refused one leaves a fresh profile.
    bool _load_profile();

    // ---- Run flow: launch, new run, defeat, wave retry (main_run_flow.cpp) ---------
    void _launch(const std::string& mode, int stage, bool hard);
    // "Кампания · этап 03 · ХАРД" or the endless one, for the battle just launched.
    void _notify_launch();
    void _select_battle(const std::string& mode, int stage, bool hard);
    void _initialize_run();
    // The core fell and the stage was not won in the same moment.
    bool _battle_lost() const { return sim.game_over && !sim.campaign_complete; }
    bool _show_defeat();
    void _retry_from_defeat();
    void _close_defeat();
    bool _retry_failed_wave();
    DefeatSummary _defeat_summary();
    void _hide_defeat();

    // ---- The hangar between runs (main_hangar.cpp) ------------------------------------
    void _show_hangar();
    void _refresh_hangar();
    void _open_hangar_from_battle();
    void _show_progression();
    void _continue_from_hangar();
    // A won stage whose result the player has not seen goes to its finish
    // instead of the hangar; true when it did.
    bool _finish_won_stage_first();

    // ---- Campaign finish (main_campaign_finish.cpp) ----------------------------------
    bool _finish_campaign();
    // Banks the won stage and claims its win in the profile, both saved; the
    // receipt, or nothing when a step failed (its notice tells why).
    std::optional<CampaignReceipt> _claim_campaign_win();
    void _close_campaign_result();
    void _hide_campaign_result();

    // ---- Reset and the rules sheet (main_reset.cpp) ----------------------------------
    void _show_reset_confirmation();
    void _cancel_reset();
    void _reset_all_progress();
    // Writes the profile again while a failed reset's rollback has not reached the disk.
    void _update_reset_rollback(double delta);
    void _show_onboarding();
    void _finish_onboarding();

    // ---- Offline catch-up (main_offline.cpp) --------------------------------------
    // An endless battle that was launched goes on while the game is away.
    bool _endless_background_allowed() const;
    // A launch, a wave retry and Continue turn the rule on (or off for a campaign).
    void _enable_endless_background();
    // No catch-up, no summary, the rule off, the departure now: a new run.
    void _reset_offline_state();
    // Plays the time since the departure behind the loading sheet; `now` in
    // Unix seconds, negative for the wall clock. False when nothing is played.
    bool _start_offline_catchup(double now = -1.0);
    // One frame's slice; true when the catch-up is done.
    bool _advance_offline_catchup(int64_t budget_usec);
    double _offline_simulated_seconds() const;
    // Focus lost in the middle: the run before the catch-up comes back.
    void _abandon_offline_catchup();
    void _finish_offline_catchup();
    // Banks the summary's resources when they wait; true when nothing waits.
    bool _settle_offline_rewards();
    void _build_offline_widgets();
    void _show_offline_loading();
    void _set_sheet_subtitle(std::string text);
    void _show_offline_result();
    // The amounts and detail text of the result sheet below `top`; their height.
    double _layout_offline_widgets(double top, double inner_w, double padding);
    void _fit_sheet_title(double inner_w);
    // Banks and saves; with end_run the run ends. False restores the run.
    bool _acknowledge_offline_result(bool end_run);
    void _continue_offline_result();
    void _dismiss_offline_result();
    // A summary read back from the run file; empty when any key is not one a
    // summary holds or its value is not of its kind.
    static Dict _validated_offline_summary(const Value& value);

    // ---- Per-run rewards and hangar purchases (main_rewards.cpp) --------------------
    void _reset_resource_tracking();
    // Adds what the battle earned since the last collection to the run's totals.
    void _collect_battle_resources();
    // Banks the run's totals: run file first, then the profile, rolled back
    // when it cannot record or save them. True when the profile holds them.
    bool _claim_resources();
    bool _sync_boss_rewards();
    bool _claim_defeat();
    // Shows what the profile credited the run and no burst has shown yet.
    void _present_resources();
    void _cancel_reward_presentation();
    void _buy_hangar_weapon(ResearchIndex index);
    void _buy_hangar_global(GlobalUpgradeIndex index);
    void _exchange_sparks(std::string_view target);
    // One purchase: banked first, saved after, rolled back when it cannot be.
    bool _hangar_purchase(const std::function<bool()>& buy, std::string_view failure_notice);
    // Writes the profile; nothing in test mode.
    bool _save_profile();
    // Empty without a data folder.
    std::string _profile_path() const;

    // ---- Modal sheets (main_sheets.cpp) ------------------------------------------------
    void _build_sheet();
    void _show_menu(std::string_view title, std::string_view subtitle);
    void _toggle_pause();
    void _begin_utility(std::string_view kind, std::string_view title, std::string_view subtitle);
    void _close_utility();
    void _open_sheet(std::string_view kind, std::string_view title, std::string_view subtitle);
    void _show_auto_help();
    void _show_music_credits();
    void _return_from_music_credits();
    void _open_credit_link(std::string_view url);
    void _show_slot_menu(int slot);
    void _show_slot_inventory();
    void _change_slot_inventory_page(int direction);
    void _set_slot_weapon(int weapon);
    void _remove_slot_weapon();
    void _show_slot_combos();
    void _change_slot_combo_page(int direction);
    void _activate_slot_combo(std::string_view id);
    void _toggle_sound();
    void _toggle_haptics();
    void _toggle_music();
    void _rewrite_switch(std::string_view prefix, bool on);
    NeonButton* _sheet_button(std::string text, std::function<void()> action,
                              std::optional<Color> accent = std::nullopt);
    NeonButton* _info_button(std::string heading, std::string description,
                             std::function<void()> action);
    void _clear_modal_buttons();
    void _layout_sheet();
    Vec2 _core_on_screen() const;

    // ---- Upgrade drafts and flights (main_drafts.cpp) -------------------------------
    void _build_draft();
    void _show_draft();
    void _close_draft();
    void _forget_draft_key();
    void _confirm_draft(const std::vector<std::string>& ids);
    // False when the battle has no choice of its own to take or refuses it.
    bool _auto_choose_draft();
    void _toggle_auto();
    // Applies one draft's cards: a batch for several, else the one card.
    bool _apply_draft(const std::vector<std::string>& ids);
    // Waits for the chosen cards' icons to land, then ends the draft.
    void _wait_for_flights(int64_t epoch);
    void _finish_draft_flight();
    // Flights of arriving weapons head for where their slots stand now.
    void _retarget_arrivals();

    // ---- Battle input (main_input.cpp) ---------------------------------------------
    void _update_slot_hold(double delta);
    void _cancel_pointer(uint64_t event_usec = 0);
    void _cancel_slot_press();

    const Clock& _clocks;
    // The clock's microseconds when the latest frame began.
    uint64_t _frame_usec = 0;
    AudioHost& _audio;
    std::string _data_dir;
    // Save files found unreadable at start-up: kept aside before any save.
    UnreadableSaves _unreadable;
    CommandLine _command_line;
    bool _started = false;
    BroadcastGroups::MemberId _ui_audio_member = 0;

    // Where the latest rhythm tap was made; none for a tap without a point.
    std::optional<Vec2> _tap_point;
    // One drained list, reused so a step allocates nothing once it has grown.
    std::vector<BattleEvent> _events;

    ControlTree _tree;
    Control* _battle_layer = nullptr;
    Control* _boss_layer = nullptr;
    Control* _modal_layer = nullptr;
    // The sheet over the dimmer: its panel, title, subtitle and the web opener.
    Control* _sheet = nullptr;
    Label* _sheet_title = nullptr;
    Label* _sheet_subtitle = nullptr;
    // The offline result's amounts under their currency glyphs, and its detail text.
    std::array<UISymbol*, 3> _offline_glyphs{};
    std::array<Label*, 3> _offline_amounts{};
    Label* _offline_detail = nullptr;
    std::function<bool(std::string_view url)> _open_url;
    Control* _hangar_layer = nullptr;
    Hangar* _hangar = nullptr;
    Control* _wave_banner_layer = nullptr;
    Control* _draft_layer = nullptr;
    Control* _campaign_result_layer = nullptr;
    CampaignResult* _campaign_result = nullptr;
    Control* _defeat_layer = nullptr;
    DefeatResult* _defeat_result = nullptr;
    Control* _action_feedback_layer = nullptr;
    Control* _reward_burst_layer = nullptr;
    RewardBurst* _reward_burst = nullptr;
    // A claim is in progress; a claim it sets off refuses.
    bool _resource_saving = false;
    // Seconds before a failed campaign finish or defeat banking is tried again.
    double _outcome_retry = 0.0;
    // A reset reached the disk and its rollback has not yet: the profile file
    // holds the reset profile until a save of the restored one succeeds.
    bool _reset_rollback_pending = false;
    double _reset_rollback_retry = 0.0;
    Control* _notice_layer = nullptr;
    Label* _notice = nullptr;

    // The battle interface; owned by the control tree.
    Label* _title = nullptr;
    Label* _status = nullptr;
    Label* _core_health = nullptr;
    ProgressBar* _wave_bar = nullptr;
    NeonButton* _pause_button = nullptr;
    NeonButton* _music_button = nullptr;
    std::array<SlotPanel, SLOT_COUNT> _slot_panels{};
    NeonButton* _auto_button = nullptr;
    NeonButton* _help_button = nullptr;
    Label* _combo_line = nullptr;
    PulseButton* _pulse_button = nullptr;
    RhythmReadout* _rhythm_readout = nullptr;
    Label* _storage_label = nullptr;
    Control* _drag_preview = nullptr;
    AbilityIcon* _drag_preview_icon = nullptr;
    Label* _drag_preview_name = nullptr;
    // Rotation ticks the ring drag asked for, for tests to count.
    int64_t _drag_ticks_played = 0;

    BossHUD* _boss_hud = nullptr;
    WaveBanner* _wave_banner = nullptr;
    ActionFeedback* _action_feedback = nullptr;
    UpgradeDraft* _upgrade_draft = nullptr;

    // Tells a test, at each reader of a dispatch, which reader gets which list.
    std::function<void(std::string_view reader, std::span<const BattleEvent> events)>
        _dispatch_probe;
};

}  // namespace zivolo
