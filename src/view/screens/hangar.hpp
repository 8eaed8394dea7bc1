#pragma once

// The hub between runs: the title, the wallet of the three resources, a bar of
// three tabs and, on the home tab, the choice of the next battle above the
// turning tower preview. The hangar only shows the profile; every launch,
// purchase, exchange and reset leaves it as a signal, and the controller does
// the work and calls refresh().
//
// The controls are built once, when the hangar enters the interface tree;
// before that every operation only stores its values. The hangar covers its
// parent and takes every press on it, so nothing behind it reacts.
//
// Stage gestures. On the home tab of a campaign a horizontal swipe over the
// stage title, its subtitle or the reward panel steps the stage, the arrow
// keys do the same, and a tap on the reward panel opens the stage conditions.
// The owner hands every event to input_before() from its pass before the
// controls, so a running gesture (and the preview's drag) keeps its pointer.

#include <array>
#include <cstdint>
#include <string>

#include "audio/music.hpp"
#include "core/profile/resource_amounts.hpp"
#include "platform/color.hpp"
#include "platform/input_event.hpp"
#include "platform/sdl/control.hpp"
#include "platform/signal.hpp"
#include "platform/value.hpp"
#include "view/screens/battle_selection.hpp"
#include "view/screens/tower_build.hpp"
#include "view/screens/wallet_targets.hpp"

namespace zivolo {

class Label;
class NeonArena;
class NeonButton;
class Panel;
class Progression;
class ScrollContainer;
class UISymbol;

class Hangar : public Control {
public:
    static constexpr int TAB_COUNT = 3;
    static constexpr int STAGE_COUNT = 10;
    static constexpr int RESEARCH_COUNT = 13;
    static constexpr int GLOBAL_COUNT = 2;
    // A stage swipe travels at least this far, mostly sideways.
    static constexpr double SWIPE_DISTANCE = 42.0;
    static constexpr double SWIPE_SLOPE = 1.3;
    // A shorter travel on the reward panel is a tap.
    static constexpr double TAP_DISTANCE = 12.0;
    static constexpr double SHOW_FADE_SECONDS = 0.24;
    static constexpr int NO_GESTURE = -2;

    Hangar();
    ~Hangar() override;

    Signal<BattleSelection> launch_requested;
    Signal<BattleSelection> selection_changed;
    Signal<> continue_requested;
    Signal<int> weapon_upgrade_requested;
    Signal<int> global_upgrade_requested;
    Signal<std::string> exchange_requested;
    Signal<> reset_requested;

    // ---- Operations of the controller ---------------------------------------------
    // The profile on display; it must outlive the hangar or be replaced first.
    void setup(const Progression* profile);
    // A build equal in content to the last one leaves the preview undisturbed.
    void setup_build(const TowerBuild& build);
    void setup_music_clock(MusicClock clock);
    void show_continue(bool value);
    // Any mode but "endless" is a campaign; stage clamped to 1..10; hard only in a campaign.
    void set_selection(const std::string& mode, int stage = 1, bool hard = false);
    void select_tab(int index);
    void select_weapon(int index);
    // The centres of the wallet cards, 8 px down, in screen coordinates; empty until built.
    WalletTargets wallet_targets() const;
    // Hides the wallet amounts while the reward burst counts its own over them.
    void set_wallet_animating(bool value);
    // Rebuilds the screen from the profile and the state.
    void refresh();
    // The back action: closes the topmost thing open; false when nothing was.
    bool close_top_panel();
    // The owner's pass before the controls: arrow keys and running gestures.
    void input_before(InputEvent& event);
    // Ends a stage gesture and the preview's drag (the application lost focus).
    void cancel_pointer();

    // ---- Campaign overlays -----------------------------------------------------------
    // The campaign map and the stage conditions; their content comes later.
    void show_stage_list();
    void show_stage_details();
    bool stage_list_open() const { return _stage_list_open; }
    bool stage_details_open() const { return _stage_details_open; }

    // ---- State -------------------------------------------------------------------------
    int current_tab = 0;
    int selected_index = -1;
    std::string selected_mode = "campaign";
    int selected_stage = 1;
    bool selected_hard = false;
    bool has_continue = false;
    BattleSelection selection() const { return {selected_mode, selected_stage, selected_hard}; }
    bool built() const { return _built; }
    bool stage_gesture_running() const { return _stage_pointer != NO_GESTURE; }
    double time() const { return _time; }

    // ---- Controls, null until built ------------------------------------------------------
    NeonButton* continue_button = nullptr;
    NeonButton* start_button = nullptr;
    NeonButton* reset_button = nullptr;
    NeonButton* back_button = nullptr;
    NeonButton* stage_list_button = nullptr;
    NeonButton* previous_stage_button = nullptr;
    NeonButton* next_stage_button = nullptr;
    std::array<NeonButton*, 3> mode_buttons{};
    std::array<NeonButton*, TAB_COUNT> tab_buttons{};
    std::array<Label*, 3> wallet_amounts{};
    std::array<Panel*, 3> wallet_cards{};
    Label* title_label = nullptr;
    Label* subtitle_label = nullptr;
    Label* stage_title = nullptr;
    Label* stage_subtitle = nullptr;
    Label* hard_line = nullptr;
    Label* endless_line = nullptr;
    Panel* reward_panel = nullptr;
    Label* reward_title = nullptr;
    Label* reward_text = nullptr;
    NeonArena* preview = nullptr;
    // The home tab's controls sit in this layer; tabs 1 and 2 fill the column.
    Control* home = nullptr;
    ScrollContainer* scroll_area = nullptr;
    Control* column = nullptr;

    // ---- The hangar's numbers ----------------------------------------------------------------
    // Wallet amounts in short: "9999", "10.0к", "100к", "1.0м", "1.0млд", "1.0т".
    static std::string number(int64_t value);
    // "120 дет. · 1 яд."; "Бесплатно" when nothing is to pay.
    static std::string cost_text(const ResourceAmounts& cost);
    // Whole seconds, halves away from zero, never below 0: "2:30".
    static std::string duration_text(double seconds);
    // The colour of a research track: cyan for the core, else its weapon's colour.
    static Color weapon_color(int index);

protected:
    void layout_children() override;
    void draw(Canvas& canvas) override;
    void draw_over(Canvas& canvas) override;
    void process(double dt) override;
    void on_entered_tree() override;
    void on_visibility_changed() override;

private:
    // Shell (hangar.cpp).
    void _build();
    void _build_shell();
    void _set_wallet_amount(Label& label, int64_t value);
    void _sync_affordability(bool force = false);
    void _fade_in_content(double duration);
    void _resize_content();
    // Tab content, filled in with the arsenal and the upgrades.
    void _build_arsenal_grid();
    void _build_weapon_detail(int index);
    void _build_upgrades();

    // Home tab (hangar_home.cpp).
    void _build_home();
    void _refresh_home();
    void _layout_home(double width, double height, double s);
    void _choose_mode(int index);
    int _first_unfinished_stage(bool hard) const;
    bool _stage_unlocked(int stage, bool hard) const;
    bool _change_stage(int direction);
    bool _stage_navigation_active() const;
    bool _stage_input(const InputEvent& event, bool on_reward);
    void _finish_stage_gesture(Vec2 point, bool cancelled);
    void _cancel_stage_gesture();
    void _fit_stage_title(double width, double s);

    std::array<UISymbol*, 3> _wallet_glyphs{};
    std::array<Label*, 3> _wallet_headings{};
    const Progression* _profile = nullptr;
    bool _built = false;
    bool _last_campaign_hard = false;
    bool _stage_list_open = false;
    bool _stage_details_open = false;
    bool _wallet_animating = false;
    TowerBuild _last_build;
    MusicClock _music_clock;
    uintptr_t _afford_profile_id = UINTPTR_MAX;
    std::array<int64_t, 3> _afford_wallet{-1, -1, -1};
    Int32Array _afford_research;
    Int32Array _afford_globals;
    int _stage_pointer = NO_GESTURE;
    Vec2 _stage_start;
    bool _stage_opens_reward = false;
    double _time = 0.0;
    double _tab_line_y = 0.0;
    bool _affordable_research = false;
    bool _affordable_global = false;
};

}  // namespace zivolo
