/*
 * Draws one fixed scene through Canvas and checks the resulting pixels at positions worked out
 * from the drawing arguments. Offscreen supplies a software renderer over a memory surface, and
 * the CanvasScene fixture creates the textures, then draws the scene between begin_frame and
 * end_frame before each of its test bodies runs. Those tests only read pixels or measure text,
 * either against an exact colour or as a share of the way from the background to a shape's colour.
 * The remaining tests build their own canvas for window output, fonts, UTF-8, pixel scale,
 * clipping, textures and a null renderer. Moving anything in the scene means moving its probes
 * too.
 */
#include "platform/sdl/canvas.hpp"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/image.hpp"
#include "platform/sdl/png_file.hpp"

namespace zivolo {
namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr int WIDTH = 480;
constexpr int HEIGHT = 400;
// The probes spell this colour out as 0x101420 and inked_pixels as 0x10, 0x14 and 0x20, so a
// change here has to be repeated there.
const Color BACKGROUND = Color::from_hex(0x101420);

// A software renderer drawing into a picture in memory.
class Offscreen {
public:
    explicit Offscreen(int w = WIDTH, int h = HEIGHT) {
        // RGBA32 puts the bytes in memory in the order r, g, b, a on either byte order, which
        // pixel() relies on when it indexes them.
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        // Without a surface the renderer stays null as well, so testing the renderer alone covers
        // both failures.
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
    }
    ~Offscreen() {
        // The canvas must go while its renderer still exists. Left to the member's own destructor,
        // it would be destroyed after this body, when the renderer is already gone.
        canvas.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    // A second call replaces the canvas, so a reference from an earlier call is then dangling.
    Canvas& make_canvas() {
        canvas = std::make_unique<Canvas>(renderer);
        return *canvas;
    }
    Rgba pixel(int x, int y) const {
        // SDL may queue drawing commands; until they are flushed the surface can still hold older
        // pixels.
        SDL_RenderFlush(renderer);
        // Rows are pitch bytes apart, which may be more than w * 4. Nothing checks the range, so x
        // and y must lie inside the surface.
        const auto* p = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Copies pixel by pixel rather than as one block, so padding at the end of a surface row does
    // not get into the image.
    Image image() const {
        SDL_RenderFlush(renderer);
        Image img(surface->w, surface->h);
        for (int y = 0; y < surface->h; ++y) {
            for (int x = 0; x < surface->w; ++x) img.set_pixel(x, y, pixel(x, y));
        }
        return img;
    }
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<Canvas> canvas;
};

// Gives 2 * tips points that alternate between the outer and the inner radius, ready to be filled
// as one closed concave outline.
std::vector<Vec2f> star(Vec2f c, float outer, float inner, int tips) {
    std::vector<Vec2f> pts;
    for (int i = 0; i < 2 * tips; ++i) {
        float r = i % 2 == 0 ? outer : inner;
        // Starts straight up, as y grows downwards, and advances PI / tips per point. With 5 tips
        // that is 36 degrees: point 0 of STAR is the tip at (200, 25) and point 1 the notch 36
        // degrees clockwise from it.
        float a = -PI / 2 + PI * static_cast<float>(i) / static_cast<float>(tips);
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return pts;
}

// Angle 0 points right and angles grow clockwise on screen, the same convention as star(), so
// tests can aim at its tips and notches.
Vec2f polar(Vec2f c, float r, float a) {
    return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// Where the scene puts things, so the checks below can find them.
const Vec2f STAR{200, 70};
const Vec2f TURNED{400, 70};
const Vec2f DISC{60, 170};

// Every primitive once, on a dark background.
void draw_reference_scene(Canvas& c, TextureId quads, TextureId gradient, TextureId glow,
                          const Mesh& tri, const Mesh& square) {
    // Has to come first: probes of empty places and coverage_at both take this colour as their
    // zero.
    c.clear(BACKGROUND);
    // Row 1: fills.
    c.fill_rect({20, 20, 60, 40}, Color::from_hex(0xff0000));
    c.fill_rect({100.5, 20, 40, 40}, Color::from_hex(0x00ff00));  // edges on half pixels
    c.fill_polygon(star(STAR, 45, 18, 5), Color::from_hex(0xffd57b));
    std::vector<Vec2f> quad = {{260, 20}, {330, 20}, {330, 110}, {260, 110}};
    std::vector<Color> corners = {Color::from_hex(0xff0000), Color::from_hex(0x00ff00),
                                  Color::from_hex(0x0000ff), Color::from_hex(0xffffff)};
    // Colours pair with corners by index: red top left, green top right, blue bottom right, white
    // bottom left.
    c.fill_polygon(quad, corners);
    c.save();
    // The calls apply to a point in reverse: scale, then rotate, then translate. The middle of the
    // right side, (20, 0), becomes (40, 0), turns to about (28.3, 28.3) and lands at (428.3,
    // 98.3).
    c.translate(TURNED.x, TURNED.y);
    c.rotate(PI / 4);
    c.scale(2.0f, 0.5f);
    c.fill_rect({-20, -20, 40, 40}, Color::from_hex(0x51ddff));
    // Without this the later rows would be drawn turned and stretched as well.
    c.restore();

    // Row 2: discs, dots, rings and arcs.
    c.fill_disc(DISC, 25, Color::from_hex(0xab7bff));
    c.fill_disc({110, 150}, 0.4f, Color::from_hex(0xffffff));  // a 0.8 px dot
    c.fill_disc({120.5f, 150.5f}, 3, Color::from_hex(0xffffff));
    c.fill_ring({180, 170}, 18, 26, 0, 2 * PI, 64, Color::from_hex(0x75dfac));
    // From -PI / 2 to PI / 2 the sweep passes through 0, so the right half is painted and the left
    // stays empty.
    c.fill_ring({250, 170}, 12, 26, -PI / 2, PI / 2, 24, Color::from_hex(0xf16bdf));
    // From PI to 2 * PI the sweep passes over the top, at y = 170 - 22 = 148.
    c.stroke_arc({320, 170}, 22, PI, 2 * PI, 20, 4, Color::from_hex(0xffffff));
    c.stroke_circle({390, 170}, 22, 1.5f, Color::from_hex(0x65e5f2));
    c.fill_ring({440, 170}, 0, 20, 0, PI / 2, 12, Color::from_hex(0xffd57b));  // a sector

    // Row 3: lines and rectangles.
    std::vector<Vec2f> zigzag = {{20, 260}, {50, 220}, {80, 260}, {110, 220}};
    c.stroke_polyline(zigzag, 3, Color::from_hex(0xffffff));
    // Half a pixel wide around y = 275.5, the line spans 275.25 to 275.75 and so lies wholly
    // within pixel row 275.
    c.stroke_line({20, 275.5f}, {120, 275.5f}, 0.5f, Color::from_hex(0xffffff));
    std::vector<Vec2f> ticks;
    // Each pair of points is a separate slanted tick, 6 px across and 10 px down; consecutive
    // pairs are not joined.
    for (int i = 0; i < 8; ++i) {
        ticks.push_back({20.0f + 12.0f * static_cast<float>(i), 285});
        ticks.push_back({26.0f + 12.0f * static_cast<float>(i), 295});
    }
    c.stroke_segments(ticks, 1.2f, Color::from_hex(0x51ddff));
    // Lightening by 0.3 goes three tenths of the way to white: green 0x2b = 43 becomes 43 + 0.3 *
    // 212 = 107 = 0x6b, the value probed in the middle.
    c.fill_rounded_rect({140, 215, 80, 50}, 16, Color::from_hex(0x122b45).lightened(0.3f));
    c.stroke_rounded_rect({140, 215, 80, 50}, 16, 2, Color::from_hex(0x51ddff));
    c.fill_chamfered_rect({240, 215, 80, 50}, 13, Color::from_hex(0x8834d6));
    c.stroke_chamfered_rect({240, 215, 80, 50}, 13, 1, Color::from_hex(0xe05eff));

    // Textures: four coloured quadrants tinted, one quadrant alone, a gradient, a glow.
    c.draw_texture(quads, {340, 215, 40, 40}, Color{1, 1, 0.5f, 1});
    c.draw_texture_region(quads, {390, 215, 30, 30}, {1, 1, 1, 1});  // the bottom-right texel
    c.draw_texture(gradient, {340, 262, 130, 20});
    c.draw_texture(glow, {430, 205, 44, 44}, Color::from_hex(0xff454c));

    // Row 4: meshes, instances and a clip.
    c.draw_mesh(tri, Color::from_hex(0x00ff00));
    std::vector<Transform2D> placed;
    std::vector<Color> tints;
    for (int i = 0; i < 5; ++i) {
        // The unit square scaled by 10 is 20 px wide with a half diagonal of 14.1 px. With centres
        // 30 px apart, turned neighbours cannot touch, and each centre can be probed for its own
        // tint.
        placed.push_back(Transform2D::translation(150.0f + 30.0f * static_cast<float>(i), 320)
                             .rotated(0.3f * static_cast<float>(i))
                             .scaled(10, 10));
        tints.push_back(Color::from_hex(i % 2 == 0 ? 0xff6e8b : 0x62c3ff));
    }
    c.draw_mesh_instances(square, placed, tints);
    c.save();
    // The clip covers x 310 to 350 and y 300 to 340. Its corners are 28.3 px from the disc's
    // centre, inside the radius of 40, so what remains is a full square with paint cut off on all
    // four sides.
    c.clip_rect({310, 300, 40, 40});
    c.fill_disc({330, 320}, 40, Color::from_hex(0xffe07b));
    c.restore();

    // Row 5: text.
    TextStyle body;
    body.size = 20;
    body.color = Color::from_hex(0xeef4ff);
    // The y of 385 is the baseline, so nearly all the ink lies above it.
    c.draw_text({20, 385}, "Привет, Ёж! ★ ✓ → ∞", body);
    TextStyle outlined = body;
    outlined.size = 16;
    // With right alignment x = 460 is where the text ends, not where it starts.
    outlined.align = TextAlign::right;
    outlined.outline = 2;
    outlined.color = Color::from_hex(0xffd57b);
    outlined.weight = FontWeight::bold;
    c.draw_text({460, 385}, "В БОЙ ›", outlined);
}

// White vertices leave the colour passed to draw_mesh unchanged, so the probe can expect pure
// green.
Mesh triangle_mesh() {
    Mesh m;
    m.positions = {{20, 310}, {100, 310}, {60, 360}};
    m.colors = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    m.indices = {0, 1, 2};
    return m;
}

// Runs from -1 to 1, so its side is 2 and a scale factor is half the drawn width. The two
// triangles share the diagonal from corner 0 to corner 2.
Mesh unit_square_mesh() {
    Mesh m;
    m.positions = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    m.colors = {{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    m.indices = {0, 1, 2, 0, 2, 3};
    m.find_outline();
    return m;
}

std::vector<uint8_t> quadrant_pixels() {
    // 2 x 2: red, green / blue, white.
    return {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
}

// White throughout, with only alpha falling off, so a tint gives the glow its colour.
std::vector<uint8_t> glow_pixels() {
    std::vector<uint8_t> px(64 * 64 * 4);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The centre 31.5 lies between the four middle pixels, which keeps the glow symmetric.
            // Distance is 0 there and 1 at the middle of each side.
            float d = std::hypot(x - 31.5f, y - 31.5f) / 31.5f;
            // At half the radius alpha is 0.75 cubed, about 0.42. In the corners 1 - d * d is
            // about -1, and the clamp turns that into 0 instead of a negative alpha.
            float a = std::pow(std::max(0.0f, 1 - d * d), 3.0f);
            uint8_t* p = &px[static_cast<size_t>(y * 64 + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = Color::to_byte(a);
        }
    }
    return px;
}

// GoogleTest builds a new fixture for each test, so every test draws the scene afresh and cannot
// disturb another's pixels or counters.
class CanvasScene : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, where pixel() would read
        // through a null surface.
        ASSERT_NE(screen.renderer, nullptr) << SDL_GetError();
        Canvas& c = screen.make_canvas();
        quads = c.create_texture(2, 2, quadrant_pixels());
        Gradient g;
        g.stops = {{0, Color::from_hex(0xff0000)}, {1, Color::from_hex(0x0000ff)}};
        gradient = c.create_gradient_texture(g, 64, 1);
        glow = c.create_texture(64, 64, glow_pixels());
        ASSERT_NE(quads, NO_TEXTURE);
        ASSERT_NE(gradient, NO_TEXTURE);
        ASSERT_NE(glow, NO_TEXTURE);
        // At a pixel scale of 1 scene coordinates are surface pixels, which lets probes use the
        // drawing's own numbers.
        c.begin_frame(1.0f);
        draw_reference_scene(c, quads, gradient, glow, tri, square);
        c.end_frame();
    }
    // Valid only once SetUp has made the canvas.
    Canvas& canvas() { return *screen.canvas; }

    Offscreen screen;
    TextureId quads = NO_TEXTURE, gradient = NO_TEXTURE, glow = NO_TEXTURE;
    Mesh tri = triangle_mesh();
    Mesh square = unit_square_mesh();
};

struct Probe {
    std::string name;
    Vec2f at;
    uint32_t rgb;  // expected colour, 0xRRGGBB
    // Largest difference allowed per channel, in steps of 0 to 255; points on blended or
    // interpolated colour get more.
    int tolerance;
};

// Positions are truncated to whole pixels. The checks are non-fatal, so one run reports every
// probe that misses, by name.
void expect_probes(const Offscreen& s, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) {
        Rgba got = s.pixel(static_cast<int>(p.at.x), static_cast<int>(p.at.y));
        // Unpacks the colour from the top byte down: 0xab7bff gives 171, 123 and 255.
        int r = static_cast<int>((p.rgb >> 16) & 0xff), g = static_cast<int>((p.rgb >> 8) & 0xff),
            b = static_cast<int>(p.rgb & 0xff);
        EXPECT_NEAR(got.r, r, p.tolerance) << p.name;
        EXPECT_NEAR(got.g, g, p.tolerance) << p.name;
        EXPECT_NEAR(got.b, b, p.tolerance) << p.name;
    }
}

// Fraction of the way from the background to `full` that the pixel has gone,
// judged on the channel where they differ most.
float coverage_at(const Offscreen& s, int x, int y, Color full) {
    Rgba p = s.pixel(x, y);
    float bg[3] = {BACKGROUND.r * 255, BACKGROUND.g * 255, BACKGROUND.b * 255};
    float fg[3] = {full.r * 255, full.g * 255, full.b * 255};
    float got[3] = {static_cast<float>(p.r), static_cast<float>(p.g), static_cast<float>(p.b)};
    int k = 0;
    // The widest channel gives the finest reading. For pure green the distances from the
    // background are 16, 235 and 32, so green is used, and a pixel with green 137 reads as (137 -
    // 20) / 235, about 0.5.
    for (int i = 1; i < 3; ++i) {
        if (std::fabs(fg[i] - bg[i]) > std::fabs(fg[k] - bg[k])) k = i;
    }
    // Not clamped, so overbright paint can read above 1. The full colour must differ from the
    // background in some channel, or this divides zero by zero.
    return (got[k] - bg[k]) / (fg[k] - bg[k]);
}

TEST_F(CanvasScene, WritesReferencePicture) {
    std::string path = std::string(ZIVOLO_BINARY_DIR) + "/canvas_reference.png";
    ASSERT_TRUE(PngFile::save(path, screen.image())) << path;
    // The scene makes 29 drawing calls besides clear, so this limit holds only if several
    // primitives share a draw call.
    EXPECT_LE(canvas().stats().draw_calls, 16);
}

TEST_F(CanvasScene, ShapesAreFilledWithTheirColour) {
    // Ring probes sit halfway between the radii: 22 for 18 and 26, 19 for 12 and 26. The cut
    // corners are probed just inside the bounding box: (142, 217) is about 19 px from the rounded
    // corner's centre (156, 231), beyond its radius of 16. The zigzag probe is the midpoint of its
    // first segment, from (20, 260) to (50, 220).
    expect_probes(screen, {
                              {"rect inside", {50, 40}, 0xff0000, 2},
                              {"rect outside", {50, 65}, 0x101420, 2},
                              {"disc centre", DISC, 0xab7bff, 2},
                              {"disc beyond radius", {DISC.x + 27, DISC.y}, 0x101420, 2},
                              {"ring band", {180 + 22, 170}, 0x75dfac, 3},
                              {"ring hole", {180, 170}, 0x101420, 2},
                              {"half ring right side", {250 + 19, 170}, 0xf16bdf, 3},
                              {"half ring left side empty", {250 - 19, 170}, 0x101420, 2},
                              {"sector inside", {450, 180}, 0xffd57b, 3},
                              {"sector outside", {430, 160}, 0x101420, 2},
                              {"arc top", {320, 148}, 0xffffff, 3},
                              {"arc missing bottom", {320, 192}, 0x101420, 2},
                              {"rounded rect middle", {180, 240}, 0x5a6b7d, 4},
                              {"rounded rect corner cut", {142, 217}, 0x101420, 3},
                              {"chamfer corner cut", {243, 218}, 0x101420, 3},
                              {"chamfered rect middle", {280, 240}, 0x8834d6, 3},
                              {"zigzag stroke on its path", {35, 240}, 0xffffff, 10},
                          });
}

TEST_F(CanvasScene, ConcaveStarHasFullPointsAndEmptyNotches) {
    const Color gold = Color::from_hex(0xffd57b);
    for (int k = 0; k < 5; ++k) {
        float tip = -PI / 2 + 2 * PI * static_cast<float>(k) / 5;
        // Tips are 72 degrees apart, so each notch lies 36 degrees past its tip.
        float notch = tip + PI / 5;
        Vec2f in_point = polar(STAR, 35, tip);
        // A convex hull around the tips would reach 45 * cos(36°) = 36.4 px in this direction,
        // while the true outline stops at 18. At radius 30 paint therefore betrays a star filled
        // as if it were convex.
        Vec2f in_notch = polar(STAR, 30, notch);
        SCOPED_TRACE("tip " + std::to_string(k));
        EXPECT_GT(
            coverage_at(screen, static_cast<int>(in_point.x), static_cast<int>(in_point.y), gold),
            0.95f);
        EXPECT_LT(
            coverage_at(screen, static_cast<int>(in_notch.x), static_cast<int>(in_notch.y), gold),
            0.05f);
    }
    EXPECT_GT(coverage_at(screen, static_cast<int>(STAR.x), static_cast<int>(STAR.y), gold), 0.95f);
}

TEST_F(CanvasScene, EdgesAreAntialiased) {
    const Color green = Color::from_hex(0x00ff00);
    const Color white = Color::from_hex(0xffffff);
    struct Edge {
        std::string name;
        int x, y;
        Color color;
        // Inclusive limits on coverage; the upper one also catches an edge painted twice or too
        // strongly.
        float low, high;
    };
    // The small disc's rim reaches x = 120.5 + 3 = 123.5, halfway into pixel 123, so that pixel
    // must be neither empty nor full.
    std::vector<Edge> edges = {
        // The rect's left edge lies on x = 100.5, through the middle of pixel 100.
        {"half-pixel rect edge", 100, 40, green, 0.35f, 0.65f},
        {"rect just inside", 101, 40, green, 0.95f, 1.05f},
        {"small disc rim", 123, 150, white, 0.2f, 0.9f},
    };
    for (const Edge& e : edges) {
        float c = coverage_at(screen, e.x, e.y, e.color);
        EXPECT_GE(c, e.low) << e.name;
        EXPECT_LE(c, e.high) << e.name;
    }
}

// Thin things keep their true amount of paint, spread faintly over a pixel or
// two, instead of vanishing or turning into solid one-pixel marks.
TEST_F(CanvasScene, SubPixelLinesAndDotsAreFaintButThere) {
    const Color white = Color::from_hex(0xffffff);
    struct Spot {
        std::string name;
        int x0, y0, x1, y1;  // pixels to add up, inclusive
        float total_low, total_high;
        float peak_high;
    };
    std::vector<Spot> spots = {
        // 0.5 px wide: half a pixel of paint per column.
        {"0.5 px line", 60, 272, 60, 279, 0.35f, 0.65f, 0.6f},
        // 0.8 px across: about half a pixel of paint in all (the software
        // renderer puts vertices on whole pixels, which spreads it a little).
        {"0.8 px dot", 107, 147, 113, 153, 0.3f, 1.0f, 0.5f},
    };
    for (const Spot& s : spots) {
        // The total measures how much paint there is and the peak how concentrated it is; both are
        // needed to tell faint from missing or solid.
        float total = 0, peak = 0;
        for (int y = s.y0; y <= s.y1; ++y) {
            for (int x = s.x0; x <= s.x1; ++x) {
                float c = coverage_at(screen, x, y, white);
                total += c;
                peak = std::max(peak, c);
            }
        }
        EXPECT_GE(total, s.total_low) << s.name;
        EXPECT_LE(total, s.total_high) << s.name;
        EXPECT_GT(peak, 0.1f) << s.name;
        // A line snapped to one solid row would have a total and a peak of 1.0, above its limits
        // of 0.65 and 0.6.
        EXPECT_LE(peak, s.peak_high) << s.name;
    }
}

TEST_F(CanvasScene, RotationWithNonUniformScale) {
    const Color cyan = Color::from_hex(0x51ddff);
    // The 40 x 40 square is stretched to 80 along the turned x axis and squashed
    // to 20 across it, then turned 45 degrees clockwise.
    struct Spot {
        std::string name;
        float along, across;  // device pixels along the turned axes
        bool inside;
    };
    // The half lengths are 40 along and 10 across, so 35 and 7 fall inside, 45 and 14 outside.
    // Swapping the order of rotation and scale would give a flat diamond and leave the first point
    // unpainted.
    std::vector<Spot> spots = {
        {"far along the long axis", 35, 0, true},
        {"beyond the long axis", 45, 0, false},
        {"near along the short axis", 0, 7, true},
        {"beyond the short axis", 0, 14, false},
    };
    for (const Spot& s : spots) {
        float c = std::cos(PI / 4), sn = std::sin(PI / 4);
        // Turns the offset by 45 degrees, as the scene does: 35 along gives (424.7, 94.7), read as
        // pixel (424, 94).
        Vec2f p{TURNED.x + s.along * c - s.across * sn, TURNED.y + s.along * sn + s.across * c};
        float got = coverage_at(screen, static_cast<int>(p.x), static_cast<int>(p.y), cyan);
        if (s.inside) {
            EXPECT_GT(got, 0.9f) << s.name;
        } else {
            EXPECT_LT(got, 0.1f) << s.name;
        }
    }
}

TEST_F(CanvasScene, VertexColoursTexturesMeshesAndClip) {
    // Tints multiply: white under (1, 1, 0.5) becomes 0xffff80, while red and green have no blue
    // to lose. The two cut-off disc probes are 25 px from its centre, well within the radius of
    // 40, so only the clip can keep them empty.
    expect_probes(screen, {
                              {"vertex colour near red corner", {262, 22}, 0xfb0804, 12},
                              {"vertex colour near blue corner", {328, 108}, 0x0404fb, 12},
                              {"tinted red quadrant", {342, 217}, 0xff0000, 3},
                              {"tinted white quadrant is the tint", {377, 252}, 0xffff80, 3},
                              {"tinted green quadrant", {377, 217}, 0x00ff00, 3},
                              {"texture region shows one texel", {405, 230}, 0xffffff, 3},
                              {"gradient left", {342, 270}, 0xf9000b, 12},
                              {"gradient right", {468, 270}, 0x0b00f9, 12},
                              {"glow centre", {452, 227}, 0xff454c, 10},
                              {"mesh tinted green", {60, 325}, 0x00ff00, 2},
                              {"mesh outside", {25, 355}, 0x101420, 2},
                              {"instance 0", {150, 320}, 0xff6e8b, 2},
                              {"instance 1", {180, 320}, 0x62c3ff, 2},
                              {"instance 4", {270, 320}, 0xff6e8b, 2},
                              {"clipped disc inside clip", {330, 320}, 0xffe07b, 2},
                              {"clipped disc cut off", {305, 320}, 0x101420, 2},
                              {"clipped disc cut below", {330, 345}, 0x101420, 2},
                          });
}

// The right and bottom limits are exclusive.
int inked_pixels(const Offscreen& s, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Rgba p = s.pixel(x, y);
            // Summing the channel differences catches ink of either text colour. Full body text
            // differs by 669, so the limit of 60 drops pixels with less than about a tenth of
            // coverage.
            if (std::abs(p.r - 0x10) + std::abs(p.g - 0x14) + std::abs(p.b - 0x20) > 60) ++n;
        }
    }
    return n;
}

TEST_F(CanvasScene, TextIsInkedAndMeasured) {
    Canvas& c = canvas();
    // Text and size must match the scene's, since the measured width decides which columns are
    // searched.
    float line = c.text_width("Привет, Ёж! ★ ✓ → ∞", 20);
    // Ink above the baseline along the line, nothing far below it.
    EXPECT_GT(inked_pixels(screen, 20, 368, 20 + static_cast<int>(line), 386), 300);
    EXPECT_EQ(inked_pixels(screen, 20, 392, 20 + static_cast<int>(line), 398), 0);
    // The Cyrillic word alone, and the dots of Ё above its cap height.
    float word = c.text_width("Привет", 20);
    EXPECT_GT(inked_pixels(screen, 20, 368, 20 + static_cast<int>(word), 386), 120);
    // The width of the text before the letter gives its left edge, and its own width the right.
    float before_yo = c.text_width("Привет, ", 20);
    float yo = c.text_width("Ё", 20);
    // Capitals reach 14 or 15 px above the baseline at this size; only the dots go higher.
    int x0 = 20 + static_cast<int>(before_yo), x1 = 20 + static_cast<int>(before_yo + yo);
    // Rows 364 to 369 lie 16 to 21 px above the baseline at 385, higher than plain capitals reach.
    EXPECT_GT(inked_pixels(screen, x0, 364, x1, 370), 4);
    // The same rows over a word without dots must be empty, which proves that the previous count
    // found the dots and not tall letters.
    EXPECT_EQ(inked_pixels(screen, 20, 364, 20 + static_cast<int>(word), 370), 0);
    // Right-aligned text ends at its origin.
    float right = c.text_width("В БОЙ ›", 16, FontWeight::bold);
    // The range runs slightly past 460 because the outline of 2 px may spill over the text's end;
    // from 465 on there must be nothing.
    EXPECT_GT(inked_pixels(screen, 460 - static_cast<int>(right), 368, 462, 388), 80);
    EXPECT_EQ(inked_pixels(screen, 465, 360, 480, 392), 0);

    struct Width {
        std::string text;
        float small, large;
    };
    for (const char* text : {"Ёж", "КОМБО ×12", "≥ 10 — −5 · ‹ ›"}) {
        float w7 = c.text_width(text, 7), w16 = c.text_width(text, 16),
              w32 = c.text_width(text, 32);
        EXPECT_GT(w7, 0) << text;
        EXPECT_LT(w7, w16) << text;
        EXPECT_LT(w16, w32) << text;
        // Bold may come out up to 1% narrower than regular, but no more.
        EXPECT_GT(c.text_width(text, 16, FontWeight::bold), w16 * 0.99f) << text;
    }
    EXPECT_EQ(c.text_width("", 16), 0);
    EXPECT_EQ(c.text_width("Ё\nж\t", 16), c.text_width("Ёж", 16));  // control codes take no room
    // Sizes outside 7..32 are held to the ends.
    EXPECT_EQ(c.text_width("Ёж", 3), c.text_width("Ёж", 7));
    EXPECT_EQ(c.text_width("Ёж", 90), c.text_width("Ёж", 32));
    FontMetrics m = c.font_metrics(20);
    EXPECT_GT(m.ascent, 14);
    EXPECT_GT(m.descent, 3);
    EXPECT_GE(m.line_height, m.ascent + m.descent - 1);
}

// Under a display the window's own renderer (usually accelerated) draws the
// scene too; it must agree with the software picture up to antialiasing.
TEST(CanvasWindow, DrawsTheReferenceSceneLikeTheSoftwareRenderer) {
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen")) {
        GTEST_SKIP() << "no display";
    }
    // From here on every way out has to undo this call. GTEST_SKIP returns at once, so the
    // clean-up below comes before it.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no display";
    SDL_Window* window =
        SDL_CreateWindow("canvas", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, WIDTH, HEIGHT,
                         SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no renderer";
    }
    // Declared outside the block so that the picture outlives the canvas and the window.
    Image window_image(WIDTH, HEIGHT);
    {
        // The block ends the canvas before SDL_DestroyRenderer takes away the renderer it uses.
        Canvas c(renderer);
        Gradient g;
        g.stops = {{0, Color::from_hex(0xff0000)}, {1, Color::from_hex(0x0000ff)}};
        TextureId quads = c.create_texture(2, 2, quadrant_pixels());
        TextureId gradient = c.create_gradient_texture(g, 64, 1);
        TextureId glow = c.create_texture(64, 64, glow_pixels());
        c.begin_frame(1.0f);
        draw_reference_scene(c, quads, gradient, glow, triangle_mesh(), unit_square_mesh());
        c.end_frame();
        // Writes rows of exactly WIDTH * 4 bytes into the image's own buffer, in the same channel
        // order that Offscreen reads.
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, window_image.rgba().data(),
                             WIDTH * 4);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    PngFile::save(std::string(ZIVOLO_BINARY_DIR) + "/canvas_reference_window.png", window_image);

    Offscreen software;
    Canvas& c = software.make_canvas();
    Gradient g;
    g.stops = {{0, Color::from_hex(0xff0000)}, {1, Color::from_hex(0x0000ff)}};
    TextureId quads = c.create_texture(2, 2, quadrant_pixels());
    TextureId gradient = c.create_gradient_texture(g, 64, 1);
    TextureId glow = c.create_texture(64, 64, glow_pixels());
    c.begin_frame(1.0f);
    draw_reference_scene(c, quads, gradient, glow, triangle_mesh(), unit_square_mesh());
    c.end_frame();
    Image soft = software.image();
    double diff = 0;
    // Steps over whole pixels and compares only red, green and blue; alpha is left out.
    for (size_t i = 0; i < soft.rgba().size(); i += 4) {
        for (size_t k = 0; k < 3; ++k) {
            diff += std::abs(static_cast<int>(soft.rgba()[i + k]) -
                             static_cast<int>(window_image.rgba()[i + k]));
        }
    }
    // The mean difference per channel must stay below 4 of 255. Edge pixels alone fit within that,
    // but about 3000 pixels that differ completely, 1.6% of the picture, would fail.
    EXPECT_LT(diff / (3.0 * WIDTH * HEIGHT), 4.0);
}

TEST(Canvas, GlyphsOfTheGameAreInTheFont) {
    // The font is opened here without a canvas, so the test starts and stops SDL_ttf itself.
    TTF_Init();
    std::unique_ptr<Font> regular = Font::open(ZIVOLO_FONT_PATH, 16, 0);
    ASSERT_NE(regular, nullptr);
    std::vector<char32_t> cps;
    TextRenderer::decode_utf8(
        "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя‹›→·★✓≥∞×—−", cps);
    for (char32_t cp : cps) EXPECT_TRUE(regular->has_glyph(cp)) << static_cast<uint32_t>(cp);
    // The font must be closed while SDL_ttf is still running.
    regular.reset();
    TTF_Quit();
}

TEST(Canvas, Utf8DecodingReplacesBrokenBytes) {
    std::vector<char32_t> cps;
    // D0 81 decodes to 0x401 and E2 98 85 to 0x2605. FF cannot start a sequence, and the last D0
    // lacks its second byte; each gives one 0xFFFD.
    TextRenderer::decode_utf8("a\xD0\x81\xE2\x98\x85\xFF\xD0", cps);
    EXPECT_EQ(cps, (std::vector<char32_t>{'a', 0x401, 0x2605, 0xFFFD, 0xFFFD}));
}

TEST(Canvas, PixelScaleDrawsAtRealResolution) {
    Offscreen s(200, 100);
    Canvas& c = s.make_canvas();
    c.begin_frame(2.0f);
    c.clear(BACKGROUND);
    c.fill_rect({10, 10, 20, 10}, Color::from_hex(0xff0000));
    float w1 = c.text_width("Ёжик", 12);
    c.end_frame();
    // At scale 2 the rect covers x 20 to 60 and y 20 to 40 in real pixels, so 58 is inside and 62
    // outside.
    expect_probes(s, {{"scaled rect inside", {58, 38}, 0xff0000, 2},
                      {"scaled rect outside", {62, 30}, 0x101420, 2}});
    c.begin_frame(1.0f);
    float w2 = c.text_width("Ёжик", 12);
    c.end_frame();
    // Widths stay in interface pixels whatever the density.
    EXPECT_NEAR(w1, w2, 0.1f * w2);
}

TEST(Canvas, StateStackAndClipNesting) {
    Offscreen s(100, 100);
    Canvas& c = s.make_canvas();
    c.begin_frame(1.0f);
    c.clear(BACKGROUND);
    c.save();
    // Half alpha puts white midway from the background: red (16 + 255) / 2 = 135.5, which rounds
    // to 0x88.
    c.set_alpha(0.5f);
    c.clip_rect({0, 0, 50, 100});
    c.save();
    c.clip_rect({25, 0, 50, 100});  // nests: only 25..50 is left
    c.fill_rect({0, 0, 100, 40}, Color::from_hex(0xffffff));
    // Brings back the outer clip, 0 to 50, while the half alpha set before the inner save stays in
    // force.
    c.restore();
    c.fill_rect({0, 50, 100, 10}, Color::from_hex(0xffffff));
    c.restore();
    c.restore();  // one too many: ignored
    c.fill_rect({0, 80, 100, 10}, Color::from_hex(0xffffff));
    c.save();
    c.clip_rect({10, 10, 0, 10});  // empty: draws nothing
    // Would turn everything red if an empty clip were taken for no clip at all.
    c.fill_rect({0, 0, 100, 100}, Color::from_hex(0xff0000));
    c.restore();
    c.end_frame();
    expect_probes(s, {
                         {"left of nested clip", {10, 20}, 0x101420, 2},
                         {"inside nested clip, half alpha", {30, 20}, 0x888a90, 3},
                         {"right of outer clip", {60, 20}, 0x101420, 2},
                         {"outer clip only", {10, 55}, 0x888a90, 3},
                         {"outer clip cuts", {70, 55}, 0x101420, 2},
                         {"after restore: no clip, full alpha", {90, 85}, 0xffffff, 2},
                         {"empty clip drew nothing", {50, 30}, 0x101420, 2},
                     });
}

TEST(Canvas, TexturesRefuseBadInput) {
    Offscreen s(16, 16);
    Canvas& c = s.make_canvas();
    std::vector<uint8_t> four(16, 255);
    EXPECT_EQ(c.create_texture(0, 4, four), NO_TEXTURE);
    EXPECT_EQ(c.create_texture(3, 3, four), NO_TEXTURE);  // 36 bytes wanted
    // 5000 * 1 * 4 is exactly 20000 bytes, so it is the width that gets refused here, not the
    // data.
    EXPECT_EQ(c.create_texture(5000, 1, std::vector<uint8_t>(20000)), NO_TEXTURE);
    TextureId id = c.create_texture(2, 2, four);
    ASSERT_NE(id, NO_TEXTURE);
    EXPECT_EQ(c.texture_size(id).x, 2);
    // A 2 x 2 texture takes 16 bytes; an update with 8 is turned down.
    EXPECT_FALSE(c.update_texture(id, std::vector<uint8_t>(8)));
    EXPECT_TRUE(c.update_texture(id, four));
    c.destroy_texture(id);
    EXPECT_EQ(c.texture_size(id).x, 0);
    EXPECT_FALSE(c.update_texture(id, four));
    c.begin_frame(1.0f);
    c.draw_texture(id, {0, 0, 16, 16});  // gone: nothing happens
    c.end_frame();
    EXPECT_EQ(c.stats().draw_calls, 0);
}

TEST(Canvas, NullRendererIsHarmless) {
    Canvas c(nullptr);
    c.begin_frame(1.0f);
    c.fill_rect({0, 0, 10, 10}, {1, 1, 1, 1});
    c.draw_text({0, 10}, "Ёж", {});
    // Four bytes are right for 1 x 1, so only the missing renderer can cause the refusal.
    EXPECT_EQ(c.create_texture(1, 1, std::vector<uint8_t>(4)), NO_TEXTURE);
    EXPECT_EQ(c.text_width("Ёж", 16), 0);
    c.end_frame();
    EXPECT_EQ(c.stats().draw_calls, 0);
}

}  // namespace
}  // namespace zivolo
