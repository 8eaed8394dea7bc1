#pragma once

// One stage on the campaign map: its number and boss with a "?" button that
// opens its conditions, a reward track of its three star tiers (a tick and
// "ПОЛУЧЕНО" for a claimed tier, a chest and its stars for an open one), and
// at the bottom its difficulty and length beside the button that picks it. A
// locked stage is drawn grey and its pick button is disabled; its "?" still
// works. The card is built once from the stage's CampaignInfo and only shows
// it: the owner connects the two buttons.

#include <string>
#include <vector>

#include "platform/color.hpp"
#include "platform/sdl/panel.hpp"

namespace zivolo {

class FitLabel;
class NeonButton;
class RewardTrack;
class UISymbol;
struct CampaignInfo;

class StageCard : public Panel {
public:
    // The tint of everything on a locked stage's card.
    static const Color LOCKED;
    // A claimed tier's glyph and state line.
    static const Color CLAIMED;
    // Cards are at least this tall; the taller one once the hangar is wide.
    static constexpr double MIN_HEIGHT = 158.0;
    static constexpr double WIDE_MIN_HEIGHT = 170.0;
    static constexpr double WIDE_FROM = 430.0;

    // `s` is the layout scale of the screen, `width` the hangar's width.
    StageCard(int stage, const CampaignInfo& info, double s, double width);

    int stage() const { return _stage; }
    bool unlocked() const { return _unlocked; }

    // "01  ·  СТРАЖ"; "СЕКТОР" for a stage without a boss name.
    static std::string title_text(int stage, const CampaignInfo& info);
    // "7.0 / 10 · 2:30"; "7" for a difficulty that is not a number.
    static std::string footer_text(const CampaignInfo& info);
    // By the threshold clamped to 1..3: "ПОБЕДА", "≥ 75% HP", "100% HP".
    static std::string tier_caption(int threshold);
    // One "★" per threshold star, clamped to 1..3.
    static std::string tier_stars(int threshold);
    // The colour of a tier's glyph and state line.
    static Color tier_color(bool claimed, bool stage_unlocked);

    FitLabel* title = nullptr;
    NeonButton* help_button = nullptr;
    RewardTrack* track = nullptr;
    std::vector<UISymbol*> tier_glyphs;
    std::vector<FitLabel*> tier_captions;
    std::vector<FitLabel*> tier_states;
    FitLabel* footer = nullptr;
    NeonButton* select_button = nullptr;

private:
    int _stage;
    bool _unlocked;
};

}  // namespace zivolo
