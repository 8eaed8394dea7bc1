// The label that keeps long titles inside their width: it keeps its size when
// the text fits, wraps within its line limit, shrinks a pixel at a time only
// as far as needed, never below 7 px, and reports the height it needs.

#include "view/screens/fit_label.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/headless_driver.hpp"
#include "platform/sdl/v_box.hpp"
#include "platform/text_wrap.hpp"
#include "view/kit/support/kit_tree_app.hpp"

namespace zivolo {
namespace {

using testing::KitTreeApp;

class FitLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(driver.ok());
        app.tree.set_canvas(driver.host().canvas());
        app.tree.set_size(driver.host().interface_size());
    }

    // Whether the text, wrapped at `size`, keeps within `width` and `max_lines`.
    bool fits(const std::string& text, float size, double width, int max_lines) const {
        const auto lines = TextWrap::wrap(text, width, [this, size](std::string_view piece) {
            return app.tree.text_width(piece, size);
        });
        if (max_lines > 0 && static_cast<int>(lines.size()) > max_lines) return false;
        for (const auto& line : lines) {
            if (app.tree.text_width(line, size) > width + 0.5) return false;
        }
        return true;
    }

    KitTreeApp app;
    HeadlessDriver driver{app, 360, 640};
};

TEST_F(FitLabelTest, ShrinksOnlyAsFarAsNeeded) {
    struct Case {
        const char* name;
        const char* text;
        double width;
        int max_lines;
        bool shrinks;
    };
    const Case cases[] = {
        {"fits as it is", "Пушка", 200, 1, false},
        {"wraps within two lines", "Секторный щит", 110, 2, false},
        {"one line only: shrinks", "Секторный щит", 110, 1, true},
        {"a word wider than the box", "Электрополе", 60, 0, true},
        {"a long description wraps freely", "Звуковая волна продолжает удар узким дальним лучом.",
         120, 0, false},
    };
    for (const Case& c : cases) {
        FitLabel* label = app.tree.root().add_child(
            std::make_unique<FitLabel>(c.text, 16.0f, Color{}, c.max_lines));
        const float size = label->fitted_size(c.width);
        EXPECT_EQ(size < 16.0f, c.shrinks) << c.name;
        EXPECT_TRUE(fits(c.text, size, c.width, c.max_lines)) << c.name;
        if (size < 16.0f) {
            EXPECT_FALSE(fits(c.text, size + 1.0f, c.width, c.max_lines))
                << c.name << ": too small";
        }
        // Laid out at that width, it draws at the fitted size.
        label->set_rect({0, 0, c.width, label->height_for_width(c.width)});
        app.tree.layout();
        EXPECT_EQ(label->font_size(), size) << c.name;
        app.tree.root().remove_child(label);
    }
}

TEST_F(FitLabelTest, NeverBelowSevenPixels) {
    auto label = std::make_unique<FitLabel>("ПОСЛЕДОВАТЕЛЬНОСТЬ", 16.0f, Color{}, 1);
    FitLabel* l = app.tree.root().add_child(std::move(label));
    EXPECT_EQ(l->fitted_size(10.0), FitLabel::MIN_FONT_SIZE);
    EXPECT_EQ(l->fitted_size(0.0), FitLabel::MIN_FONT_SIZE);
}

TEST_F(FitLabelTest, HeightFollowsTheWidthInAColumn) {
    auto* column = app.tree.root().make_child<VBox>();
    auto* label = column->add_child(std::make_unique<FitLabel>(
        "Открытые технологии — в начале. Выбери орудие, чтобы увидеть свойства.", 14.0f));
    const double wide = label->height_for_width(340);
    const double narrow = label->height_for_width(120);
    EXPECT_GT(narrow, wide);
    column->set_rect({0, 0, 120, 10});
    app.tree.layout();
    EXPECT_DOUBLE_EQ(label->size().y, narrow);
    EXPECT_GE(column->height_for_width(120), narrow);
}

}  // namespace
}  // namespace zivolo
