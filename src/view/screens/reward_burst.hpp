#pragma once

// The short show of resources just banked: the panel "ДОБЫЧА ПОЛУЧЕНА" whose
// three totals count up, coins flying from the panel to the wallet counters,
// and those counters rolling from the old balance to the new. After 1.85 s it
// hides itself and sends `completed`.
//
// A full-window overlay that ignores the pointer, built once and hidden until
// played; it changes no data. It runs on the frame time of the interface tree
// (process) while visible; update() does the same for an owner that drives it.
// Points are in the overlay's own coordinates unless said otherwise.

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/profile/resource_amounts.hpp"
#include "platform/color.hpp"
#include "platform/sdl/control.hpp"
#include "platform/signal.hpp"
#include "view/screens/wallet_targets.hpp"

namespace zivolo {

class RewardBurst : public Control {
public:
    static constexpr double DURATION = 1.85;
    static constexpr int MAX_COINS = 32;
    static constexpr float COUNTER_RADIUS = 22.0f;
    static const Color SPARKS_COLOR;
    static const Color DETAILS_COLOR;
    static const Color CORES_COLOR;
    // The order of coins, delays, rows and counters.
    static constexpr std::array<std::string_view, 3> CURRENCIES = {"sparks", "details", "cores"};

    static constexpr double COUNT_UP_SECONDS = 0.88;
    static constexpr double ROLL_START = 0.46;
    static constexpr double ROLL_END = 1.4;
    static constexpr double COIN_FLIGHT_SECONDS = 0.76;
    static constexpr uint32_t SEED = 74819;

    struct Coin {
        Vec2 origin;
        Vec2 target;         // its currency's wallet counter
        Vec2 bend;           // control point of the flight curve
        double delay = 0.0;  // seconds from the start of the burst
        std::string currency;
    };

    RewardBurst();

    // Keeps a copy; global screen points of the wallet counters.
    void set_wallet_targets(const WalletTargets& targets) { _targets = targets; }
    const WalletTargets& wallet_targets() const { return _targets; }
    // Starts a burst, replacing any running one (which then never completes).
    // Negative amounts count as 0.
    void play_reward(int64_t details, int64_t cores, const ResourceAmounts& wallet_before,
                     const ResourceAmounts& wallet_after, int64_t sparks = 0);
    // Stops at once and hides, without `completed`.
    void cancel();
    // Ages the burst by the frame time; at 1.85 s it hides and completes.
    void update(double delta);

    // Sent once when a burst has run its full time, after hiding.
    Signal<> completed;

    bool playing = false;
    int64_t displayed_sparks = 0;
    int64_t displayed_details = 0;
    int64_t displayed_cores = 0;

    double elapsed() const { return _elapsed; }
    const ResourceAmounts& totals() const { return _totals; }
    const std::vector<Coin>& coins() const { return _coins; }
    // Centre of the panel.
    Vec2 origin() const;
    // Where the currency's coins and counter go (index 0..2 in CURRENCIES).
    Vec2 target_point(int currency) const;
    // The amount a wallet counter shows now.
    int64_t wallet_amount(int currency) const;
    // The panel's row: "+1.2к  ИСКР", "+5  ДЕТАЛЕЙ", "+0  ЯДЕР".
    std::string row_text(int currency) const;
    // What a wallet counter reads now.
    std::string counter_text(int currency) const;
    // Overall opacity: in over 0.1 s, out over the last 0.3 s.
    double fade() const;
    // Where a coin is and how opaque; opacity 0 while it is not in flight.
    Vec2 coin_point(const Coin& coin) const;
    double coin_opacity(const Coin& coin) const;

    static double smoothstep(double edge0, double edge1, double x);

protected:
    void draw(Canvas& canvas) override;
    void process(double dt) override { update(dt); }

private:
    double _uniform(double lo, double hi);
    double _coin_progress(const Coin& coin) const;
    void _draw_panel(Canvas& canvas, Vec2f o, float f);
    void _draw_rays(Canvas& canvas, Vec2f o);
    void _draw_texts(Canvas& canvas, Vec2f o, float panel_width);
    void _draw_counters(Canvas& canvas);
    void _draw_coins(Canvas& canvas);

    ResourceAmounts _totals;
    ResourceAmounts _before;
    ResourceAmounts _after;
    WalletTargets _targets;
    std::vector<Coin> _coins;
    double _elapsed = 0.0;
    std::mt19937 _random{SEED};
};

}  // namespace zivolo
