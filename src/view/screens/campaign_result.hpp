#pragma once

// The screen after a won campaign stage: the stars earned, whether they beat
// the stage's record and the resources credited, over the screens' backdrop.
// It covers the whole window and takes every press while shown, so nothing
// behind it reacts. The close button stays refused for the first 0.4 s of
// frame time summed while the screen is visible, so a tap meant for the
// battle cannot dismiss the result unseen.

#include <array>
#include <string>

#include "platform/sdl/control.hpp"
#include "platform/signal.hpp"
#include "platform/value.hpp"

namespace zivolo {

class Label;
class NeonButton;
class Panel;
class UISymbol;

class CampaignResult : public Control {
public:
    static constexpr double BUTTON_GUARD = 0.4;
    // Star i lights after STAR_DELAY + STAR_STEP * i seconds.
    static constexpr double STAR_DELAY = 0.18;
    static constexpr double STAR_STEP = 0.2;
    static constexpr const char* DEFAULT_TITLE = "ЭТАП ЗАВЕРШЁН";
    static constexpr const char* NEW_RECORD = "НОВЫЙ РЕКОРД";
    static constexpr const char* RESULT_SAVED = "РЕЗУЛЬТАТ СОХРАНЁН";
    static constexpr const char* CLOSE_TEXT = "В АНГАР  ›";

    CampaignResult();
    ~CampaignResult() override;

    // Emitted by the close button after the screen has hidden itself.
    Signal<> closed;
    // Built on the first open; null before.
    NeonButton* close_button = nullptr;

    // Shows the receipt ("title", "stage", "hard", "stars", "previous_stars",
    // "rewards"; missing keys take their defaults) with the guard from zero.
    void open(const Dict& info);

    const Dict& info() const { return _info; }
    double elapsed() const { return _elapsed; }
    // 0..3, as read from the receipt.
    int stars() const { return _stars; }
    // Whether star i (0..2) is drawn lit now.
    bool star_lit(int index) const;

    // The texts as shown; "" before the first open.
    std::string title_text() const;
    std::string subtitle_text() const;
    std::string record_text() const;
    // Sparks, details, cores.
    std::string amount_text(int index) const;

    // "ЭТАП 03  ·  СЛОЖНЫЙ".
    static std::string subtitle_for(int64_t stage, bool hard);

protected:
    void layout_children() override;
    void draw(Canvas& canvas) override;
    void process(double dt) override;

private:
    struct Column {
        Panel* panel = nullptr;
        UISymbol* symbol = nullptr;
        Label* heading = nullptr;
        Label* amount = nullptr;
    };

    void _build();
    void _press_close();
    double _scale() const;

    Dict _info;
    double _elapsed = 0.0;
    int _stars = 0;
    bool _built = false;
    Label* _title = nullptr;
    Label* _subtitle = nullptr;
    Label* _record = nullptr;
    std::array<Column, 3> _columns{};
    // Star centres and outer radii, worked out by the layout.
    std::array<Vec2f, 3> _star_centers{};
    std::array<float, 3> _star_radii{};
};

}  // namespace zivolo
