// The hangar's upgrades tab: the two global upgrades, hull and power, and
// under them the spark exchange.

#include <algorithm>
#include <cstdio>

#include "core/profile/progression.hpp"
#include "platform/sdl/h_box.hpp"
#include "platform/sdl/v_box.hpp"
#include "view/kit/neon_button.hpp"
#include "view/kit/shared_ui.hpp"
#include "view/kit/ui_symbol.hpp"
#include "view/screens/fit_label.hpp"
#include "view/screens/hangar.hpp"

namespace zivolo {

namespace {

const Color SPARKS = Color::from_hex(0x65e5f2);
constexpr double UPGRADE_CARD_HEIGHT = 124.0;
constexpr double EXCHANGE_CARD_HEIGHT = 78.0;
constexpr int UPGRADE_INSET = 16;
constexpr int EXCHANGE_INSET = 10;

// target is both the key looked up in the profile and the value sent with the exchange request.
// amount_format must hold exactly one %s, since filled() passes a single string.
struct ExchangeCard {
    const char* target;
    const char* amount_format;
};
constexpr std::array<ExchangeCard, 2> EXCHANGE_CARDS{{
    {"details", "%s деталей"},
    {"cores", "%s ядро"},
}};

std::string filled(const char* format, const std::string& value) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, value.c_str());
    return buffer;
}

}  // namespace

// Adds one card for each upgrade the profile knows, then the exchange below them. _profile is used
// without a check, so it must be set before this runs.
void Hangar::_build_upgrades() {
    _column->add_child(_text("КРЕПОСТЬ СТАНОВИТСЯ СИЛЬНЕЕ", 20, SharedUI::GOLD, 2));
    _column->add_child(
        _text("Эти улучшения действуют во всех новых сборках.", 13, SharedUI::QUIET));

    for (int index = 0; index < GLOBAL_COUNT; ++index) {
        const std::optional<GlobalUpgradeInfo> info = _profile->global_info(index);
        // An unknown upgrade gets no card, so a position in global_buttons need not equal the
        // upgrade's index. The card's "index" meta value holds the real one.
        if (!info) continue;
        const Color tint = index == 0 ? SharedUI::CYAN : SharedUI::GOLD;
        auto* card = _column->make_child<NeonButton>();
        card->capsule = true;
        card->tint = tint;
        card->set_custom_minimum_size({0.0, UPGRADE_CARD_HEIGHT});
        card->set_meta("index", index);
        const bool can = _profile->can_buy_global(index);
        card->set_disabled(!can);
        card->affordable = can;
        card->pressed.connect([this, index] { global_upgrade_requested.emit(index); });

        VBox* lines = _button_column(*card, UPGRADE_INSET);
        char heading[128];
        // The title is printed by its explicit length, so it needs no terminating zero. A heading
        // over 127 bytes is cut.
        std::snprintf(heading, sizeof heading, "%.*s  ·  УРОВЕНЬ %lld",
                      static_cast<int>(info->title.size()), info->title.data(),
                      static_cast<long long>(info->level));
        lines->add_child(_text(heading, 17, tint, 2));
        lines->add_child(_text(std::string(info->description), 13, SharedUI::QUIET));
        const std::optional<ResourceAmounts> cost = _profile->global_cost(index);
        // With no cost to show, the row is built from default amounts.
        lines->add_child(_cost_row(cost.value_or(ResourceAmounts{}), 14));
        global_buttons.push_back(card);
    }
    _build_exchange();
}

// Each card's text, price and availability come from a single offer read here, so they agree with
// each other. They are not updated afterwards; new prices need newly built cards.
void Hangar::_build_exchange() {
    _column->add_child(_text("ОБМЕН ИСКР", 20, SPARKS, 1));
    _column->add_child(_text("Искры выпадают из врагов. Детали — за волны, ядра — за боссов.", 13,
                             SharedUI::QUIET));

    for (const ExchangeCard& kind : EXCHANGE_CARDS) {
        const std::optional<ExchangeOffer> offer = _profile->exchange_info(kind.target);
        if (!offer) continue;
        const bool details = std::string_view(kind.target) == "details";
        const Color tint = details ? SharedUI::CYAN : SharedUI::GOLD;
        auto* card = _column->make_child<NeonButton>();
        card->capsule = true;
        card->tint = tint;
        card->set_custom_minimum_size({0.0, EXCHANGE_CARD_HEIGHT});
        // Its state is taken here only: the affordability pass leaves it alone.
        card->set_disabled(!offer->available);
        // The handler keeps its own string, so the request does not depend on the loop variable.
        const std::string target = kind.target;
        card->pressed.connect([this, target] { exchange_requested.emit(target); });

        VBox* lines = _button_column(*card, EXCHANGE_INSET);
        lines->add_child(
            _text("Получить " + filled(kind.amount_format, number(offer->amount)), 16, tint, 2));
        auto* price = lines->make_child<HBox>();
        // The row lets the mouse through, so a press on the price reaches the card beneath it.
        price->set_mouse_filter(MouseFilter::ignore);
        price->set_separation(6.0);
        auto glyph = SharedUI::symbol("sparks", SPARKS, 20.0);
        glyph->set_v_size_flags(SIZE_SHRINK_CENTER);
        price->add_child(std::move(glyph));
        auto* amount =
            price->add_child(_text(filled("%s искр", number(offer->sparks)), 14, SPARKS, 1));
        // The amount takes the width left beside the symbol, and both are centred vertically in
        // the row.
        amount->set_h_size_flags(SIZE_EXPAND_FILL);
        amount->set_v_size_flags(SIZE_SHRINK_CENTER);
        exchange_buttons.push_back(card);
    }
    _column->add_child(
        _text("После каждого обмена обе цены растут в 1,5 раза.", 12, SharedUI::QUIET));
}

}  // namespace zivolo
