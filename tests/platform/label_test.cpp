// Line breaking, first with letters of a fixed width, then with the game's
// real font on a headless host (SDL's dummy video, software renderer).

#include "platform/sdl/label.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/canvas.hpp"
#include "platform/sdl/control_tree.hpp"
#include "platform/sdl/host.hpp"
#include "platform/sdl/v_box.hpp"
#include "platform/text_util.hpp"
#include "platform/text_wrap.hpp"

namespace zivolo {
namespace {

using Lines = std::vector<std::string>;

// Every letter 10 px wide.
float fixed_width(std::string_view text) {
    // Counts code points rather than bytes. A Cyrillic letter takes two bytes in UTF-8 but still
    // measures 10 px, so "бой" is 30 wide and not 60.
    return 10.0f * static_cast<float>(TextUtil::code_point_count(text));
}

TEST(TextWrapTest, BreaksAtSpacesToFitTheWidth) {
    struct Case {
        const char* name;
        const char* text;
        double width;
        Lines expected;
    };
    // The limit is inclusive: "alpha beta" has 10 characters, 100 px, and fits 100 but not 99. At
    // 99 "beta gamma", also 100 px, breaks as well, which gives three lines. A word is never
    // split, so "ПРОДОЛЖИТЬ" stays whole at 100 px in a width of 50.
    const Case cases[] = {
        {"a line that fits exactly", "alpha beta gamma", 100, {"alpha beta", "gamma"}},
        {"one pixel less breaks earlier", "alpha beta gamma", 99, {"alpha", "beta", "gamma"}},
        {"wide enough for all", "alpha beta gamma", 1000, {"alpha beta gamma"}},
        {"spaces inside a line stay", "ЭТАП 01  ·  ОБЫЧНЫЙ", 1000, {"ЭТАП 01  ·  ОБЫЧНЫЙ"}},
        {"spaces at a break vanish", "aaaa   bbbb", 50, {"aaaa", "bbbb"}},
        {"line breaks always break", "ПАУЗА\nБой на паузе", 1000, {"ПАУЗА", "Бой на паузе"}},
        {"a long word overflows alone", "ПРОДОЛЖИТЬ бой", 50, {"ПРОДОЛЖИТЬ", "бой"}},
        {"empty text is one empty line", "", 100, {""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextWrap::wrap(c.text, c.width, fixed_width), c.expected) << c.name;
    }
}

TEST(TextWrapTest, CutsWithAnEllipsis) {
    struct Case {
        const char* name;
        const char* text;
        double width;
        const char* expected;
    };
    // The ellipsis is measured like a letter: "КОМБО Г…" is 8 * 10 = 80 px. At 70 the longest
    // start would be "КОМБО " with its space, which is trimmed before the ellipsis. At 5 px even
    // the ellipsis is too wide, yet it is still returned.
    const Case cases[] = {
        {"fits as it is", "АВТО", 40, "АВТО"},
        {"longest start that fits", "КОМБО ГОТОВО", 80, "КОМБО Г…"},
        {"no space before the ellipsis", "КОМБО ГОТОВО", 70, "КОМБО…"},
        {"not even one letter", "КОМБО", 5, "…"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextWrap::ellipsize(c.text, c.width, fixed_width), c.expected) << c.name;
    }
}

// One headless host for the whole file: its canvas measures with the real font.
class LabelFontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        HostOptions options;
        options.headless = true;
        options.width = 360;
        options.height = 640;
        // The raw pointer takes over ownership here, and TearDownTestSuite deletes it. If creation
        // fails it is null, which SetUp reports for each test and delete accepts.
        host = Host::create(options).release();
    }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }
    // Runs before each test, and a failed ASSERT here keeps the test body from running on a null
    // host. The tree is new for each test and is destroyed before the suite deletes the host, so
    // it does not outlive the canvas it measures with.
    void SetUp() override {
        ASSERT_NE(host, nullptr);
        ASSERT_NE(host->canvas(), nullptr);
        tree.set_canvas(host->canvas());
        tree.set_size({360, 640});
    }
    float width(std::string_view text, float size) {
        return host->canvas()->text_width(text, size);
    }

    static Host* host;
    ControlTree tree;
};

Host* LabelFontTest::host = nullptr;

const char* const SUBTITLE =
    "Замени оружие или включи открытую связь. Для перестановки удерживай нижнюю иконку.";

TEST_F(LabelFontTest, WrappedLinesFitTheirWidthAndKeepEveryWord) {
    auto* label = tree.root().make_child<Label>(SUBTITLE, 14.0f);
    label->set_wrap(true);
    size_t previous = 0;
    // The widths go from wide to narrow, which is what allows each line count to be compared with
    // the previous one.
    for (double w : {1000.0, 320.0, 200.0, 120.0}) {
        const Lines lines = label->lines_for_width(w);
        std::string joined;
        for (const auto& line : lines) {
            // A single word wider than the limit may stick out, because wrapping does not cut
            // words.
            const bool one_word = line.find(' ') == std::string::npos;
            EXPECT_TRUE(width(line, 14.0f) <= w || one_word) << "width " << w << ": " << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        // The text has single spaces between its words, so joining the lines with one space gives
        // back the original only if no word was lost, repeated or moved.
        EXPECT_EQ(joined, SUBTITLE) << "width " << w;
        EXPECT_GE(lines.size(), previous) << "narrower never means fewer lines, width " << w;
        previous = lines.size();
        EXPECT_DOUBLE_EQ(label->height_for_width(w), label->line_height() * lines.size())
            << "width " << w;
    }
    EXPECT_EQ(label->lines_for_width(1000.0).size(), 1u);
    // After the loop this holds the line count at the narrowest width, 120.
    EXPECT_GE(previous, 4u);
}

TEST_F(LabelFontTest, LineBreaksFollowTheMeasuredWidthOfTheFont) {
    auto* label = tree.root().make_child<Label>("ЗВУК: ВКЛ ВИБРАЦИЯ: ВЫКЛ", 18.0f);
    label->set_wrap(true);
    const double sound = width("ЗВУК: ВКЛ", 18.0f);
    const double vibration = width("ВИБРАЦИЯ: ВЫКЛ", 18.0f);
    // The wider pair plus half a pixel lets each pair share a line. The narrower pair minus half a
    // pixel is too small for either, so each word stands alone. The half pixel keeps rounding from
    // deciding the outcome.
    EXPECT_EQ(label->lines_for_width(std::max(sound, vibration) + 0.5),
              (Lines{"ЗВУК: ВКЛ", "ВИБРАЦИЯ: ВЫКЛ"}));
    EXPECT_EQ(label->lines_for_width(std::min(sound, vibration) - 0.5),
              (Lines{"ЗВУК:", "ВКЛ", "ВИБРАЦИЯ:", "ВЫКЛ"}));
}

TEST_F(LabelFontTest, ColumnMakesRoomForAWrappedLabel) {
    auto* column = tree.root().make_child<VBox>();
    column->set_separation(6);
    column->set_rect({0, 0, 180, 600});
    auto* subtitle = column->make_child<Label>(SUBTITLE, 14.0f);
    subtitle->set_wrap(true);
    auto* below = column->make_child<Control>();
    below->set_custom_minimum_size({0, 44});
    // Sizes and positions are set by the layout, so it has to run before they are read.
    tree.layout();
    const double text_height = subtitle->height_for_width(180);
    EXPECT_EQ(subtitle->size(), (Vec2{180, text_height}));
    // The wrapped label takes the column's full width and the height of its lines; the next child
    // starts below it after the separation of 6. The column's own height then adds the child's
    // minimum of 44.
    EXPECT_DOUBLE_EQ(below->position().y, text_height + 6);
    EXPECT_DOUBLE_EQ(column->height_for_width(180), text_height + 6 + 44);
    EXPECT_GT(column->height_for_width(120), column->height_for_width(180));
}

TEST_F(LabelFontTest, UnwrappedLabelNeedsItsWidestLine) {
    auto* label = tree.root().make_child<Label>("ЭТАП 01\nВОЛНА 12 · 40/180", 13.0f);
    const Vec2 minimum = label->minimum_size();
    // The line break splits the text even without wrapping, so the second, wider line sets the
    // minimum width and both lines count for the height.
    EXPECT_FLOAT_EQ(static_cast<float>(minimum.x), width("ВОЛНА 12 · 40/180", 13.0f));
    EXPECT_DOUBLE_EQ(minimum.y, 2 * label->line_height());
    EXPECT_GT(label->line_height(), 13.0);

    label->set_text("ВОЛНА 12 · 40/180");
    label->set_ellipsis(true);
    label->set_rect({0, 0, 60, 20});
    const Lines cut = label->lines_for_width(60);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_LE(width(cut[0], 13.0f), 60.0f);
    // The ellipsis character takes three bytes in UTF-8, so the last three bytes of the line are
    // compared.
    EXPECT_EQ(cut[0].substr(cut[0].size() - 3), "…");
}

TEST_F(LabelFontTest, TextChangesRenewTheLines) {
    auto* label = tree.root().make_child<Label>("РИТМ", 10.0f);
    label->set_wrap(true);
    EXPECT_EQ(label->lines_for_width(300).size(), 1u);
    label->set_text("МУЗЫКА ПРОДОЛЖАЕТСЯ");
    // The limit holds only the first word, so the new text needs two lines. Lines kept from the
    // earlier query would still give one.
    EXPECT_EQ(label->lines_for_width(width("МУЗЫКА", 10.0f) + 1).size(), 2u);
}

}  // namespace
}  // namespace zivolo
