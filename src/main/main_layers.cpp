/*
 * Builds the stack of window-sized layers around the battle and wires the screens inside them to
 * Main. The battlefield comes first, and the hangar, result screens, banners and notice line
 * follow in later layers. Screens report through signals whose handlers call back into Main, while
 * Main shows or hides a screen through its layer. The battle interface must be built before the
 * hangar step, because the boss plate is attached to it. Resizes enter here and are passed on to
 * the layout.
 */
#include <algorithm>
#include <memory>

#include "main/main.hpp"
#include "platform/sdl/label.hpp"
#include "platform/sdl/overlay.hpp"
#include "view/battlefield/battlefield.hpp"
#include "view/screens/campaign_result.hpp"
#include "view/screens/defeat_result.hpp"
#include "view/screens/hangar.hpp"
#include "view/screens/reward_burst.hpp"

namespace zivolo {

namespace {

// A layer over the whole window that shows only and lets the pointer through.
Control* add_layer(Control& root, bool visible = true) {
    // The root holds the layer and the caller keeps a plain pointer. Ignoring the pointer matters
    // because even a visible, empty layer covers the whole window.
    Control* layer = root.make_child<Control>();
    layer->set_fill_parent(true);
    layer->set_mouse_filter(MouseFilter::ignore);
    layer->set_visible(visible);
    return layer;
}

}  // namespace

void Main::_build_layers() {
    Control& root = _tree.root();
    field = root.add_child(std::make_unique<Battlefield>());
    // The field keeps a pointer to the live battle, so sim must stay in place for as long as the
    // field exists.
    field->sim = &sim;
    field->set_fill_parent(true);
    field->set_mouse_filter(MouseFilter::ignore);
}

void Main::_build_hangar() {
    Control& root = _tree.root();
    _hangar_layer = add_layer(root, false);
    _wave_banner_layer = add_layer(root);
    _draft_layer = add_layer(root, false);
    _campaign_result_layer = add_layer(root, false);
    _defeat_layer = add_layer(root, false);
    _action_feedback_layer = add_layer(root);
    // The boss plate sits inside the battle interface, under the sheets.
    _boss_layer = add_layer(*_battle_layer);
    _reward_burst_layer = add_layer(root);

    _hangar = _hangar_layer->make_child<Hangar>();
    // The hangar receives the profile by address and so depends on Main keeping it alive.
    _hangar->setup(&profile);
    _hangar->setup_music_clock(music.music_clock());
    _hangar->launch_requested.connect(
        [this](const BattleSelection& s) { _launch(s.mode, s.stage, s.hard); });
    // Choosing a battle and launching it arrive as separate signals, so browsing stages does not
    // go through _launch.
    _hangar->selection_changed.connect(
        [this](const BattleSelection& s) { _select_battle(s.mode, s.stage, s.hard); });
    _hangar->continue_requested.connect([this] { _continue_from_hangar(); });
    _hangar->reset_requested.connect([this] { _show_reset_confirmation(); });
    _hangar->weapon_upgrade_requested.connect([this](int index) { _buy_hangar_weapon(index); });
    _hangar->global_upgrade_requested.connect([this](int index) { _buy_hangar_global(index); });
    _hangar->exchange_requested.connect(
        [this](const std::string& target) { _exchange_sparks(target); });

    _wave_banner = _wave_banner_layer->make_child<WaveBanner>();
    _build_draft();
    _campaign_result = _campaign_result_layer->make_child<CampaignResult>();
    _campaign_result->closed.connect([this] { _close_campaign_result(); });
    _defeat_result = _defeat_layer->make_child<DefeatResult>(_clocks);
    _defeat_result->retry_requested.connect([this] { _retry_from_defeat(); });
    _defeat_result->menu_requested.connect([this] { _close_defeat(); });
    _action_feedback = _action_feedback_layer->make_child<ActionFeedback>();
    _boss_hud = _boss_layer->make_child<BossHUD>();
    // The plate follows its layer, so _layout_top has to place only the layer.
    _boss_hud->set_fill_parent(true);
    _reward_burst = _reward_burst_layer->make_child<RewardBurst>();
    _reward_burst->completed.connect([this] {
        if (!_hangar) return;
        // The wallet's animating state is ended before the refresh, and a hidden hangar is not
        // redrawn.
        _hangar->set_wallet_animating(false);
        if (_hangar_visible()) _refresh_hangar();
    });

    // The notice line, above every screen and sheet.
    _notice_layer = add_layer(root);
    // The label starts empty and hidden; _layout_notice gives it a rectangle.
    _notice = _notice_layer->make_child<Label>("", NOTICE_FONT_SIZE, Color::from_hex(INK));
    _notice->set_h_align(Align::center);
    _notice->set_v_align(Align::center);
    _notice->set_wrap(true);
    _notice->set_shadow(Color::from_hex(NOTICE_SHADOW));
    _notice->set_mouse_filter(MouseFilter::ignore);
    _notice->hide();
}

bool Main::_hangar_visible() const {
    // Answers false as well before the layer has been built.
    return _hangar_layer && _hangar_layer->is_visible();
}

void Main::on_resize(Vec2 size) {
    // The size is stored even before the start, so the first layout reads the current window; only
    // the layout itself waits for _started.
    _tree.set_size(size);
    if (_started) _layout();
}

void Main::_layout_notice() {
    // _layout needs only the battle layer, so it can reach this before the notice exists.
    if (!_notice) return;
    const Vec2 size = _tree.size();
    _notice->set_rect({NOTICE_SIDE, size.y - NOTICE_BOTTOM, std::max(0.0, size.x - 2 * NOTICE_SIDE),
                       NOTICE_HEIGHT});
}

bool Main::_sheet_open() const {
    return _modal_layer && _modal_layer->is_visible();
}

}  // namespace zivolo
