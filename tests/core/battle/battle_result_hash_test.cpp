// Long automatic battles whose whole event log and snapshots are hashed and
// compared with digests recorded from a known build. Any change to the model's
// results, however small (a reordered sum, a different draw, one more event),
// changes a digest; speed work must leave every digest as it is.
//
// A deliberate change of the rules changes the digests too: then record the
// new ones printed by the failing test, and say why in the commit.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/combo_catalog.hpp"
#include "platform/sha256.hpp"
#include "platform/value_codec.hpp"
#include "support/automatic_choice.hpp"
#include "support/battle_waves_access.hpp"
#include "support/battle_weapons_access.hpp"

namespace zivolo {
namespace {

constexpr double STEP = 1.0 / 30.0;
constexpr int SNAPSHOT_EVERY = 1800;  // a minute of battle
constexpr int MAX_RETRIES_PER_WAVE = 2;
// A profile some weeks in, so the battle lasts, deals many drafts and brings
// every weapon into reach.
constexpr int32_t PERMANENT[3] = {20, 30, 10};
constexpr int32_t RESEARCH_BONUS[13] = {20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};

// Folds bytes into a running digest, a chunk at a time, so the log never
// has to be held whole.
class Digest {
public:
    void add(const Value& v) {
        ASSERT_TRUE(ValueCodec::append_encoded(v, _pending));
        if (_pending.size() >= (size_t{1} << 20)) _fold();
    }
    std::string hex() {
        _fold();
        return _hex;
    }

private:
    void _fold() {
        std::string text = _hex;
        text.append(_pending.begin(), _pending.end());
        _hex = Sha256::hex(text);
        _pending.clear();
    }
    std::string _hex;
    Bytes _pending;
};

struct Played {
    std::string digest;
    int64_t wave = 0;
    int64_t level = 0;
    int64_t retries = 0;
    int owned = 0;  // weapons taken in the run
    int batches = 0;
};

// Plays steps of automatic battle; a lost wave is played again from its
// checkpoint a few times, then the run stops. Every event, a snapshot every
// minute and the last snapshot go into the digest.
Played play(BattleSimulation& b, int steps) {
    Played out;
    Digest digest;
    std::vector<BattleEvent> events;
    int64_t lost_wave = -1;
    int lost_times = 0;
    const auto log_events = [&] {
        b.drain_events(events);
        for (const BattleEvent& e : events) digest.add(Value(e.to_dict()));
    };
    for (int i = 0; i < steps; ++i) {
        const int taken = choose_automatically(b);
        if (taken < 0) {
            ADD_FAILURE() << "the automatic choice was refused at step " << i;
            break;
        }
        out.batches += taken > 1 ? 1 : 0;
        // A won stage still takes the boss's cards, then stops.
        if (b.campaign_complete) {
            log_events();
            break;
        }
        b.step(STEP);
        log_events();
        if (i % SNAPSHOT_EVERY == SNAPSHOT_EVERY - 1) digest.add(Value(b.snapshot()));
        if (b.game_over) {
            lost_times = b.wave == lost_wave ? lost_times + 1 : 1;
            lost_wave = b.wave;
            if (lost_times > MAX_RETRIES_PER_WAVE || !b.retry_wave()) break;
            ++out.retries;
        }
    }
    digest.add(Value(b.snapshot()));
    out.digest = digest.hex();
    out.wave = b.wave;
    out.level = b.level;
    for (int32_t l : b.module_levels) out.owned += l > 0 ? 1 : 0;
    return out;
}

// A newer profile's waves get lost and replayed from their checkpoints.
constexpr int32_t NEWER[3] = {20, 20, 0};

std::unique_ptr<BattleSimulation> battle_for(int64_t seed, bool seasoned = true) {
    auto b = std::make_unique<BattleSimulation>();
    b->reset(seed);
    if (seasoned) {
        b->apply_permanent_upgrades(PERMANENT, RESEARCH_BONUS);
    } else {
        b->apply_permanent_upgrades(NEWER);
    }
    EXPECT_TRUE(b->refresh_wave_checkpoint());
    return b;
}

// Every weapon owned at a middle level with every advanced card and recipe
// open, one half of them in the ring: the automatic play then trades weapons
// in and out, so every weapon, card and combo rule takes part.
void arm_all(BattleSimulation& b, int first_weapon) {
    for (int32_t& l : b.module_levels) l = 4;
    for (int32_t& a : b.advanced_levels) a = 3;
    for (int s = 0; s < BattleSimulation::SLOT_COUNT; ++s) b.equip_module(first_weapon + s, s);
    for (std::string_view id : ComboCatalog::IDS) b.unlocked_combos.emplace_back(id);
}

struct EndlessCase {
    int64_t seed;
    bool seasoned;
    int first_weapon;  // of six in the ring; -1 starts with the core alone
    const char* digest;
};

TEST(BattleResultHash, AutomaticEndlessBattlesGiveTheRecordedLogs) {
    constexpr int STEPS = 18000;  // ten minutes of battle each
    const EndlessCase cases[] = {
        {1, true, -1, "91ad431b807123df03b6eda412bfda7fd197f201e1ca42f0ab7396a1b2b821e6"},
        {1841, false, -1, "bbf0b4097590adcf9beb52e2a3e7f82e61b54b168b486539046c212be2f71e3d"},
        {20261231, true, 0, "2ac81a3f0c73f4c563702dd9d82ed7f5948e494f3d12896af8a89c33542a9edb"},
        {77, true, 6, "a2ca20f7019b1d037c3452011cd3405572cb53fb113c1f36fa6a3a4cc0d9457e"},
    };
    for (const EndlessCase& c : cases) {
        auto b = battle_for(c.seed, c.seasoned);
        if (c.first_weapon >= 0) {
            arm_all(*b, c.first_weapon);
            ASSERT_TRUE(b->refresh_wave_checkpoint());
        }
        const Played p = play(*b, STEPS);
        EXPECT_GE(p.level, 8) << "the run dealt many drafts";
        EXPECT_EQ(p.digest, c.digest)
            << "seed " << c.seed << " (wave " << p.wave << ", level " << p.level << ", "
            << p.retries << " retries, " << p.owned << " weapons)";
    }
}

TEST(BattleResultHash, CampaignStagesWithTheirBossGiveTheRecordedLogs) {
    struct CampaignCase {
        int64_t seed;
        int stage;
        bool hard;
        bool armed;
        const char* digest;
    };
    const CampaignCase cases[] = {
        {7, 3, false, false, "b983ef74e9f575564881bf63f2fa38eb38b83d1a64fe9a4fa1b490b3a3d05890"},
        {99, 8, true, true, "00f3e421ae3fed9852cc5e7c0c8e3a340bb583523905066aaeee6d239e2fa2a9"},
    };
    for (const CampaignCase& c : cases) {
        auto b = battle_for(c.seed);
        ASSERT_TRUE(b->configure_campaign(c.stage, c.hard));
        if (c.armed) arm_all(*b, 3);
        ASSERT_TRUE(b->refresh_wave_checkpoint());
        const Played p = play(*b, 9000);
        EXPECT_TRUE(b->campaign_boss_defeated) << "stage " << c.stage;
        EXPECT_EQ(p.batches, 1) << "the boss's cards were taken as one batch";
        EXPECT_EQ(p.digest, c.digest) << "stage " << c.stage << " seed " << c.seed << " (complete "
                                      << b->campaign_complete << ", " << p.retries << " retries)";
    }
}

// A battle held at its caps, where the step does the most: every weapon at its
// top level with every card, the table filled from a late wave's plan and kept
// full by tough enemies that still fall, so contacts, blasts, deaths, splits
// and the projectile cap all take part. Each runs again with contacts searched
// two slots at a time where the processor has the wider form.
TEST(BattleResultHash, BattlesAtTheirCapsGiveTheRecordedLogs) {
    struct CapCase {
        int64_t seed;
        std::array<int, BattleSimulation::SLOT_COUNT> ring;
        const char* digest;
    };
    const CapCase cases[] = {
        {5,
         {0, 1, 2, 3, 7, 10},
         "8a558ac55a432c029b430889734ff8158c7ba1bf74bf3359b452b1e6e857fff1"},
        {6,
         {6, 8, 9, 11, 4, 5},
         "42aec4ba5ffa9839aef4b020cf3706932d1d6d92bd0cae998e46d86ccfcbc6f1"},
    };
    for (size_t run = 0; run < 2 * std::size(cases); ++run) {
        const CapCase& c = cases[run / 2];
        const bool pairs = run % 2 == 1;
        if (pairs && !EnemyGrid::wide_sweep()) continue;  // the first run was by pairs
        auto b = battle_for(c.seed);
        if (pairs) BattleWeaponsTestAccess::search_contacts_by_pairs(*b);
        b->wave = 30;
        BattleWavesTestAccess::begin_wave(*b);
        for (int32_t& l : b->module_levels) l = BattleSimulation::MAX_MODULE_LEVEL;
        for (int32_t& a : b->advanced_levels) a = WeaponCatalog::ADVANCED_MAX_LEVEL;
        b->core_mechanic_level = 10;
        for (int s = 0; s < BattleSimulation::SLOT_COUNT; ++s) {
            b->equip_module(c.ring[static_cast<size_t>(s)], s);
        }
        b->health = b->max_health = 1e9;
        const int64_t planned = static_cast<int64_t>(BattleWavesTestAccess::wave_queue(*b).size());
        for (int64_t e = BattleWavesTestAccess::wave_spawn_index(*b);
             e < planned && b->enemies.size() < BattleSimulation::MAX_ENEMIES; ++e) {
            BattleWavesTestAccess::spawn_wave_entry(*b, e);
            BattleWavesTestAccess::wave_spawn_index(*b) = e + 1;
        }
        for (int i = 0; i < b->enemies.size(); ++i) {
            const size_t k = static_cast<size_t>(i);
            b->enemies.enemy_hp[k] = b->enemies.enemy_max_hp[k] = b->enemies.enemy_hp[k] * 10.0f;
        }
        const Played p = play(*b, 3600);
        EXPECT_FALSE(b->game_over);
        EXPECT_EQ(p.digest, c.digest) << "seed " << c.seed << (pairs ? " by pairs" : "")
                                      << " (wave " << p.wave << ", level " << p.level << ")";
    }
}

}  // namespace
}  // namespace zivolo
