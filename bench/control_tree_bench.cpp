// Cost of the interface's control tree on a screen the size of the hangar's
// arsenal: a scrolling column of 40 cards, each a panel holding a title, a
// wrapped description, a bar and a button (about 250 controls).

#include <benchmark/benchmark.h>

#include <string>

#include "platform/sdl/button.hpp"
#include "platform/sdl/control_tree.hpp"
#include "platform/sdl/label.hpp"
#include "platform/sdl/panel.hpp"
#include "platform/sdl/progress_bar.hpp"
#include "platform/sdl/scroll_container.hpp"
#include "platform/sdl/v_box.hpp"

namespace zivolo {
namespace {

struct Screen {
    ControlTree tree;
    Label* first_title = nullptr;

    Screen() {
        tree.set_size({540, 960});
        auto* scroll = tree.root().make_child<ScrollContainer>();
        scroll->set_fill_parent(true);
        auto* column = scroll->make_child<VBox>();
        column->set_separation(10);
        StyleBox style;
        style.set_margins(14);
        for (int i = 0; i < 40; ++i) {
            auto* card = column->make_child<Panel>(style);
            auto* rows = card->make_child<VBox>();
            auto* title = rows->make_child<Label>("Орудие " + std::to_string(i), 16.0f);
            if (!first_title) first_title = title;
            auto* text = rows->make_child<Label>(
                "После открытия всех свойств каждое исследование добавляет 5% к силе.", 13.0f);
            text->set_wrap(true);
            auto* bar = rows->make_child<ProgressBar>();
            bar->set_value(i);
            rows->make_child<Button>("УЛУЧШИТЬ");
        }
        tree.layout();
    }
};

// A text change, as the interface refresh makes ten times a second, and the
// relayout it causes.
void BM_RelayoutAfterTextChange(benchmark::State& state) {
    Screen screen;
    int n = 0;
    for (auto _ : state) {
        screen.first_title->set_text(n++ % 2 ? "Орудие A" : "Орудие B");
        screen.tree.layout();
    }
}
BENCHMARK(BM_RelayoutAfterTextChange);

// A frame with nothing changed: timers, tweens, frame callbacks, hover.
void BM_QuietFrame(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) screen.tree.process(1.0 / 60.0);
}
BENCHMARK(BM_QuietFrame);

// Hit testing a press in the middle of the list.
void BM_HitTest(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) benchmark::DoNotOptimize(screen.tree.hit_test({270, 480}));
}
BENCHMARK(BM_HitTest);

}  // namespace
}  // namespace zivolo
