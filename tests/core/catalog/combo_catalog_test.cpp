/*
 * Checks the recipes that join two weapons: the record built for each id, the answer to an unknown
 * id, and the lookup of one partner from the other. Records are handed out as independent copies,
 * so a caller may edit one without touching the shared pair table.
 */
#include "core/catalog/combo_catalog.hpp"

#include <gtest/gtest.h>

namespace zivolo {
namespace {

TEST(ComboCatalog, InfoOfARecipe) {
    struct Case {
        std::string_view id;
        int first;
        int second;
        std::string_view title;
    };
    const Case cases[] = {
        {"prism_shards", 0, 1, "Призматические осколки"},
        {"bulwark", 5, 9, "Ремонтный барьер"},
        {"resonance", 1, 10, "Резонанс"},
        {"echo_cannon", 0, 10, "Эхо пушки"},
    };
    for (const Case& c : cases) {
        const Dict info = ComboCatalog::info(c.id);
        EXPECT_EQ(info.get("id").as_text(), c.id) << c.id;
        EXPECT_EQ(info.get("title").as_text(), c.title) << c.id;
        EXPECT_FALSE(info.get("description").as_text().empty()) << c.id;
        EXPECT_EQ(info.get("requires"), Value(List{c.first, c.second})) << c.id;
        EXPECT_EQ(info.get("cost"), Value(0)) << c.id;
        // The size is asserted first because the next two lines index entries 0 and 4. Together
        // they fix the order of the fields as well as their presence.
        ASSERT_EQ(info.size(), 5u) << c.id;
        EXPECT_EQ(info.at(0).key, Key("id")) << c.id;
        EXPECT_EQ(info.at(4).key, Key("cost")) << c.id;
    }
}

TEST(ComboCatalog, UnknownIdsGiveEmptyInfo) {
    // Ids match exactly: letter case and trailing spaces count, and the lookup does not strip the
    // card prefix itself.
    for (std::string_view id : {"", "combo:bulwark", "Bulwark", "bulwark ", "cannon"}) {
        EXPECT_TRUE(ComboCatalog::info(id).empty()) << id;
        EXPECT_EQ(ComboCatalog::index_of(id), -1) << id;
    }
}

TEST(ComboCatalog, ChangingTheReturnedPairLeavesTheCatalog) {
    Dict info = ComboCatalog::info("bulwark");
    info.find("requires")->list()->at(0) = Value(7);
    EXPECT_EQ(ComboCatalog::info("bulwark").get("requires"), Value(List{5, 9}));
    // Row 3 is the pair of bulwark, whose first member must still be 5 after the copy was set to
    // 7.
    EXPECT_EQ(ComboCatalog::PAIRS[3][0], 5);
}

TEST(ComboCatalog, Partners) {
    // Recipe 1 joins 6 and 7, so either one gives the other. A weapon outside the pair or a bad
    // recipe index gives -1.
    EXPECT_EQ(ComboCatalog::partner(1, 6), 7);
    EXPECT_EQ(ComboCatalog::partner(1, 7), 6);
    EXPECT_EQ(ComboCatalog::partner(1, 0), -1);
    EXPECT_EQ(ComboCatalog::partner(12, 0), -1);
    EXPECT_EQ(ComboCatalog::partner(-1, 0), -1);
    EXPECT_EQ(ComboCatalog::strip_card_prefix("combo:ion_hunt"), "ion_hunt");
    EXPECT_EQ(ComboCatalog::strip_card_prefix("ion_hunt"), "ion_hunt");
}

}  // namespace
}  // namespace zivolo
