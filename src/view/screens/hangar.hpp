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
//
// Tabs 1 and 2. The arsenal (the 13 research tracks, or one track's detail
// with its purchase footer) and the upgrades with the spark exchange are
// rebuilt into the scrolling column by every refresh(); between refreshes only
// the affordability pass touches them (badges, and the enabled state of the
// upgrade cards and the upgrade button). Nothing here buys: every purchase is
// a signal.
//
// Campaign overlays. The campaign map and the stage conditions are layers over
// the whole hangar, built anew each time they open and removed when they
// close; the conditions lie above the map. While either is open the stage
// cannot be stepped. Hiding the hangar or refreshing it leaves them open.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

class FitLabel;
class Label;
class NeonArena;
class NeonButton;
class Overlay;
class Panel;
class Progression;
class ScrollContainer;
class StageCard;
class UISymbol;
class VBox;
struct CampaignInfo;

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
    // With a weapon detail open the scroll area keeps at least this much.
    static constexpr double MIN_SCROLL_HEIGHT = 80.0;
    // The conditions panel is at most this tall.
    static constexpr double CONDITIONS_HEIGHT = 590.0;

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
    // Shows the continue button on the home tab, or hides it.
    void show_continue(bool value);
    // The continue button's caption: "ПРОДОЛЖИТЬ БОЙ", or "ПОВТОРИТЬ ВОЛНУ %d"
    // once a lost wave can be replayed (retry_wave > 0). show_continue leaves it alone.
    void set_continue_caption(int retry_wave);
    static std::string continue_caption(int retry_wave);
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
    // Ends a stage gesture and the preview's drag. The hangar calls it on tab
    // changes and before its overlays open; the owner on every focus change
    // of the application.
    void cancel_pointer();

    // ---- Campaign overlays (hangar_campaign_map.cpp) ------------------------------------
    // Opens the campaign map of the selected difficulty, replacing one already open.
    void show_stage_list();
    // Removes the campaign map, if open.
    void close_stage_list();
    // Opens the stage conditions of the selected stage, or of `info`,
    // replacing conditions already open.
    void show_stage_details();
    void show_stage_details(const CampaignInfo& info);
    // Removes the stage conditions, if open.
    void close_stage_details();
    bool stage_list_open() const { return stage_list != nullptr; }
    bool stage_details_open() const { return stage_detail != nullptr; }
    // The open overlays, null while closed.
    Overlay* stage_list = nullptr;
    Overlay* stage_detail = nullptr;
    // The map's cards, stages 1 to 10; empty while the map is closed.
    std::vector<StageCard*> stage_cards;
    ScrollContainer* stage_scroll = nullptr;
    NeonButton* stage_list_back = nullptr;
    NeonButton* conditions_button = nullptr;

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

    // ---- Tab content, rebuilt by every refresh --------------------------------------------
    // The arsenal cards, each marked "index" with its ResearchIndex, in grid order.
    std::vector<NeonButton*> weapon_buttons;
    // The upgrade cards, hull (0) then power (1), each marked "index".
    std::vector<NeonButton*> global_buttons;
    // The exchange cards, details then cores.
    std::vector<NeonButton*> exchange_buttons;
    // The purchase button of an open weapon detail, and the footer holding it.
    NeonButton* upgrade_button = nullptr;
    Panel* purchase_footer = nullptr;

    // ---- The hangar's numbers ----------------------------------------------------------------
    // Wallet amounts in short: "9999", "10.0к", "100к", "1.0м", "1.0млд", "1.0т".
    static std::string number(int64_t value);
    // "120 дет. · 1 яд."; "Бесплатно" when nothing is to pay.
    static std::string cost_text(const ResourceAmounts& cost);
    // Whole seconds, halves away from zero, never below 0: "2:30".
    static std::string duration_text(double seconds);
    // The colour of a research track: cyan for the core, else its weapon's colour.
    static Color weapon_color(int index);
    // The size of a `base` px text on a screen of layout scale `s`: a little
    // smaller on small phones, larger on large screens.
    static float font_at(double base, double s);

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
    void _fit_wallet_amount(Label& label);
    void _sync_affordability(bool force = false);
    void _fade_in_content(double duration);
    void _resize_content();
    void _clear_tab_content();
    // Pieces the tab content shares (hangar.cpp): the three prices in a row,
    // and a column laid over a capsule button, inset on every side.
    std::unique_ptr<Control> _cost_row(const ResourceAmounts& cost, int font_size = 13) const;
    VBox* _button_column(NeonButton& button, int inset) const;
    double _scale() const;
    // A text of the tab content at `base_size` scaled to the screen, kept
    // inside its width (at most `max_lines` lines, 0 for any number).
    std::unique_ptr<FitLabel> _text(std::string text, double base_size, Color tint,
                                    int max_lines = 0) const;
    float _font(double base) const;

    // Arsenal (hangar_arsenal.cpp).
    void _build_arsenal();
    void _build_weapon_detail(int index);
    void _build_purchase_footer(int index, const Dict& info);
    // Upgrades and the spark exchange (hangar_upgrades.cpp).
    void _build_upgrades();
    void _build_exchange();

    // Campaign overlays (hangar_campaign_map.cpp).
    void _select_list_stage(int stage);
    void _show_stage_conditions(int stage);
    bool _reward_input(const InputEvent& event);
    void _layout_overlays();
    void _raise_overlays();
    std::optional<CampaignInfo> _campaign_info(int stage, bool hard) const;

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
    bool _wallet_animating = false;
    int _continue_wave = 0;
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
    std::array<bool, RESEARCH_COUNT> _research_affordable{};
    std::array<bool, GLOBAL_COUNT> _global_affordable{};
    // The panel of the open conditions and its scrolling content.
    VBox* _column = nullptr;
    Panel* _conditions_panel = nullptr;
    ScrollContainer* _conditions_scroll = nullptr;
    FitLabel* _stage_list_heading = nullptr;
    Label* _stage_list_line = nullptr;
};

}  // namespace zivolo
