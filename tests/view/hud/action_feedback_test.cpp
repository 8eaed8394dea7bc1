// Flying icons and spark bursts: tints, the arc and its timing, landing
// bursts and signals, retargeting, the limits on flights and sparks, and the
// turn from screen to layer coordinates.

#include "view/hud/action_feedback.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/sdl/control_tree.hpp"
#include "view/battlefield/combat_symbols.hpp"

namespace zivolo {
namespace {

// Coordinates that cannot be drawn. fly_icon and retarget must ignore a point that holds one of
// them.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double PI = std::numbers::pi;

TEST(ActionFeedbackTest, FlightTints) {
    const Color red = Color::from_hex(0xff2020);
    // Kinds from 0 up index CombatSymbols::COLORS. The negative kinds have no entry there and
    // share one colour, so they must be told apart before the lookup. A given tint wins over both.
    struct Case {
        const char* name;
        int kind;
        Color tint;
        Color expected;
    };
    const Case cases[] = {
        {"cannon untinted", 0, ActionFeedback::NO_TINT, CombatSymbols::COLORS[0]},
        {"mines untinted", 11, ActionFeedback::NO_TINT, CombatSymbols::COLORS[11]},
        {"core untinted", -1, ActionFeedback::NO_TINT, Color::from_hex(0x83e9ff)},
        {"energy untinted", -3, ActionFeedback::NO_TINT, Color::from_hex(0x83e9ff)},
        {"combo untinted", -2, ActionFeedback::NO_TINT, Color::from_hex(0x83e9ff)},
        {"tinted weapon", 5, red, red},
        {"tinted core", -1, red, red},
    };
    for (const Case& c : cases) {
        ActionFeedback layer;
        layer.fly_icon(c.kind, {0, 0}, {10, 10}, c.tint);
        ASSERT_EQ(layer.flights.size(), 1u) << c.name;
        EXPECT_EQ(layer.flights[0].tint, c.expected) << c.name;
    }
}

TEST(ActionFeedbackTest, PointsThatAreNotFiniteAddNothing) {
    const Vec2 bad[] = {{NaN, 0}, {0, INF}, {-INF, 3}};
    for (const Vec2& p : bad) {
        ActionFeedback layer;
        layer.fly_icon(2, p, {10, 10});
        // Each bad point is tried as the start and as the end, with the other point valid, so
        // checking only one of them would not be enough.
        layer.fly_icon(2, {10, 10}, p);
        EXPECT_TRUE(layer.flights.empty()) << p.x << "," << p.y;
        // One second is longer than a flight's 0.55 s, so a flight that had been let in would have
        // landed and left sparks by now.
        layer.update_visuals(1.0);
        EXPECT_TRUE(layer.sparks.empty());
    }
}

TEST(ActionFeedbackTest, FlightPath) {
    struct Case {
        const char* name;
        Vec2 end;
        double p;
        Vec2 at;
    };
    // The rows fit an eased progress of p²(3 - 2p): at 0.25 that is 0.0625 × 2.5 = 0.15625, hence
    // x = 15.625 of 100. The lift is sin(πp) times 16 % of the distance, at most 64 px: 16 for
    // 100, 48 for 300, and 64 instead of 160 for 1000. It is subtracted because y grows downwards.
    const double lift45 = std::sin(PI / 4);
    const Case cases[] = {
        {"start", {100, 0}, 0.0, {0, 0}},
        {"middle of a short hop", {100, 0}, 0.5, {50, -16}},
        {"a quarter", {100, 0}, 0.25, {15.625, -16 * lift45}},
        {"end", {100, 0}, 1.0, {100, 0}},
        {"past the end", {100, 0}, 1.4, {100, 0}},
        {"middle of a long flight", {1000, 0}, 0.5, {500, -64}},
        {"straight down", {0, 300}, 0.5, {0, 150 - 48}},
    };
    for (const Case& c : cases) {
        // The age stays 0 in each row, as the progress comes from the second argument alone.
        const ActionFeedback::Flight flight{0, {0, 0}, c.end, {}, 0.0};
        const Vec2 at = ActionFeedback::flight_point(flight, c.p);
        EXPECT_NEAR(at.x, c.at.x, 1e-9) << c.name;
        EXPECT_NEAR(at.y, c.at.y, 1e-9) << c.name;
    }
    EXPECT_NEAR(ActionFeedback::flight_scale(0.0), 0.9, 1e-12);
    EXPECT_NEAR(ActionFeedback::flight_scale(1.0), 0.4, 1e-12);
    // Halfway, 0.5 × 0.5³ = 0.0625 is gone from the starting 0.9, and a swell of 12 % lies on top:
    // 0.8375 × 1.12 = 0.938. The icon is therefore larger in mid-flight than at its start.
    EXPECT_NEAR(ActionFeedback::flight_scale(0.5), (0.9 - 0.5 / 8) * 1.12, 1e-12);
}

TEST(ActionFeedbackTest, LandsAfterItsTimeInABurst) {
    ActionFeedback layer;
    std::vector<int> landed_kinds;
    std::vector<size_t> flights_seen;
    // The handler looks at the list while the layer is still updating, so the flight has to be
    // taken out before the signal is sent.
    layer.landed.connect([&](int kind, Vec2 at) {
        landed_kinds.push_back(kind);
        flights_seen.push_back(layer.flights.size());
        EXPECT_EQ(at, (Vec2{200, 80}));
    });
    layer.fly_icon(7, {20, 400}, {200, 80});
    // The steps add up to 0.54 s, just short of the 0.55 s a flight takes, and the 0.01 s after
    // them lands it.
    layer.update_visuals(0.3);
    layer.update_visuals(0.24);
    EXPECT_EQ(layer.flights.size(), 1u) << "still in the air at 0.54 s";
    EXPECT_TRUE(landed_kinds.empty());
    layer.update_visuals(0.01);
    EXPECT_TRUE(layer.flights.empty());
    EXPECT_EQ(landed_kinds, std::vector<int>{7});
    EXPECT_EQ(flights_seen, std::vector<size_t>{0}) << "gone from the list when it lands";
    ASSERT_EQ(layer.sparks.size(), 8u);
    for (const auto& s : layer.sparks) {
        EXPECT_EQ(s.point, (Vec2{200, 80}));
        EXPECT_EQ(s.tint, CombatSymbols::COLORS[7]);
    }
    // Sparks live 0.34 s.
    layer.update_visuals(0.33);
    // Only 0.33 s have passed since the burst. The next step makes it 0.35 s, past the end of the
    // sparks' life.
    EXPECT_EQ(layer.sparks.size(), 8u);
    layer.update_visuals(0.02);
    EXPECT_TRUE(layer.sparks.empty());
}

TEST(ActionFeedbackTest, RetargetBendsTheRestOfThePath) {
    ActionFeedback layer;
    layer.fly_icon(4, {0, 0}, {100, 0});
    layer.fly_icon(9, {0, 0}, {100, 0});
    layer.update_visuals(0.3);
    // The kind picks the flight to bend. The second call has a target that is not finite and must
    // leave the one set here in place.
    layer.retarget(4, {300, 200});
    layer.retarget(4, {NaN, 5});
    ASSERT_EQ(layer.flights.size(), 2u);
    EXPECT_EQ(layer.flights[0].end, (Vec2{300, 200}));
    EXPECT_EQ(layer.flights[1].end, (Vec2{100, 0})) << "another kind is left alone";
    EXPECT_DOUBLE_EQ(layer.flights[0].age, 0.3) << "the flight keeps its time";
    std::vector<Vec2> landings;
    layer.landed.connect([&](int, Vec2 at) { landings.push_back(at); });
    layer.update_visuals(0.25);
    // Landings are reported in the order the flights began, and the bent one gives its new end.
    EXPECT_EQ(landings, (std::vector<Vec2>{{300, 200}, {100, 0}}))
        << "both land 0.55 s after they began";
}

TEST(ActionFeedbackTest, NinthFlightDropsTheOldestUnburst) {
    ActionFeedback layer;
    int landed = 0;
    layer.landed.connect([&](int, Vec2) { ++landed; });
    // Nine flights meet a limit of eight, so kind 0 is removed to make room. It never arrived, so
    // it sends no signal and leaves no sparks.
    for (int kind = 0; kind < 9; ++kind) layer.fly_icon(kind, {0, 0}, {50, 50});
    ASSERT_EQ(layer.flights.size(), 8u);
    EXPECT_EQ(layer.flights.front().kind, 1);
    EXPECT_EQ(layer.flights.back().kind, 8);
    EXPECT_TRUE(layer.sparks.empty());
    EXPECT_EQ(landed, 0);
}

TEST(ActionFeedbackTest, BurstsAreLimitedAndTurned) {
    struct Case {
        int live;
        size_t added;
    };
    // At most 40 sparks live at once, and a burst adds the smaller of 8 and the room left: with 36
    // live ones that is 4.
    const Case cases[] = {{0, 8}, {32, 8}, {36, 4}, {39, 1}, {40, 0}};
    for (const Case& c : cases) {
        ActionFeedback layer;
        // Filled directly and not through burst_at, so the serial still stands at 0 when the
        // tested burst comes.
        for (int i = 0; i < c.live; ++i) layer.sparks.push_back({{}, {1, 0}, {}, 0.0});
        layer.burst_at({10, 10});
        EXPECT_EQ(layer.sparks.size() - static_cast<size_t>(c.live), c.added) << c.live;
        EXPECT_EQ(layer.serial(), 1) << "turned even when nothing was added: " << c.live;
    }

    ActionFeedback layer;
    layer.burst_at({0, 0});
    layer.burst_at({0, 0}, Color::from_hex(0xd7a4ff));
    ASSERT_EQ(layer.sparks.size(), 16u);
    for (int burst = 0; burst < 2; ++burst) {
        for (int i = 0; i < 8; ++i) {
            // The sparks are 45 degrees apart, and each later burst is turned by a further 0.3
            // rad. Spark 2 of the second burst points at π/2 + 0.3, about 1.87.
            const double angle = i * PI / 4 + burst * 0.3;
            const Vec2 d = layer.sparks[static_cast<size_t>(burst * 8 + i)].direction;
            EXPECT_NEAR(d.x, std::cos(angle), 1e-12) << burst << ":" << i;
            EXPECT_NEAR(d.y, std::sin(angle), 1e-12) << burst << ":" << i;
        }
    }
    EXPECT_EQ(layer.sparks.back().tint, Color::from_hex(0xd7a4ff));
    EXPECT_EQ(layer.sparks.front().tint, Color::from_hex(0x83e9ff));

    // A spark flies out from 9 px to 41 px over its life.
    ActionFeedback::Accent s{{5, 5}, {0, 1}, {}, 0.0};
    // The direction is straight down, so only y changes: 5 + 9 = 14 at birth and 5 + 41 = 46 at
    // the end.
    EXPECT_EQ(ActionFeedback::spark_point(s), (Vec2{5, 14}));
    s.age = ActionFeedback::SPARK_SECONDS;
    EXPECT_EQ(ActionFeedback::spark_point(s), (Vec2{5, 46}));
}

TEST(ActionFeedbackTest, ClearDropsEverythingWithoutBursts) {
    ActionFeedback layer;
    layer.fly_icon(1, {0, 0}, {10, 0});
    layer.burst_at({3, 3});
    layer.clear_effects();
    EXPECT_TRUE(layer.flights.empty());
    EXPECT_TRUE(layer.sparks.empty());
    // Long enough for the cleared flight to have landed, had it still been held anywhere.
    layer.update_visuals(1.0);
    EXPECT_TRUE(layer.sparks.empty());
}

TEST(ActionFeedbackTest, ScreenPointsTurnIntoLayerPoints) {
    ControlTree tree;
    tree.set_size({540, 960});
    Control* holder = tree.root().make_child<Control>();
    holder->set_rect({10, 20, 500, 900});
    auto* layer = holder->make_child<ActionFeedback>();
    // The layer's place on the screen comes from the layout, so this must run before any point is
    // turned. With the holder at (10, 20), the screen point (110, 220) becomes (100, 200).
    tree.layout();
    layer->fly_icon(0, {110, 220}, {310, 520});
    layer->burst_at({60, 70});
    ASSERT_EQ(layer->flights.size(), 1u);
    EXPECT_EQ(layer->flights[0].start, (Vec2{100, 200}));
    EXPECT_EQ(layer->flights[0].end, (Vec2{300, 500}));
    EXPECT_EQ(layer->sparks[0].point, (Vec2{50, 50}));
    // A new target is a screen point as well and loses the same offset, so (20, 30) becomes (10,
    // 10).
    layer->retarget(0, {20, 30});
    EXPECT_EQ(layer->flights[0].end, (Vec2{10, 10}));
    EXPECT_EQ(layer->size(), (Vec2{500, 900})) << "the layer covers its parent";
}

}  // namespace
}  // namespace zivolo
