/*
 * Builds a complete campaign card in the constructor, stacking a header, a reward track and a
 * footer in one vertical box. The static helpers turn stage data into the strings and tints used
 * there. Child controls belong to the control tree; the public fields are plain pointers to them,
 * through which the owner reaches the buttons and labels. The CampaignInfo is not kept, so a stage
 * whose state has changed needs a new card.
 */
#include "view/screens/stage_card.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/profile/progression.hpp"
#include "platform/sdl/h_box.hpp"
#include "platform/sdl/v_box.hpp"
#include "platform/text_util.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/kit/ui_reward_track.hpp"
#include "view/kit/ui_symbol.hpp"
#include "view/screens/fit_label.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {

const Color StageCard::LOCKED = Color::from_hex(0x53677c);
const Color StageCard::CLAIMED = Color::from_hex(0x75dfac);

namespace {

// The glyph of a tier sits in the track's ring, whose centre is this far down.
constexpr double TIER_GLYPH_EXTENT = 2.0 * RewardTrack::CENTER_Y;
// The ring reaches this far below the glyph's box; the captions start under it.
constexpr double RING_CLEARANCE =
    RewardTrack::CENTER_Y + RewardTrack::RING_RADIUS - TIER_GLYPH_EXTENT + 6.0;

std::unique_ptr<FitLabel> line(std::string text, float size, Color tint, int max_lines) {
    return std::make_unique<FitLabel>(std::move(text), size, tint, max_lines);
}

}  // namespace

std::string StageCard::title_text(int stage, const CampaignInfo& info) {
    const std::string name =
        info.boss_name.empty() ? std::string("СЕКТОР") : TextUtil::to_upper(info.boss_name);
    // Sixteen bytes hold any 32-bit int with its sign and terminator. The format pads to two
    // digits without cutting longer numbers: 7 gives "07", 123 stays "123".
    char number[16];
    std::snprintf(number, sizeof number, "%02d", stage);
    return std::string(number) + "  ·  " + name;
}

std::string StageCard::footer_text(const CampaignInfo& info) {
    const double d = info.stage.difficulty;
    // Infinity takes the fallback as well as NaN.
    const std::string difficulty = std::isfinite(d) ? TextUtil::format_fixed(d, 1) : "7";
    return difficulty + " / 10 · " + Hangar::duration_text(info.duration);
}

std::string StageCard::tier_caption(int threshold) {
    // Thresholds of 0 or less count as 1 and those above 3 as 3, so the default branch stands for
    // exactly 3.
    switch (std::clamp(threshold, 1, 3)) {
        case 1:
            return "ПОБЕДА";
        case 2:
            return "≥ 75% HP";
        default:
            return "100% HP";
    }
}

std::string StageCard::tier_stars(int threshold) {
    std::string stars;
    for (int i = 0; i < std::clamp(threshold, 1, 3); ++i) stars += "★";
    return stars;
}

Color StageCard::tier_color(bool claimed, bool stage_unlocked) {
    // Tested before the lock, so a claimed tier keeps its colour even on a locked stage.
    if (claimed) return CLAIMED;
    return stage_unlocked ? SharedUI::GOLD : SharedUI::QUIET;
}

// The Panel base is constructed before the members, so its style has to read info.unlocked;
// _unlocked has no value yet at that point.
StageCard::StageCard(int stage, const CampaignInfo& info, double s, double width)
    : Panel(SharedUI::style(info.unlocked ? SharedUI::CYAN : LOCKED,
                            static_cast<float>(std::max(10.0, 14.0 * s)))),
      _stage(stage),
      _unlocked(info.unlocked) {
    set_mouse_filter(MouseFilter::pass);
    // The hangar's width picks the minimum height: 429 gives 158 and 430 gives 170. The card's own
    // minimum width stays 0, leaving the width to its container.
    set_custom_minimum_size({0.0, width >= WIDE_FROM ? WIDE_MIN_HEIGHT : MIN_HEIGHT});
    const Color tint = _unlocked ? SharedUI::CYAN : LOCKED;

    auto* rows = make_child<VBox>();
    rows->set_separation(8.0 * s);
    rows->set_alignment(Align::center);
    rows->set_mouse_filter(MouseFilter::ignore);

    auto* header = rows->make_child<HBox>();
    header->set_separation(8.0 * s);
    header->set_mouse_filter(MouseFilter::ignore);
    title = header->add_child(line(title_text(stage, info), Hangar::font_at(17.0, s),
                                   _unlocked ? SharedUI::INK : SharedUI::QUIET, 2));
    // The title takes the width the button leaves over, which keeps the "?" at the right end of
    // the header.
    title->set_h_size_flags(SIZE_EXPAND_FILL);
    title->set_v_size_flags(SIZE_SHRINK_CENTER);
    help_button = header->add_child(SharedUI::button("?", tint));
    help_button->set_font_size(Hangar::font_at(16.0, s));
    // The floor keeps the button large enough to press on small layouts: at s = 0.8 the scaled
    // 30.4 is raised to 34.
    const double help = std::max(34.0, 38.0 * s);
    help_button->set_custom_minimum_size({help, help});
    help_button->set_v_size_flags(SIZE_SHRINK_CENTER);

    // The track's rings reach above its top; keep them off the header.
    rows->make_child<Control>()->set_custom_minimum_size({0.0, 4.0});
    track = rows->make_child<RewardTrack>();
    track->set_separation(6.0 * s);
    // Each tier adds one entry to tier_glyphs, tier_captions and tier_states, so index i in all
    // three belongs to info.reward_tiers[i]. An empty list leaves the track without columns.
    for (const RewardTier& tier : info.reward_tiers) {
        auto* column = track->make_child<VBox>();
        column->set_separation(2.0);
        column->set_mouse_filter(MouseFilter::ignore);
        column->set_h_size_flags(SIZE_EXPAND_FILL);
        // Code that wants the flag has to look it up by this exact key; the compiler does not
        // check the string, so a rename must reach every reader.
        column->set_meta("claimed", tier.claimed);
        // Shared by the glyph and the state line so that they always agree; the caption between
        // them depends on the stage's lock alone.
        const Color state = tier_color(tier.claimed, _unlocked);
        auto glyph = SharedUI::symbol(tier.claimed ? "check" : "chest", state, TIER_GLYPH_EXTENT);
        glyph->set_h_size_flags(SIZE_SHRINK_CENTER);
        tier_glyphs.push_back(column->add_child(std::move(glyph)));
        // An empty spacer that pushes the caption below the ring. Its height reduces to
        // RING_RADIUS - CENTER_Y + 6, and the column's separation of 2 is added on both sides.
        column->make_child<Control>()->set_custom_minimum_size({0.0, RING_CLEARANCE});
        auto* caption =
            column->add_child(line(tier_caption(tier.threshold), Hangar::font_at(12.0, s),
                                   _unlocked ? SharedUI::INK : SharedUI::QUIET, 1));
        caption->set_h_align(Align::center);
        tier_captions.push_back(caption);
        auto* status =
            column->add_child(line(tier.claimed ? "ПОЛУЧЕНО" : tier_stars(tier.threshold),
                                   Hangar::font_at(12.0, s), state, 1));
        status->set_h_align(Align::center);
        tier_states.push_back(status);
    }

    auto* bottom = rows->make_child<HBox>();
    bottom->set_separation(8.0 * s);
    bottom->set_mouse_filter(MouseFilter::ignore);
    footer =
        bottom->add_child(line(footer_text(info), Hangar::font_at(13.0, s), SharedUI::QUIET, 2));
    footer->set_h_size_flags(SIZE_EXPAND_FILL);
    footer->set_v_size_flags(SIZE_SHRINK_CENTER);
    select_button = bottom->add_child(SharedUI::button(_unlocked ? "ВЫБРАТЬ" : "ЗАКРЫТО", tint));
    select_button->glyph = _unlocked ? "play" : "lock";
    // Keyed to the same flag as the text and glyph, so a locked card cannot offer an active pick
    // button. The help button is not disabled here.
    select_button->set_disabled(!_unlocked);
    select_button->set_font_size(Hangar::font_at(14.0, s));
    // Below a scale of about 0.88 both floors apply: at s = 0.8 the scaled 109 by 34 becomes 120
    // by 38.
    select_button->set_custom_minimum_size({std::max(120.0, 136.0 * s), std::max(38.0, 42.0 * s)});
    select_button->set_v_size_flags(SIZE_SHRINK_CENTER);
}

}  // namespace zivolo
