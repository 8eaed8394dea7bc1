// The reward burst: coins, count-up and rolling counters on their timeline,
// the one `completed` at 1.85 s, the fallback spots, compact amounts, the
// pointer passing through, and a picture of the burst in flight.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/sdl/control_tree.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/screens/reward_burst.hpp"
#include "view/screens/wallet_number.hpp"

namespace zivolo {
namespace {

// Half of W is the 270 that the origin check expects, while the height there is written as 0.46 *
// H, so a change of width needs that number changed too.
constexpr double W = 540.0;
constexpr double H = 960.0;

struct BurstFixture : ::testing::Test {
    void SetUp() override {
        tree.set_size({W, H});
        burst = tree.root().make_child<RewardBurst>();
        // The slot reads the visibility while the signal is being delivered. A check after
        // update() returns could not tell whether the burst hid before or after it reported
        // completion.
        burst->completed.connect([this] {
            ++completions;
            hidden_when_completed = !burst->is_visible();
        });
        tree.layout();
    }
    // The helper takes details, cores, sparks, but play_reward wants sparks last, after the two
    // wallet records. All three are int64_t, so a swapped pair would compile without a word.
    void play(int64_t details, int64_t cores, int64_t sparks, ResourceAmounts before = {},
              ResourceAmounts after = {}) {
        burst->play_reward(details, cores, before, after, sparks);
    }

    ControlTree tree;
    RewardBurst* burst = nullptr;
    int completions = 0;
    bool hidden_when_completed = false;
};

// Counts by name and not by position, so the tests do not depend on how the three currencies are
// laid out in the list.
int coins_of(const RewardBurst& b, std::string_view currency) {
    int n = 0;
    for (const auto& c : b.coins()) n += c.currency == currency ? 1 : 0;
    return n;
}

TEST_F(BurstFixture, CoinCountsFollowTheAmounts) {
    struct Case {
        const char* name;
        int64_t details, cores, sparks;
        int sparks_coins, details_coins, cores_coins;
    };
    // Each currency gets one coin per unit up to its own cap, 12 for sparks and details and 8 for
    // cores. In the second row 100 of each gives 12 + 12 + 8 = 32 coins, the fullest list these
    // rows produce.
    const Case cases[] = {
        {"a few details, no cores", 5, 0, 40, 12, 5, 0},
        {"plenty of everything", 100, 100, 100, 12, 12, 8},
        {"nothing", 0, 0, 0, 0, 0, 0},
        {"negative amounts count as 0", -3, 2, -7, 0, 0, 2},
        {"cores capped at 8", 3, 20, 1, 1, 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one burst without cancelling in between, so a play that added to the old
        // coins instead of replacing them would fail at "nothing", which follows the fullest row.
        play(c.details, c.cores, c.sparks);
        EXPECT_EQ(coins_of(*burst, "sparks"), c.sparks_coins);
        EXPECT_EQ(coins_of(*burst, "details"), c.details_coins);
        EXPECT_EQ(coins_of(*burst, "cores"), c.cores_coins);
        EXPECT_LE(static_cast<int>(burst->coins().size()), RewardBurst::MAX_COINS);
        // The coin counts alone would not show a negative total, since -7 sparks and 0 sparks both
        // give no coins. The totals must be clamped as well.
        EXPECT_GE(burst->totals().sparks, 0);
        EXPECT_GE(burst->totals().details, 0);
    }
}

TEST_F(BurstFixture, CoinsLeaveInOrderFromAroundThePanel) {
    play(100, 100, 100);
    const Vec2 o = burst->origin();
    EXPECT_DOUBLE_EQ(o.x, 270.0);
    EXPECT_DOUBLE_EQ(o.y, 0.46 * H);
    // A running index for each currency: the delay depends on a coin's rank among its own kind,
    // not on its place in the whole list.
    int index[3] = {0, 0, 0};
    double last_delay = 0.0;
    for (const auto& coin : burst->coins()) {
        const int c = coin.currency == "sparks" ? 0 : coin.currency == "details" ? 1 : 2;
        const int i = index[c]++;
        SCOPED_TRACE(coin.currency + " coin " + std::to_string(i));
        // Coins of one kind leave 0.023 s apart, and each kind starts 0.08 s after the one before.
        // Details coin 11 leaves at 0.28 + 0.253 + 0.08 = 0.613, later than the last cores coin,
        // number 7, at 0.28 + 0.161 + 0.16 = 0.601.
        EXPECT_NEAR(coin.delay, 0.28 + 0.023 * i + 0.08 * c, 1e-9);
        last_delay = std::max(last_delay, coin.delay);
        // Starting points are scattered, so only their box is checked: 42 to either side of the
        // origin, 12 above it and 22 below, with y growing downwards.
        EXPECT_GE(coin.origin.x, o.x - 42.0);
        EXPECT_LE(coin.origin.x, o.x + 42.0);
        EXPECT_GE(coin.origin.y, o.y - 12.0);
        EXPECT_LE(coin.origin.y, o.y + 22.0);
        // The bend is the middle control point of the flight curve. It sits 48 % of the way along
        // the straight line and 55 higher, so the path arches upwards, and it may be shifted
        // sideways by up to 105.
        const double mid_y = coin.origin.y + 0.48 * (coin.target.y - coin.origin.y);
        EXPECT_NEAR(coin.bend.y, mid_y - 55.0, 1e-9);
        const double mid_x = coin.origin.x + 0.48 * (coin.target.x - coin.origin.x);
        EXPECT_LE(std::abs(coin.bend.x - mid_x), 105.0);
    }
    // The last to leave is details coin 11.
    EXPECT_NEAR(last_delay, 0.613, 1e-9);
    // Every coin has landed by 1.373 s: none in flight after that.
    burst->update(1.374);
    // At 1.374 s the burst is still short of its 1.85 s end, where the list is emptied, so this
    // loop really has coins to look at.
    for (const auto& coin : burst->coins()) EXPECT_EQ(burst->coin_opacity(coin), 0.0);
}

TEST_F(BurstFixture, CoinsFlyFromOriginToTarget) {
    // A lone spark has index 0 in the first currency, so it leaves at 0.28 s and, after 0.76 s of
    // flight, lands at 1.04 s. The cases below stand 0.01 s to either side of both moments.
    play(0, 0, 1);
    ASSERT_EQ(burst->coins().size(), 1u);
    // Taken by value, so the coin stays usable whatever the burst later does with its list.
    const auto coin = burst->coins()[0];
    struct Case {
        const char* name;
        double at;
        bool in_flight;
    };
    const Case cases[] = {
        {"waiting", 0.2, false},  {"leaving", 0.29, true}, {"halfway", 0.66, true},
        {"arriving", 1.03, true}, {"landed", 1.05, false},
    };
    double now = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // update() takes a time step while the table holds absolute times, hence the difference.
        // The rows must stay in ascending order, because a negative step does not move the burst
        // back.
        burst->update(c.at - now);
        now = c.at;
        EXPECT_EQ(burst->coin_opacity(coin) > 0.0, c.in_flight);
    }
    // Halfway in time is halfway along the curve (t = 0.5).
    play(0, 0, 1);
    // The second play builds new coins, so the one copied above no longer describes the flight and
    // a new copy is needed.
    const auto fresh = burst->coins()[0];
    // 0.28 s of waiting plus 0.38 s, half of the 0.76 s flight.
    burst->update(0.28 + 0.38);
    const Vec2 p = burst->coin_point(fresh);
    // A quadratic Bezier curve weighs its points by (1-t)^2, 2t(1-t) and t^2, which at t = 0.5
    // gives 0.25, 0.5 and 0.25.
    EXPECT_NEAR(p.x, 0.25 * fresh.origin.x + 0.5 * fresh.bend.x + 0.25 * fresh.target.x, 1e-6);
    EXPECT_NEAR(p.y, 0.25 * fresh.origin.y + 0.5 * fresh.bend.y + 0.25 * fresh.target.y, 1e-6);
    EXPECT_NEAR(burst->coin_opacity(fresh), 1.0, 1e-9);
}

TEST_F(BurstFixture, TotalsCountUpWithACubicEaseOut) {
    struct Case {
        double at;
        int64_t sparks, details, cores;
    };
    // Totals sparks 40, details 1000, cores 7.
    const Case cases[] = {
        {0.0, 0, 0, 0},      {0.2, 22, 539, 4},  {0.44, 35, 875, 6},
        {0.88, 40, 1000, 7}, {1.2, 40, 1000, 7},
    };
    // The shown value is total * (1 - (1 - t/0.88)^3), rounded to the nearest whole. At 0.2 s the
    // factor is about 0.5386, so 40 gives 21.5, shown as 22, and 1000 gives 539. At 0.44 s it is
    // 0.875, so 7 cores give 6.125, shown as 6.
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.at));
        // Playing anew sets the elapsed time to 0, which lets the absolute time of the row be
        // passed as a single step.
        play(1000, 7, 40);
        burst->update(c.at);
        EXPECT_EQ(burst->displayed_sparks, c.sparks);
        EXPECT_EQ(burst->displayed_details, c.details);
        EXPECT_EQ(burst->displayed_cores, c.cores);
    }
}

TEST_F(BurstFixture, ZeroCoresReadZeroThroughout) {
    play(5, 0, 40);
    // The last time stays below 1.85 s, so the rows are read while the burst is still playing.
    for (double t : {0.0, 0.3, 0.9, 1.8}) {
        burst->update(t - burst->elapsed());
        EXPECT_EQ(burst->row_text(2), "+0  ЯДЕР") << "at " << t;
    }
    // Rows, counters and targets are numbered sparks 0, details 1, cores 2, which is not the order
    // in which play() takes the amounts.
    EXPECT_EQ(burst->row_text(0), "+40  ИСКР");
    EXPECT_EQ(burst->row_text(1), "+5  ДЕТАЛЕЙ");
}

TEST_F(BurstFixture, WalletCountersRollFromBeforeToAfter) {
    struct Case {
        const char* name;
        int64_t before, after;
        double at;
        int64_t amount;
        const char* text;
    };
    // The roll runs from 0.46 s to 1.4 s along 3t^2 - 2t^3. At 0.695 s a quarter of the 0.94 s has
    // passed, the curve gives 0.15625, and 1000 shows as 156. Halfway it gives exactly 0.5, so
    // 9990 has gained 20 of its 40.
    const Case cases[] = {
        {"before the roll", 9990, 10030, 0.3, 9990, "9990"},
        {"roll starts", 9990, 10030, 0.46, 9990, "9990"},
        {"halfway", 9990, 10030, 0.93, 10010, "10.0к"},
        {"roll ends", 9990, 10030, 1.4, 10030, "10.0к"},
        {"into the whole thousands", 99990, 100400, 1.5, 100400, "100к"},
        {"a quarter in", 0, 1000, 0.695, 156, "156"},
        {"nothing changes", 500, 500, 1.0, 500, "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceAmounts before;
        ResourceAmounts after;
        before.sparks = c.before;
        after.sparks = c.after;
        play(0, 0, c.after - c.before, before, after);
        burst->update(c.at);
        EXPECT_EQ(burst->wallet_amount(0), c.amount);
        EXPECT_EQ(burst->counter_text(0), c.text);
        // Details are 0 in both records, so their counter must stay at 0 while the sparks roll.
        EXPECT_EQ(burst->wallet_amount(1), 0);
    }
}

TEST_F(BurstFixture, CompletesOnceAtItsFullTimeAfterHiding) {
    play(3, 1, 10);
    EXPECT_TRUE(burst->is_visible());
    // Frames of 1/60 s up to just short of the end.
    for (int i = 0; i < 110; ++i) burst->update(1.0 / 60.0);
    EXPECT_TRUE(burst->playing);
    EXPECT_EQ(completions, 0);
    // The 110 frames add up to about 1.833 s. This step goes on to 1.849 s and the next to 1.8501
    // s, which brackets the end at 1.85 s within about a millisecond.
    burst->update(1.849 - burst->elapsed());
    EXPECT_TRUE(burst->playing);
    EXPECT_EQ(completions, 0);
    burst->update(0.0011);
    EXPECT_FALSE(burst->playing);
    EXPECT_FALSE(burst->is_visible());
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(hidden_when_completed);
    EXPECT_TRUE(burst->coins().empty());
    // Finishing clears the coins but leaves the final count in place.
    EXPECT_EQ(burst->displayed_details, 3);
    burst->update(1.0);
    EXPECT_EQ(completions, 1);
}

TEST_F(BurstFixture, RunsOnTheTreesFrameTime) {
    play(1, 1, 1);
    // Time reaches the burst through the tree here instead of a direct update(). The 120 frames
    // make 2 s, so some of them run after the end and must not complete it again.
    for (int i = 0; i < 120; ++i) tree.process(1.0 / 60.0);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(burst->is_visible());
}

TEST_F(BurstFixture, BadFrameTimesDoNotAgeTheBurst) {
    play(1, 1, 1);
    burst->update(-1.0);
    // A NaN added to the elapsed time would stay there, and since every ordered comparison with
    // NaN is false, the end would never be reached.
    burst->update(std::nan(""));
    EXPECT_EQ(burst->elapsed(), 0.0);
    EXPECT_TRUE(burst->playing);
}

TEST_F(BurstFixture, CancelAndRestartNeverComplete) {
    play(10, 10, 10);
    burst->update(1.0);
    burst->cancel();
    EXPECT_FALSE(burst->playing);
    EXPECT_FALSE(burst->is_visible());
    EXPECT_TRUE(burst->coins().empty());
    // Longer than a whole burst, so a cancelled one that kept ageing would complete here.
    burst->update(2.0);
    EXPECT_EQ(completions, 0);

    // A new burst mid-way restarts from 0 with the new amounts; only it completes.
    play(10, 10, 10);
    burst->update(1.2);
    play(2, 0, 0);
    EXPECT_EQ(burst->elapsed(), 0.0);
    EXPECT_EQ(burst->displayed_details, 0);
    EXPECT_EQ(burst->coins().size(), 2u);
    // 1.2 s of the first burst and this 1.0 s would pass 1.85 s together. Nothing may complete
    // yet, because the restart set the time back to 0; the 0.9 s that follow bring the new burst
    // to 1.9 s.
    burst->update(1.0);
    EXPECT_EQ(completions, 0);
    burst->update(0.9);
    EXPECT_EQ(completions, 1);
}

TEST(RewardBurstTargets, ScreenPointsAndFallbacks) {
    ControlTree tree;
    tree.set_size({W, H});
    // The burst's layer sits away from the window's corner: targets are
    // screen points, coins fly in the overlay's own.
    Control* layer = tree.root().make_child<Control>();
    layer->set_rect({40, 30, 480, 800});
    auto* burst = layer->make_child<RewardBurst>();
    // Details are absent and cores hold text instead of a point, the two ways a record can lack a
    // usable target.
    Dict record{{"sparks", Vec2{100, 65}}, {"cores", "not a point"}};
    burst->set_wallet_targets(WalletTargets::from_dict(record));
    burst->play_reward(1, 1, {}, {}, 1);
    struct Case {
        const char* currency;
        Vec2 target;
    };
    // The screen point (100, 65) less the layer's corner (40, 30) is (60, 35). The fallback points
    // are worked out from the layer's own size, so no corner is subtracted from them.
    const Case cases[] = {
        {"sparks", {60, 35}},
        {"details", {240, 136}},  // missing: 480 * 1.5 / 3
        {"cores", {400, 136}},    // not a point: 480 * 2.5 / 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        // Without this flag a currency that had no coin would pass the loop unchecked. One unit of
        // each is played above so that every row finds a coin.
        bool seen = false;
        for (const auto& coin : burst->coins()) {
            if (coin.currency != c.currency) continue;
            seen = true;
            EXPECT_DOUBLE_EQ(coin.target.x, c.target.x);
            EXPECT_DOUBLE_EQ(coin.target.y, c.target.y);
        }
        EXPECT_TRUE(seen);
    }
    // A point that is no number falls back as well.
    WalletTargets broken;
    broken.sparks = Vec2{std::nan(""), 10};
    burst->set_wallet_targets(broken);
    // The y of 10 was a valid number, yet it is dropped with the x: the point falls back as a
    // whole, here to 480 * 0.5 / 3 = 80.
    EXPECT_DOUBLE_EQ(burst->target_point(0).x, 80.0);
    EXPECT_DOUBLE_EQ(burst->target_point(0).y, 136.0);
}

TEST(RewardBurstTargets, RecordRoundTrip) {
    WalletTargets t;
    // Only one target is set, so the round trip must also keep the other two unset.
    t.details = Vec2{1, 2};
    EXPECT_EQ(WalletTargets::from_dict(t.to_dict()), t);
    EXPECT_TRUE(WalletTargets::from_dict(Dict{}).empty());
}

TEST(WalletNumberTest, CompactAmounts) {
    struct Case {
        int64_t value;
        const char* text;
    };
    // Amounts below 10000, negative ones included, are written in full. One decimal is rounded, so
    // 99999 becomes 100.0к, but from 100000 the thousands are cut to whole ones: 999999 gives
    // 999к, not 1000к. Trillions are the largest unit, so they simply grow.
    const Case cases[] = {
        {0, "0"},
        {9999, "9999"},
        {10000, "10.0к"},
        {12345, "12.3к"},
        {99999, "100.0к"},
        {100000, "100к"},
        {999999, "999к"},
        {1000000, "1.0м"},
        {2500000000, "2.5млд"},
        {999999999999, "1000.0млд"},
        {1000000000000, "1.0т"},
        {1240000000000, "1.2т"},
        {1000000000000000000, "1000000.0т"},
        {-20000, "-20000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WalletNumber::format(c.value), c.text) << c.value;
    }
}

TEST_F(BurstFixture, HugeAmountsAreShownCompact) {
    ResourceAmounts before;
    ResourceAmounts after;
    before.cores = 999000000000;
    after.cores = 2000000000000;
    play(0, 1001000000000, 5000000000000, before, after);
    // By 1.6 s both the count-up and the wallet roll have ended, while the burst still has 0.25 s
    // to go.
    burst->update(1.6);
    EXPECT_EQ(burst->row_text(0), "+5.0т  ИСКР");
    EXPECT_EQ(burst->row_text(2), "+1.0т  ЯДЕР");
    EXPECT_EQ(burst->counter_text(2), "2.0т");
    EXPECT_EQ(coins_of(*burst, "cores"), 8);
}

TEST_F(BurstFixture, PointerPassesThrough) {
    int presses = 0;
    Control* beneath = tree.root().make_child<Control>();
    beneath->set_fill_parent(true);
    beneath->input_handler = [&](const InputEvent& e, Vec2) {
        if (e.kind == InputKind::Press) ++presses;
        return true;
    };
    // The control beneath was added after the burst and would otherwise lie above it, receiving
    // the press even if the burst blocked the pointer.
    burst->move_to_front();
    play(10, 10, 10);
    burst->update(0.7);
    // The new control gets its size from the layout; the hit test and the press below need it in
    // place.
    tree.layout();
    EXPECT_EQ(burst->mouse_filter(), MouseFilter::ignore);
    EXPECT_NE(tree.hit_test(burst->origin()), burst);
    InputEvent press;
    press.kind = InputKind::Press;
    press.button = MOUSE_LEFT;
    press.buttons = mouse_mask(MOUSE_LEFT);
    press.position = burst->origin();
    tree.input(press);
    EXPECT_EQ(presses, 1);
}

// Counts the pixels in a square of side 2 * radius + 1 whose red, green and blue differ from the
// tint by less than 60 in sum. The slack lets softened edges count. Callers keep the square inside
// the picture.
int lit_near(const OffscreenCanvas& screen, Vec2 at, int radius, Color tint) {
    int n = 0;
    for (int y = -radius; y <= radius; ++y) {
        for (int x = -radius; x <= radius; ++x) {
            const Rgba p = screen.pixel(static_cast<int>(at.x) + x, static_cast<int>(at.y) + y);
            const int d =
                std::abs(p.r - tint.r8()) + std::abs(p.g - tint.g8()) + std::abs(p.b - tint.b8());
            n += d < 60 ? 1 : 0;
        }
    }
    return n;
}

TEST(RewardBurstScreenshot, MidFlight) {
    OffscreenCanvas screen(360, 640);
    ASSERT_TRUE(screen.ok());
    ControlTree tree;
    tree.set_canvas(&screen.canvas());
    tree.set_size({360, 640});
    Control* back = tree.root().make_child<Control>();
    back->set_fill_parent(true);
    back->set_mouse_filter(MouseFilter::ignore);
    back->draw_handler = [](Canvas& canvas, const Control& c) {
        SharedUI::background(canvas, c.size(), 3.0);
    };
    auto* burst = tree.root().make_child<RewardBurst>();
    WalletTargets targets;
    targets.sparks = Vec2{72, 60};
    targets.details = Vec2{180, 60};
    targets.cores = Vec2{288, 60};
    burst->set_wallet_targets(targets);
    // The wallet records differ by exactly the reward: 1250 details, 3 cores and 62000 sparks, in
    // that field order.
    burst->play_reward(1250, 3, {4000, 12, 98000}, {5250, 15, 160000}, 62000);
    // The last coin leaves at 0.613 s and the first lands at 1.04 s, so all 27 coins are in the
    // air, with the count-up and the roll both under way.
    tree.process(0.62);

    Canvas& canvas = screen.canvas();
    canvas.begin_frame(1.0f);
    canvas.clear(Color::from_hex(0x050b14));
    tree.draw(canvas);
    canvas.end_frame();
    EXPECT_TRUE(screen.save_png(std::string(ZIVOLO_BINARY_DIR) + "/reward_burst_mid_flight.png"));

    // Counters sit on their rings, the panel covers the middle.
    EXPECT_GT(lit_near(screen, {72, 60}, 24, RewardBurst::SPARKS_COLOR), 20);
    EXPECT_GT(lit_near(screen, {288, 60}, 24, RewardBurst::CORES_COLOR), 20);
    EXPECT_GT(lit_near(screen, burst->origin(), 120, SharedUI::INK), 20);
}

}  // namespace
}  // namespace zivolo
