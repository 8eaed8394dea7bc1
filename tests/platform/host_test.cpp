/*
 * Runs the SDL host without a display and compares what it tells an application, and what it
 * paints, with exact expectations. The tests go through a headless driver that owns the route from
 * fake window events to the application: calls such as focus_lost() queue an event, pump()
 * delivers the queue, and step() delivers it and then runs one frame. A recording application
 * stores the calls, frame times and draws it receives, so order and counts can be checked
 * afterwards. The driver must report ok() before its host is used. Window creation, address checks
 * and system facts are tested on the host directly.
 */
#include "platform/sdl/host.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/sdl/canvas.hpp"
#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/png_file.hpp"
#include "platform/support/recording_app.hpp"

using namespace zivolo;
using zivolo::testing::RecordingApp;

namespace {

// Removes what an earlier run left but does not create the folder again. The data folder test
// depends on that absence to show that the host makes its own folder; the other callers create
// theirs. Each caller passes its own name, so one test does not wipe another's files.
std::filesystem::path scratch(const std::string& name) {
    auto dir = std::filesystem::path(ZIVOLO_BINARY_DIR) / "test-output" / "host" / name;
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace

TEST(Host, HeadlessHostRunsWithoutDisplayAtItsSize) {
    struct Case {
        const char* name;
        int width, height;
        double density, layout_scale;
        Vec2 interface_size;
        int out_w, out_h;
        double pixel_scale;
    };
    // Density multiplies the output and leaves the interface size alone, while layout scale
    // divides the interface size and leaves the output alone. The pixel scale is their product:
    // 800 wide at layout scale 2 gives 400 interface pixels, 800 output pixels and a scale of 2.
    const Case cases[] = {
        {"portrait default", 540, 960, 1.0, 1.0, {540, 960}, 540, 960, 1.0},
        {"high density", 540, 960, 2.0, 1.0, {540, 960}, 1080, 1920, 2.0},
        {"layout scale 2", 800, 600, 1.0, 2.0, {400, 300}, 800, 600, 2.0},
    };
    for (const auto& c : cases) {
        RecordingApp app;
        HostOptions options;
        options.headless_density = c.density;
        options.layout_scale = c.layout_scale;
        HeadlessDriver driver(app, c.width, c.height, options);
        ASSERT_TRUE(driver.ok()) << c.name;
        Host& host = driver.host();
        EXPECT_TRUE(host.is_headless()) << c.name;
        EXPECT_EQ(host.window(), nullptr) << c.name;
        EXPECT_NE(host.renderer(), nullptr) << c.name;
        EXPECT_NE(host.canvas(), nullptr) << c.name;
        EXPECT_EQ(host.interface_size(), c.interface_size) << c.name;
        EXPECT_EQ(host.output_width(), c.out_w) << c.name;
        EXPECT_EQ(host.output_height(), c.out_h) << c.name;
        EXPECT_DOUBLE_EQ(host.pixel_scale(), c.pixel_scale) << c.name;
    }
}

TEST(Host, LayoutScaleChangesTheInterfaceSize) {
    RecordingApp app;
    HeadlessDriver driver(app, 540, 960);
    ASSERT_TRUE(driver.ok());
    driver.step();
    driver.host().set_layout_scale(2.0);
    driver.host().set_layout_scale(0.0);   // refused
    driver.host().set_layout_scale(-1.0);  // refused
    // One entry proves three things: the starting size is not reported as a resize, 540x960
    // divided by 2 gives 270x480, and the two refused scales neither notify the application nor
    // replace the 2.0.
    EXPECT_EQ(app.resizes, (std::vector<Vec2>{{270, 480}}));
    EXPECT_DOUBLE_EQ(driver.host().pixel_scale(), 2.0);
}

TEST(Host, CanvasDrawsInInterfacePixelsAtTheRealResolution) {
    // A square of 20 interface pixels at (10, 10) on a screen of density 2.
    struct SquareApp : App {
        void draw(Canvas& canvas) override {
            canvas.fill_rect(Rect2{10, 10, 20, 20}, Color{1.0f, 0.0f, 0.0f, 1.0f});
        }
    } app;
    HostOptions options;
    options.headless_density = 2.0;
    HeadlessDriver driver(app, 100, 100, options);
    ASSERT_TRUE(driver.ok());
    driver.host().set_clear_color({0, 0, 255, 255});
    driver.step();
    struct Case {
        const char* name;
        int x, y;
        Rgba color;
    };
    // The square spans output pixels 20 to 60 on both axes, since 10 and 30 are doubled. The
    // samples stay two or more pixels away from the edges, so rounding at an edge cannot decide
    // the result. Without the density the square would end at 30 and the sample at 57 would be
    // blue.
    const Case cases[] = {
        {"inside near its corner", 22, 22, {255, 0, 0, 255}},
        {"inside near its far corner", 57, 57, {255, 0, 0, 255}},
        {"past its far edge", 62, 62, {0, 0, 255, 255}},
        {"before it", 17, 17, {0, 0, 255, 255}},
    };
    for (const auto& c : cases) EXPECT_EQ(driver.pixel(c.x, c.y), c.color) << c.name;
}

TEST(Host, RefusesAnEmptyWindow) {
    HostOptions options;
    options.width = 0;
    std::string error;
    // A zero width gives a null host and fills the error text, so a caller has to test the pointer
    // before use.
    EXPECT_EQ(Host::create(options, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// Under a display only: the window cannot be made smaller than asked.
TEST(Host, TheWindowKeepsItsMinimumSize) {
    // SDL_getenv returns null for an unset variable, so the pointer is tested before it is turned
    // into a string.
    const char* driver = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen")) {
        GTEST_SKIP() << "no display";
    }
    HostOptions options;
    options.min_width = 360;
    options.min_height = 640;
    auto host = Host::create(options);
    // Creation may also fail or fall back to a headless host, whose window() is null, so both
    // cases leave before the SDL window calls.
    if (!host || host->is_headless()) GTEST_SKIP() << "no display";
    int w = 0, h = 0;
    SDL_GetWindowMinimumSize(host->window(), &w, &h);
    EXPECT_EQ(w, 360);
    EXPECT_EQ(h, 640);
    SDL_SetWindowSize(host->window(), 200, 300);
    SDL_GetWindowSize(host->window(), &w, &h);
    EXPECT_GE(w, 360);
    EXPECT_GE(h, 640);
}

TEST(Host, FramesGetTheRealFrameTimeUnclampedAndAreDrawn) {
    RecordingApp app;
    HeadlessDriver driver(app);
    ASSERT_TRUE(driver.ok());
    driver.step(0.016);
    driver.step(0.25);
    driver.step(3.5);
    // The values come back exactly as given. A host that capped long frames would change the 3.5,
    // and one that smoothed them would change the 0.25.
    EXPECT_EQ(app.frames, (std::vector<double>{0.016, 0.25, 3.5}));
    EXPECT_EQ(app.draws, 3);
}

TEST(Host, EventsArriveBeforeTheFrameThatFollowsThem) {
    RecordingApp app;
    HeadlessDriver driver(app);
    ASSERT_TRUE(driver.ok());
    driver.focus_lost();
    driver.step();
    EXPECT_EQ(app.calls, (std::vector<std::string>{"focus_lost", "frame", "draw"}));
}

TEST(Host, DeliversLifecycleOnceForEachChange) {
    RecordingApp app;
    HeadlessDriver driver(app);
    ASSERT_TRUE(driver.ok());
    driver.focus_gained();  // already focused: nothing
    driver.focus_lost();
    driver.focus_lost();
    driver.focus_gained();
    driver.background();
    driver.background();
    driver.foreground();
    driver.back_key();
    driver.pump();
    // Eight events become five calls: the first focus gain and the second of each repeated pair
    // change no state and are swallowed. There is no "frame" entry because pump() delivers events
    // without running a frame.
    EXPECT_EQ(app.calls, (std::vector<std::string>{"focus_lost", "focus_gained", "background",
                                                   "foreground", "back"}));
    // The back key is a lifecycle call, never a key event.
    EXPECT_TRUE(app.seen.empty());
}

TEST(Host, NothingIsDrawnWhileInTheBackground) {
    RecordingApp app;
    HeadlessDriver driver(app);
    ASSERT_TRUE(driver.ok());
    driver.background();
    driver.step(0.1);
    // The frame callback still runs in the background, so game time goes on; only the draw is left
    // out.
    EXPECT_EQ(app.frames.size(), 1u);
    EXPECT_EQ(app.draws, 0);
    EXPECT_TRUE(driver.host().in_background());
    driver.foreground();
    driver.step(0.1);
    EXPECT_EQ(app.draws, 1);
}

TEST(Host, CloseRequestLeavesQuittingToTheApplication) {
    RecordingApp app;
    HeadlessDriver driver(app);
    ASSERT_TRUE(driver.ok());
    driver.close_request();  // the window's close and the quit after it
    driver.step();
    // Two SDL events stand behind one close request, yet the application hears of it once, and the
    // host neither quits nor skips the frame by itself.
    EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "close_requested"), 1);
    EXPECT_FALSE(driver.host().quit_requested());
    EXPECT_EQ(app.frames.size(), 1u);

    app.on_close = [&] { driver.host().quit(); };
    driver.close_request();
    driver.step();
    EXPECT_TRUE(driver.host().quit_requested());
    // The count is still the 1 from the first step: quitting while events are being delivered
    // stops the frame of that same step.
    EXPECT_EQ(app.frames.size(), 1u);  // no frame after quitting
}

TEST(Host, RunEndsWhenTheApplicationQuits) {
    RecordingApp app;
    HeadlessDriver driver(app);
    ASSERT_TRUE(driver.ok());
    // Ending at exactly three frames requires the recorder to store a frame before it calls this
    // hook. Without the quit, run() would not return.
    app.on_frame = [&](double) {
        if (app.frames.size() == 3) driver.host().quit();
    };
    driver.host().run(app);
    ASSERT_EQ(app.frames.size(), 3u);
    // run() measures real time, so the values differ from run to run and only their sign can be
    // checked.
    for (double dt : app.frames) EXPECT_GE(dt, 0.0);
}

TEST(Host, DataFolderIsCreatedAndEndsInASeparator) {
    const auto base = scratch("data");
    RecordingApp app;
    {
        HostOptions options;
        // Two levels are missing here, so the host has to create parents as well.
        options.data_dir = (base / "nested" / "saves").string();
        HeadlessDriver driver(app, 540, 960, options);
        ASSERT_TRUE(driver.ok());
        EXPECT_EQ(driver.host().data_dir(), options.data_dir + "/");
        EXPECT_TRUE(std::filesystem::is_directory(options.data_dir));
    }
    {
        // A file where the folder should be: no folder, and the host still runs.
        std::filesystem::create_directories(base);
        // The temporary stream closes at the end of the statement, so the file is on disk before
        // the host tries to make a folder beneath it.
        std::ofstream(base / "blocker") << "x";
        HostOptions options;
        options.data_dir = (base / "blocker" / "saves").string();
        HeadlessDriver driver(app, 540, 960, options);
        ASSERT_TRUE(driver.ok());
        EXPECT_EQ(driver.host().data_dir(), "");
    }
}

TEST(Host, DefaultDataFolderIsTheUsersOwn) {
    const auto home = scratch("xdg");
    std::filesystem::create_directories(home);
    // The variable has to be set before the driver builds the host and stays set until data_dir()
    // has been read.
    ASSERT_EQ(setenv("XDG_DATA_HOME", home.c_str(), 1), 0);
    RecordingApp app;
    HeadlessDriver driver(app);
    ASSERT_TRUE(driver.ok());
    const std::string dir = driver.host().data_dir();
    // Cleared before the checks below, so that a failing ASSERT there does not leave it set for
    // later tests.
    unsetenv("XDG_DATA_HOME");
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // rfind with position 0 can match only at the very start, which makes this a "starts with"
    // check.
    EXPECT_EQ(dir.rfind(home.string(), 0), 0u) << dir;
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST(Host, ScreenshotIsAPngOfTheFrame) {
    const auto dir = scratch("png");
    std::filesystem::create_directories(dir);
    RecordingApp app;
    HostOptions options;
    options.headless_density = 2.0;
    HeadlessDriver driver(app, 60, 40, options);
    ASSERT_TRUE(driver.ok());
    const Rgba teal{12, 200, 99, 255};
    driver.host().set_clear_color(teal);
    driver.step();
    EXPECT_EQ(driver.pixel(0, 0), teal);
    // 60x40 at density 2 gives 120x80 output pixels, so (119, 79) is the last one.
    EXPECT_EQ(driver.pixel(119, 79), teal);

    const std::string path = (dir / "clear.png").string();
    ASSERT_TRUE(driver.save_png(path));
    const Image png = PngFile::load(path);
    ASSERT_EQ(png.width(), 120);
    ASSERT_EQ(png.height(), 80);
    EXPECT_EQ(png.pixel(0, 0), teal);
    EXPECT_EQ(png.pixel(60, 40), teal);
    EXPECT_EQ(png.pixel(119, 79), teal);

    // Saving does not create missing folders; it reports failure instead.
    EXPECT_FALSE(driver.save_png((dir / "missing" / "x.png").string()));
}

TEST(Host, OpensOnlyWebAddresses) {
    // Only refusals are tried here: a good address would start a browser.
    const char* refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.org/",
        "https://",
        "https://example.org/a b",
        "https://example.org/\"; rm -rf ~",
        "https://example.org/\n",
        "/usr/bin/xterm",
    };
    for (const char* url : refused) EXPECT_FALSE(Host::open_url(url)) << url;
}

TEST(Host, SystemFacts) {
    EXPECT_FALSE(Host::os_name().empty());
    std::set<uint32_t> draws;
    for (int i = 0; i < 8; ++i) draws.insert(Host::random_u32());
    // The set keeps distinct values only, so a constant generator leaves one entry and fails.
    // Eight equal values from a uniform 32-bit source are practically impossible.
    EXPECT_GT(draws.size(), 1u);
}

TEST(Host, KeepsTheCommandLine) {
    const char* argv[] = {"zivolo", "--verbose", "--", "--qa"};
    HostOptions options;
    options.command_line = CommandLine(4, argv);
    RecordingApp app;
    HeadlessDriver driver(app, 540, 960, options);
    ASSERT_TRUE(driver.ok());
    // Only arguments after the "--" separator count as user arguments, so "--qa" is found and
    // "--verbose" is not.
    EXPECT_TRUE(driver.host().command_line().has_user("--qa"));
    EXPECT_FALSE(driver.host().command_line().has_user("--verbose"));
}
