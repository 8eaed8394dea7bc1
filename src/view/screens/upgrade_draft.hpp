#pragma once
// The full-screen card picker shown over a paused battle whenever the battle
// offers upgrade cards: a regular draft (one card of three) or a boss reward
// (several cards of a larger offer). The player taps cards and confirms; the
// screen answers with `confirmed` and, on request, where the chosen cards'
// icons stand so the controller can fly them to their slots. It applies
// nothing itself, takes every pointer event that reaches it and is hidden
// until opened.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/color.hpp"
#include "platform/sdl/control.hpp"
#include "platform/signal.hpp"
#include "platform/value.hpp"

namespace zivolo {

class AbilityIcon;
class Label;
class NeonButton;

class UpgradeDraft : public Control {
public:
    // Presses within this long of opening are ignored, so a tap meant for the
    // battle does not pick a card by accident.
    static constexpr double INPUT_GUARD = 0.4;
    // The chosen cards flash this long before `confirmed` is sent.
    static constexpr double CONFIRM_SECONDS = 0.28;
    static constexpr double CARD_REVEAL_SECONDS = 0.25;

    // The guard reads the monotonic clock of `clock`.
    explicit UpgradeDraft(const Clock& clock = Clock::system());

    // Shows the cards (DraftCard records) with `selection_count` picks needed,
    // clamped to 1..number of cards; cancels any pending confirmation.
    void open(const std::vector<Dict>& cards, int selection_count = 1, bool is_boss = false);
    // Hides the screen and cancels a pending confirmation.
    void close();

    // One CardIconRect per selected card, in card order: "id" (text), "kind"
    // (int), "rect" (screen rectangle of the icon), "tint" (the card's colour
    // as a Float32Array r, g, b, a).
    std::vector<Dict> selected_icon_rects() const;

    // The chosen ids in the order they were tapped.
    Signal<std::vector<std::string>> confirmed;

    int required() const { return _required; }
    bool boss() const { return _boss; }
    const std::vector<std::string>& selected_ids() const { return _selected_ids; }
    // Shown, not committed and past the guard.
    bool input_ready() const;
    const std::vector<NeonButton*>& card_buttons() const { return _card_buttons; }
    NeonButton* confirm_button() const { return _confirm_button; }

    // What a card record asks for, with the defaults of missing keys.
    static bool card_is_rare(const Dict& card);
    static Color card_tint(const Dict& card);
    static int card_icon_kind(const Dict& card);
    static std::string card_caption(const Dict& card, bool boss);
    static Color card_caption_color(const Dict& card);

protected:
    void layout_children() override;
    void draw(Canvas& canvas) override;
    bool gui_input(const InputEvent& event, Vec2 local) override;
    void process(double dt) override;

private:
    struct CardParts {
        AbilityIcon* icon = nullptr;
        Label* title = nullptr;
        Label* text = nullptr;
        Label* caption = nullptr;
        Label* status = nullptr;
    };

    void build_cards();
    void toggle(size_t index);
    void confirm();
    void refresh();
    void layout_card(size_t index, const Rect2& rect, float s);
    bool is_selected(const std::string& id) const;

    const Clock* _clock;
    std::vector<Dict> _cards;
    int _required = 1;
    bool _boss = false;
    std::vector<std::string> _selected_ids;
    std::vector<NeonButton*> _card_buttons;
    std::vector<CardParts> _parts;
    NeonButton* _confirm_button = nullptr;
    Label* _title = nullptr;
    Label* _subtitle = nullptr;
    Label* _progress = nullptr;
    uint64_t _opened_msec = 0;
    bool _committed = true;
    int _generation = 0;
    // Refreshed every frame until the guard has passed once.
    bool _awaiting_guard = false;
    // The panel behind a regular draft, for the backdrop.
    Rect2 _panel;
    Vec2 _title_center;
};

}  // namespace zivolo
