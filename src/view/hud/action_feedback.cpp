/*
 * Keeps two lists, flights and sparks, that share one clock: update_visuals adds the frame time to
 * their ages, and drawing works out position, size and opacity from age alone. Screen points
 * become layer coordinates on the way in, so paths and the landed signal work in layer
 * coordinates. A flight that reaches its full age moves out of the list, leaves a burst at its end
 * point and is then announced through landed. The burst counter carries over between bursts and
 * turns each new fan of sparks.
 */
#include "view/hud/action_feedback.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/sdl/canvas.hpp"
#include "view/battlefield/combat_symbols.hpp"

namespace zivolo {

const Color ActionFeedback::NO_TINT{1.0f, 1.0f, 1.0f, 1.0f};
const Color ActionFeedback::DEFAULT_TINT = Color::from_hex(0x83e9ff);

namespace {

constexpr double PI = std::numbers::pi;
const Color DISC = Color::from_hex(0x06101f);

// Ghost discs trailing a flight: how far behind, radius, opacity.
struct Ghost {
    // Measured in flight progress, not seconds: 0.1 is a tenth of the flight, about 0.055 s. The
    // easing makes the ghosts spread out in mid-flight and close up near both ends.
    double behind;
    float radius;
    float opacity;
};
constexpr std::array<Ghost, 4> GHOSTS = {{
    {0.025, 12.0f, 0.08f},
    {0.05, 10.0f, 0.065f},
    {0.075, 8.0f, 0.05f},
    {0.1, 6.0f, 0.035f},
}};

constexpr float DISC_RADIUS = 23.0f;
// Glyph units to pixels inside the disc at scale 1.
constexpr float GLYPH_SCALE = 0.95f;

float f(double v) {
    return static_cast<float>(v);
}

bool finite(Vec2 p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double smooth01(double p) {
    return p * p * (3.0 - 2.0 * p);
}

}  // namespace

ActionFeedback::ActionFeedback() {
    set_mouse_filter(MouseFilter::ignore);
    set_fill_parent(true);
}

// ---- Commands -------------------------------------------------------------------------

Color ActionFeedback::flight_tint(int kind, Color tint) {
    // Alpha is not compared, so a translucent white also counts as white and takes the kind's
    // colour.
    const bool white = tint.r == 1.0f && tint.g == 1.0f && tint.b == 1.0f;
    if (!white) return tint;
    // The negative kinds have no weapon colour and must not reach this lookup; they fall through
    // to DEFAULT_TINT.
    if (kind >= 0 && kind < CombatSymbols::WEAPON_COUNT) return CombatSymbols::color(kind);
    return DEFAULT_TINT;
}

void ActionFeedback::fly_icon(int kind, Vec2 from, Vec2 to, Color tint) {
    if (!finite(from) || !finite(to)) return;
    // New flights go to the back and all of them age by the same step, so the front one is the
    // oldest. Erasing it here skips its landed signal as well as its burst.
    if (static_cast<int>(flights.size()) >= MAX_FLIGHTS) flights.erase(flights.begin());
    flights.push_back({kind, to_local(from), to_local(to), flight_tint(kind, tint), 0.0});
}

void ActionFeedback::burst_at(Vec2 point, Color tint) {
    if (!finite(point)) {
        // The counter moves on even though no spark appears, so serial() counts the request and
        // the next burst is turned one step further.
        ++_serial;
        return;
    }
    _burst_local(to_local(point), tint);
}

void ActionFeedback::_burst_local(Vec2 point, Color tint) {
    // The clamp keeps a full list from giving a negative count. With 37 sparks alive the room is
    // 3, so the burst gets 3 sparks instead of 8.
    const int room = MAX_SPARKS - static_cast<int>(sparks.size());
    const int count = std::clamp(room, 0, BURST_SPARKS);
    for (int i = 0; i < count; ++i) {
        // The spacing divides by BURST_SPARKS and not by count, so a shortened burst fills the
        // first directions of the fan, 45 degrees apart, and leaves the rest empty.
        const double angle = i * 2.0 * PI / BURST_SPARKS + _serial * BURST_TURN;
        sparks.push_back({point, {std::cos(angle), std::sin(angle)}, tint, 0.0});
    }
    // Turned on every burst, so successive bursts at one place interleave.
    ++_serial;
}

void ActionFeedback::retarget(int kind, Vec2 target) {
    if (!finite(target)) return;
    const Vec2 end = to_local(target);
    for (Flight& flight : flights) {
        // Start and age stay as they are, so the icon lands on time but shifts at once to the new
        // arc. Halfway through the flight that shift along the straight line is half the distance
        // the end point moved.
        if (flight.kind == kind) flight.end = end;
    }
}

void ActionFeedback::update_visuals(double delta) {
    // A negative or non-finite frame time counts as zero, so ages never run backwards or turn into
    // NaN, which would fail the expiry tests below and keep entries alive for good.
    const double step = std::isfinite(delta) ? std::max(0.0, delta) : 0.0;
    // Sparks age before the landings below add new ones, so a burst made in this call starts at
    // age 0 and is first drawn at full strength.
    for (Accent& spark : sparks) spark.age += step;
    std::erase_if(sparks, [](const Accent& s) { return s.age >= SPARK_SECONDS; });

    for (Flight& flight : flights) flight.age += step;
    // Landed flights leave before their bursts and signals run, so a handler
    // sees the list without them.
    std::vector<Flight> arrived;
    for (auto it = flights.begin(); it != flights.end();) {
        if (it->age >= FLIGHT_SECONDS) {
            arrived.push_back(*it);
            it = flights.erase(it);
        } else {
            ++it;
        }
    }
    // The loop walks a local copy, so a handler of landed may start, retarget or clear flights
    // without disturbing it. Retargeting from a handler no longer reaches flights that landed in
    // the same call.
    for (const Flight& flight : arrived) {
        _burst_local(flight.end, flight.tint);
        landed.emit(flight.kind, flight.end);
    }
}

void ActionFeedback::clear_effects() {
    flights.clear();
    sparks.clear();
}

// ---- Paths ----------------------------------------------------------------------------

double ActionFeedback::progress(const Flight& flight) {
    return std::clamp(flight.age / FLIGHT_SECONDS, 0.0, 1.0);
}

Vec2 ActionFeedback::flight_point(const Flight& flight, double p) {
    p = std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0.0;
    const double s = smooth01(p);
    const double dx = flight.end.x - flight.start.x;
    const double dy = flight.end.y - flight.start.y;
    // The lift follows plain p while the straight line follows eased s; both are symmetric about
    // 0.5, so the peak sits over the midpoint. A 200 px flight rises 32 px, and from 400 px on the
    // 64 px cap holds.
    const double lift = std::sin(p * PI) * std::min(MAX_LIFT, LIFT_SHARE * std::hypot(dx, dy));
    return {flight.start.x + dx * s, flight.start.y + dy * s - lift};
}

// Falls from 0.9 to 0.4 with the cube of p, so most of the shrinking comes late, while the sine
// adds up to 12 percent in the middle. At p = 0.5 that is 0.8375 * 1.12 = 0.938, slightly larger
// than at the start.
double ActionFeedback::flight_scale(double p) {
    return (0.9 + (0.4 - 0.9) * p * p * p) * (1.0 + 0.12 * std::sin(p * PI));
}

Vec2 ActionFeedback::spark_point(const Accent& spark) {
    const double q = std::clamp(spark.age / SPARK_SECONDS, 0.0, 1.0);
    // The head starts 9 px from the centre and slows down towards 41 px; at half its life it is
    // already at 9 + 32 * 0.75 = 33 px.
    const double d = 9.0 + 32.0 * (1.0 - (1.0 - q) * (1.0 - q));
    return {spark.point.x + spark.direction.x * d, spark.point.y + spark.direction.y * d};
}

// ---- Drawing --------------------------------------------------------------------------

void ActionFeedback::draw(Canvas& canvas) {
    for (const Flight& flight : flights) _draw_flight(canvas, flight);
    for (const Accent& spark : sparks) _draw_spark(canvas, spark);
}

void ActionFeedback::_draw_flight(Canvas& canvas, const Flight& flight) const {
    const double p = progress(flight);
    const Color tint = ink(flight.tint);
    for (const Ghost& g : GHOSTS) {
        const double gp = p - g.behind;
        // A ghost waits until the flight has passed its offset; otherwise all four would pile up
        // on the start point. At p = 0.06 the first two are drawn.
        if (gp <= 0.0) continue;
        const Vec2 at = flight_point(flight, gp);
        canvas.fill_disc({f(at.x), f(at.y)}, g.radius, tint.with_alpha(g.opacity));
    }

    const Vec2 at = flight_point(flight, p);
    const float scale = f(flight_scale(p));
    const Vec2f c{f(at.x), f(at.y)};
    const float r = DISC_RADIUS * scale;
    canvas.fill_disc({c.x, c.y + 1.5f * scale}, r + 1.0f, ink(DISC).with_alpha(0.5f));
    canvas.fill_disc(c, r, ink(DISC).with_alpha(0.92f));
    canvas.fill_disc(c, r * 0.8f, tint.with_alpha(0.09f));
    canvas.stroke_circle(c, r, 1.8f, tint);

    // The disc above is drawn in layer pixels; from here to restore the origin is the disc's
    // centre, so the symbols can be drawn around (0, 0) with the tilt and scale applied.
    canvas.save();
    canvas.translate(c.x, c.y);
    // Tilts by up to 0.1 rad in mid-flight and stands upright at both ends.
    canvas.rotate(f(-0.1 * std::sin(p * PI)));
    canvas.scale(scale * GLYPH_SCALE);
    if (flight.kind == -3) {
        canvas.stroke_circle({0, 0}, 6.0f, 2.0f, tint);
        canvas.stroke_circle({0, 0}, 11.0f, 2.0f, tint.with_alpha(0.8f));
        canvas.stroke_circle({0, 0}, 16.0f, 2.0f, tint.with_alpha(0.6f));
    } else if (flight.kind == -2) {
        // A combo has no glyph of its own: a lit plate in its colour.
        CombatSymbols::facet(canvas, CombatSymbols::DIAMOND, tint);
    } else {
        CombatSymbols::draw_symbol(canvas, flight.kind, tint, f(p));
    }
    canvas.restore();
}

void ActionFeedback::_draw_spark(Canvas& canvas, const Accent& spark) const {
    const double q = std::clamp(spark.age / SPARK_SECONDS, 0.0, 1.0);
    const float fade = f(1.0 - q);
    const Vec2 head = spark_point(spark);
    // The tail points back to the burst centre and shrinks from 6 px to nothing, together with the
    // head's radius and the opacity.
    const double len = 6.0 * (1.0 - q);
    const Vec2f h{f(head.x), f(head.y)};
    const Vec2f tail{f(head.x - spark.direction.x * len), f(head.y - spark.direction.y * len)};
    const Color tint = ink(spark.tint);
    canvas.stroke_line(tail, h, 2.0f, tint.with_alpha(spark.tint.a * fade));
    canvas.fill_disc(h, f(1.4 * (1.0 - q)), tint.lightened(0.4f).with_alpha(spark.tint.a * fade));
}

}  // namespace zivolo
