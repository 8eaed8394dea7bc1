#pragma once

// The screen after the core fell: the broken tower, where the run ended, how
// long it lasted and what it killed, the resources collected, and the choice
// between replaying and going back to the hangar. It covers the whole window
// and takes every press while shown.
//
// Its buttons stay refused for 400 ms of the monotonic clock after open, and
// after a press both stay refused (busy) until the controller answers with
// set_busy(false) or opens the screen anew, so one tap can never ask twice.

#include <array>
#include <cstdint>
#include <string>

#include "platform/clock.hpp"
#include "platform/color.hpp"
#include "platform/sdl/control.hpp"
#include "platform/signal.hpp"
#include "platform/value.hpp"

namespace zivolo {

class Label;
class NeonArena;
class NeonButton;
class Panel;
class UISymbol;
struct DefeatSummary;

class DefeatResult : public Control {
public:
    static const Color RED;
    static constexpr uint64_t BUTTON_GUARD_MS = 400;
    static constexpr double FADE_SECONDS = 0.24;
    static constexpr const char* DEFAULT_TITLE = "БАШНЯ РАЗРУШЕНА";
    static constexpr const char* RESOURCES_HEADING = "СОБРАННЫЕ РЕСУРСЫ";
    static constexpr const char* RETRY_STAGE = "ПОВТОРИТЬ ЭТАП";
    static constexpr const char* RETRY_WAVE = "ПОВТОРИТЬ ВОЛНУ";
    static constexpr const char* MENU_TEXT = "В АНГАР";

    // The guard reads `clock`'s milliseconds; it must outlive the screen.
    explicit DefeatResult(const Clock& clock = Clock::system());
    ~DefeatResult() override;

    Signal<> retry_requested;
    Signal<> menu_requested;
    // Built on the first open; null before.
    NeonButton* retry_button = nullptr;
    NeonButton* menu_button = nullptr;
    NeonArena* tower = nullptr;

    // Shows the summary ("title", "mode", "stage", "wave", "elapsed", "kills",
    // "rewards", "build", "can_retry"; missing keys take their defaults),
    // with the guard from zero and busy cleared, fading in.
    void open(const Dict& info);
    void open(const DefeatSummary& summary);
    // Hides the screen and lets go of the preview's pointer.
    void close();
    // Locks or frees both buttons at once.
    void set_busy(bool value);

    bool busy() const { return _busy; }
    bool is_campaign() const;
    bool can_retry() const;
    const Dict& info() const { return _info; }
    double time() const { return _time; }

    // The texts as shown; "" before the first open.
    std::string title_text() const;
    std::string subtitle_text() const;
    std::string stats_text() const;
    // Sparks, details, cores.
    std::string amount_text(int index) const;

    // "КАМПАНИЯ · СЕКТОР 03" or "БЕСКОНЕЧНАЯ ОБОРОНА · ВОЛНА 12".
    static std::string subtitle_for(bool campaign, int64_t stage, int64_t wave);
    // "1:00 В БОЮ    ·    42 ВРАГОВ": seconds rounded half away from zero.
    static std::string stats_for(double elapsed, int64_t kills);

protected:
    void layout_children() override;
    void draw(Canvas& canvas) override;
    void process(double dt) override;

private:
    struct Column {
        Panel* panel = nullptr;
        UISymbol* symbol = nullptr;
        Label* amount = nullptr;
    };

    void _build();
    bool _locked() const;
    void _update_actions();
    void _choose(bool retry);
    double _scale() const;

    const Clock* _clock;
    Dict _info;
    uint64_t _opened_ms = 0;
    double _time = 0.0;
    bool _busy = false;
    bool _built = false;
    Label* _title = nullptr;
    Label* _subtitle = nullptr;
    Label* _stats = nullptr;
    Label* _heading = nullptr;
    std::array<Column, 3> _columns{};
};

}  // namespace zivolo
