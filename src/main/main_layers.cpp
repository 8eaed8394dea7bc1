#include <algorithm>
#include <memory>

#include "main/main.hpp"
#include "platform/sdl/label.hpp"
#include "platform/sdl/overlay.hpp"
#include "view/battlefield.hpp"

namespace zivolo {

namespace {

// A layer over the whole window that shows only and lets the pointer through.
Control* add_layer(Control& root, bool visible = true) {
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
    field->sim = &sim;
    field->set_fill_parent(true);
    field->set_mouse_filter(MouseFilter::ignore);
}

void Main::_build_ui() {
    Control& root = _tree.root();
    _battle_layer = add_layer(root);
    // The dimmer behind a sheet takes every press while it shows.
    auto* modal = root.make_child<Overlay>(Color{0.015f, 0.025f, 0.05f, 0.73f});
    modal->set_fill_parent(true);
    modal->hide();
    _modal_layer = modal;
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

    // The notice line, above every screen and sheet.
    _notice_layer = add_layer(root);
    _notice = _notice_layer->make_child<Label>("", NOTICE_FONT_SIZE, Color::from_hex(INK));
    _notice->set_h_align(Align::center);
    _notice->set_v_align(Align::center);
    _notice->set_wrap(true);
    _notice->set_shadow(Color::from_hex(NOTICE_SHADOW));
    _notice->set_mouse_filter(MouseFilter::ignore);
    _notice->hide();
}

bool Main::_hangar_visible() const {
    return _hangar_layer && _hangar_layer->is_visible();
}

void Main::on_resize(Vec2 size) {
    _tree.set_size(size);
    if (_started) _layout();
}

void Main::_layout() {
    if (!_battle_layer) return;
    const Vec2 size = _tree.size();
    // The arena fills the window between the top bar and the slot row; the
    // battle refuses a rectangle too small for it and keeps its own.
    const Vec2 center_before = sim.center;
    sim.configure_arena({20.0, 202.0, size.x - 40.0, std::max(240.0, size.y - 393.0)});
    if (sim.center.x != center_before.x || sim.center.y != center_before.y) {
        _cancel_pointer();
        _cancel_slot_press();
        if (field) field->clear_effects();
    }
    if (field) _wave_banner.set_clearance(field->combo_label_rect().y - 10.0);
    _layout_notice();
    _layout_sheet();
}

void Main::_layout_notice() {
    if (!_notice) return;
    const Vec2 size = _tree.size();
    _notice->set_rect({NOTICE_SIDE, size.y - NOTICE_BOTTOM, std::max(0.0, size.x - 2 * NOTICE_SIDE),
                       NOTICE_HEIGHT});
}

void Main::_update_hud() {
    if (field) field->set_pulse_clear_ready(sim.pulse_clear_ready());
    _rhythm_readout.set_energy(sim.pulse_energy);
    _pulse_button.set_energy(sim.pulse_energy);
}

}  // namespace zivolo
