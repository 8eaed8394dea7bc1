// Waves: building an endless wave or a campaign stage, spawning its entries on
// schedule, counting the kills that belong to it and settling its end.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/battle/battle_simulation.hpp"
#include "core/catalog/enemy_roster.hpp"

namespace zivolo {

namespace {

using R = EnemyRoster;

// Spawns at a random edge land this far inside the arena.
constexpr double SPAWN_INSET = 13.0;
// A chained entry lands behind its leader, as if of this body radius.
constexpr double TWIN_GUNNER_SPAWN_RADIUS = 13.0;
// The lead entry of a chain does not use this; it matters once a living tail gives the next entry
// something to stand behind.
constexpr double CHAIN_SPAWN_RADIUS = 18.0;

// These bounds cover the whole wave, boss included, since a boss wave gives up one regular place
// before the boss is queued.
constexpr int64_t ENDLESS_MIN_COUNT = 150;
constexpr int64_t ENDLESS_MAX_COUNT = 200;
constexpr int64_t BOSS_WAVE_EVERY = 10;
// Summons and splits leave this much room for the unspawned queue.
constexpr int64_t CAMPAIGN_QUEUE_ROOM = 20;
// An endless wave is built with at most 200 entries, so this room exceeds its queue and the
// unspawned count itself becomes the reserve.
constexpr int64_t ENDLESS_QUEUE_ROOM = 220;
// Drafts one campaign stage earns from its kills.
constexpr int64_t CAMPAIGN_DRAFTS = 20;

// Endless bosses after wave 10, drawn uniformly.
constexpr std::array<EnemyKind, 3> LATE_BOSSES = {R::BROODMOTHER, R::BASTION, R::TELEPORTER};

// The default covers normal, boss and campaign. A boss wave takes its strength before its kind
// changes to boss, and a campaign derives its own from the stage difficulty.
double wave_kind_strength(WaveKind kind) {
    switch (kind) {
        case WaveKind::easy:
            return 0.84;
        case WaveKind::hard:
            return 1.16;
        case WaveKind::spike:
            return 1.3;
        default:
            return 1.0;
    }
}

// Within the range of a 32-bit real, which holds every enemy column.
bool fits_float(double v) {
    // NaN fails this comparison and infinity exceeds the limit, so both count as not fitting.
    return std::fabs(v) <= std::numeric_limits<float>::max();
}
bool fits_float(Vec2 p) {
    return fits_float(p.x) && fits_float(p.y);
}

// Kinds an endless wave draws from, each listed once, in the order they join.
struct KindPool {
    // The capacity is exactly what campaign_pool needs at its fullest: 6 + 2 + 2 + 4 + 2 = 16
    // entries from stage 6 on. add() has no bounds check, so another campaign entry needs a larger
    // array; endless_pool reaches 14.
    std::array<EnemyKind, 16> kinds{};
    int size = 0;
    void add(EnemyKind k) { kinds[static_cast<size_t>(size++)] = k; }
    EnemyKind at(int64_t i) const { return kinds[static_cast<size_t>(i)]; }
};

// Callers draw an index uniformly, so each listed kind is equally likely: one in four at wave 3,
// one in fourteen from wave 9. GRUNT and RUNNER join unconditionally, which keeps the pool from
// being empty.
KindPool endless_pool(int64_t wave) {
    KindPool pool;
    pool.add(R::GRUNT);
    pool.add(R::RUNNER);
    if (wave >= 3) {
        pool.add(R::BRUTE);
        pool.add(R::SHOOTER);
    }
    if (wave >= 4) pool.add(R::TWIN_GUNNER);
    if (wave >= 5) {
        pool.add(R::SPLITTER);
        pool.add(R::PLATED);
        pool.add(R::DASHER);
    }
    if (wave >= 6) pool.add(R::SPRINTER);
    if (wave >= 8) {
        pool.add(R::WEAVER);
        pool.add(R::IRONCLAD);
        pool.add(R::ARTILLERY);
        pool.add(R::ARMORED_CHAIN);
    }
    if (wave >= 9) pool.add(R::SNIPER);
    return pool;
}

// A stage opens its harder kinds only once part of its plan is laid.
KindPool campaign_pool(int64_t stage, double fraction) {
    // Repeated entries act as weights here. In the opening pool of six, GRUNT and RUNNER each have
    // two chances in six, while BRUTE and SHOOTER have one.
    KindPool pool;
    pool.add(R::GRUNT);
    pool.add(R::RUNNER);
    pool.add(R::GRUNT);
    pool.add(R::RUNNER);
    pool.add(R::BRUTE);
    pool.add(R::SHOOTER);
    // The fraction measures how much of the plan has been laid, not elapsed time. Entries keep
    // their laid order in the queue, so these kinds also appear later in the stage.
    if (stage >= 2 && fraction >= 0.25) {
        pool.add(R::SPLITTER);
        pool.add(R::DASHER);
    }
    if (stage >= 3 && fraction >= 0.2) {
        pool.add(R::PLATED);
        pool.add(R::TWIN_GUNNER);
    }
    if (stage >= 4 && fraction >= 0.3) {
        pool.add(R::WEAVER);
        pool.add(R::IRONCLAD);
        pool.add(R::ARTILLERY);
        pool.add(R::SPRINTER);
    }
    if (stage >= 6 && fraction >= 0.5) {
        pool.add(R::ARMORED_CHAIN);
        pool.add(R::SNIPER);
    }
    return pool;
}

}  // namespace

double BattleSimulation::wave_spawn_seconds() const {
    return is_campaign() ? campaign_spawn_seconds : WAVE_SPAWN_SECONDS;
}

// A campaign takes the kind from the stage, so it is reported before the boss spawns and after it
// dies. An endless wave scans the table for the first living boss and reports kind -1 when there
// is none.
Dict BattleSimulation::boss_info() const {
    int index = -1;
    int kind = -1;
    if (is_campaign()) {
        kind = CampaignCatalog::boss_kind(static_cast<int>(campaign_stage));
        // The id is range-checked before it is narrowed; an oversized value could otherwise wrap
        // to the id of a different enemy.
        if (_campaign_boss_id >= 0 && _campaign_boss_id <= std::numeric_limits<int32_t>::max()) {
            index = enemies.index_of(static_cast<int32_t>(_campaign_boss_id));
        }
    } else {
        for (int i = 0; i < enemies.size(); ++i) {
            if (_is_boss(enemies.enemy_kinds[static_cast<size_t>(i)])) {
                index = i;
                kind = enemies.enemy_kinds[static_cast<size_t>(i)];
                break;
            }
        }
    }
    const bool alive = index >= 0;
    // Clamping gives a valid subscript type even for -1. Reads through r stay behind the alive
    // test, because row 0 may not exist or may belong to another enemy.
    const size_t r = static_cast<size_t>(std::max(0, index));
    const int64_t id = alive ? int64_t{enemies.enemy_ids[r]} : _campaign_boss_id;
    const double radius = alive ? double{enemies.enemy_radii[r]}
                                : CampaignCatalog::boss_radius(static_cast<int>(campaign_stage));
    return Dict{
        {"id", id},
        {"kind", kind},
        {"name", CampaignCatalog::boss_name(kind)},
        {"hp", alive ? double{enemies.enemy_hp[r]} : 0.0},
        {"max_hp", alive ? double{enemies.enemy_max_hp[r]} : 0.0},
        {"radius", radius},
        {"alive", alive},
        {"spawned", is_campaign() ? campaign_boss_spawned : alive},
        {"stage", campaign_stage},
    };
}

// Builds the next endless wave (a campaign hands over to its stage).
void BattleSimulation::_begin_wave() {
    if (is_campaign()) {
        _begin_campaign();
        return;
    }
    wave_kills = 0;
    xp = 0;
    _wave_reward_flags = 0;
    _wave_spawn_index = 0;
    wave_started_at = elapsed;
    // Wave 1 has no delay, so its first entry spawns during this call. Later waves leave the spawn
    // index at 0 and wait two beats.
    wave_spawn_delay = wave > 1 ? 2.0 * BEAT_INTERVAL : 0.0;
    _spawn_cooldown = 0.25;
    _wave_queue.clear();
    _wave_chain_ids.clear();
    _wave_chain_orders.clear();
    _wave_spawn_times.clear();

    // This draw happens even on waves whose kind ignores it. Moving it into the last branch would
    // shift the later random draws for the same generator state.
    const double r = _rng.randf();
    // The easy test comes first and wins ties. Waves 1, 2, 5, 9 and 13 are easy, waves 7 and 14
    // are spikes, and wave 21 is easy because 20 is divisible by 4 although 21 is divisible by 7.
    if (wave <= 2 || (wave - 1) % 4 == 0) {
        wave_kind = WaveKind::easy;
    } else if (wave % 7 == 0) {
        wave_kind = WaveKind::spike;
    } else {
        wave_kind = r < 0.3 ? WaveKind::hard : WaveKind::normal;
    }
    // The strength is fixed from the drawn kind, before a boss wave is relabelled. Wave 10
    // therefore runs at 1.0 or 1.16, and wave 70 at the spike's 1.3.
    _wave_strength = wave_kind_strength(wave_kind);

    const double u = _rng.randf_range(0.92, 1.08);
    // Strength enters as a square root, so a harder wave grows less in number than in strength. On
    // wave 1, 158 * sqrt(0.84) is about 145, and the random factor spreads it over roughly 133 to
    // 156 before the clamp lifts low results to 150.
    const double wanted =
        std::round((157.0 + static_cast<double>(wave)) * u * std::sqrt(_wave_strength));
    int64_t count = static_cast<int64_t>(std::clamp(wanted, static_cast<double>(ENDLESS_MIN_COUNT),
                                                    static_cast<double>(ENDLESS_MAX_COUNT)));
    const bool boss_wave = wave % BOSS_WAVE_EVERY == 0;
    if (boss_wave) count -= 1;  // the boss takes the last place

    const KindPool pool = endless_pool(wave);
    // The budget per place rises with the wave until the 0.6 cap at wave 24. At wave 10 with
    // strength 1.0 and 166 regular places it is 166 * 1.5 = 249.
    double budget = static_cast<double>(count) *
                    (1.25 + std::min(0.6, 0.025 * static_cast<double>(wave))) * _wave_strength;
    int64_t generated = 0;
    while (generated < count) {
        EnemyKind kind = pool.at(_rng.randi_range(0, pool.size - 1));
        int64_t size = 1;
        if (kind == R::TWIN_GUNNER) size = 2;
        if (kind == R::ARMORED_CHAIN) size = _rng.randi_range(3, 4);
        // The check keeps 0.85 of budget for each place after this group. With 10 places left and
        // a budget of 12, a single enemy costing 5 would leave 7, less than 9 * 0.85 = 7.65, so it
        // is replaced. The replacement is not checked again, but it has size 1 and so still fits
        // the count.
        const int64_t left = count - generated;
        // A group that would overrun the count or starve the rest of the
        // budget gives way to a single cheap walker.
        if (size > left || budget - R::info(kind).cost * static_cast<double>(size) <
                               static_cast<double>(left - size) * 0.85) {
            kind = _rng.randf() < 0.4 ? R::RUNNER : R::GRUNT;
            size = 1;
        }
        // Chain id 0 means unchained. The id is taken after the size is final, so a replaced group
        // uses none up.
        const int32_t chain = size >= 2 ? static_cast<int32_t>(_next_chain_id++) : 0;
        for (int64_t k = 0; k < size; ++k) {
            // The queue, chain ids and chain orders are parallel columns and must grow together,
            // because a spawn reads them by the same index.
            _wave_queue.push_back(kind);
            _wave_chain_ids.push_back(chain);
            _wave_chain_orders.push_back(chain > 0 ? static_cast<int32_t>(k) : -1);
        }
        budget -= R::info(kind).cost * static_cast<double>(size);
        generated += size;
    }

    if (boss_wave) {
        const EnemyKind boss = wave == BOSS_WAVE_EVERY
                                   ? R::WARDEN
                                   : LATE_BOSSES[static_cast<size_t>(_rng.randi_range(0, 2))];
        _wave_queue.push_back(boss);
        _wave_chain_ids.push_back(0);
        _wave_chain_orders.push_back(-1);
        // Only the label changes here; the strength and budget already chosen stay in force.
        wave_kind = WaveKind::boss;
    }

    // The total is taken after the boss is queued, so the boss's kill is needed to clear the wave.
    wave_total = static_cast<int64_t>(_wave_queue.size());
    xp_goal = wave_total;
    // Entry 0 is spawned directly, and the index moves to 1 so that it counts as spawned.
    if (wave_spawn_delay <= 0.0 && !_wave_queue.empty()) {
        _spawn_wave_entry(0);
        _wave_spawn_index = 1;
    }
    _emit(BattleEvent::make(BattleEventType::wave, center, center, -1, static_cast<double>(wave))
              .with(EventKey::kind, wave_kind_name(wave_kind))
              .with(EventKey::total, wave_total)
              .with(EventKey::mode, battle_mode_name(mode)));
    // The checkpoint is refreshed last, once the queue, totals and spawn index agree with each
    // other.
    refresh_wave_checkpoint();
}

// Builds the campaign stage's whole spawn plan and begins it.
void BattleSimulation::_begin_campaign() {
    const int stage = static_cast<int>(std::clamp<int64_t>(campaign_stage, 0, 1000));
    const std::optional<StageInfo> info = CampaignCatalog::stage(stage);
    // An unknown stage leaves before anything is reset, so the current wave state stays as it was.
    if (!info) return;

    wave_spawn_delay = 0.0;
    wave_kills = 0;
    xp = 0;
    _wave_reward_flags = 0;
    _wave_spawn_index = 0;
    wave_started_at = elapsed;
    wave_kind = WaveKind::campaign;
    // A difficulty of 7 gives strength 1.0, and 10.5 gives 1.5.
    _wave_strength = info->difficulty / 7.0;
    _wave_queue.clear();
    _wave_chain_ids.clear();
    _wave_chain_orders.clear();
    _wave_spawn_times.clear();

    // One place of the quota is kept for the boss. A quota of 1 or less plans no regular entries,
    // and the stage then consists of the boss alone.
    const int64_t planned = std::max(0, info->quota - 1);
    int64_t remaining = planned;
    while (remaining > 0) {
        // The loop runs only while entries remain, so planned is above zero here. With 100 planned
        // and 75 remaining the fraction is 0.25, which opens the stage 2 kinds.
        const double fraction = 1.0 - static_cast<double>(remaining) / static_cast<double>(planned);
        const KindPool pool = campaign_pool(stage, fraction);
        EnemyKind kind = pool.at(_rng.randi_range(0, pool.size - 1));
        int64_t size = 1;
        if (kind == R::TWIN_GUNNER) size = std::min<int64_t>(remaining, 2);
        if (kind == R::ARMORED_CHAIN) size = std::min(remaining, _rng.randi_range(3, 4));
        // A chain kind cut down to the last free place becomes a GRUNT, so no chain is planned
        // with a single member. An ARMORED_CHAIN cut to two is still kept as a chain.
        if ((kind == R::TWIN_GUNNER || kind == R::ARMORED_CHAIN) && size == 1) kind = R::GRUNT;
        const int32_t chain = size >= 2 ? static_cast<int32_t>(_next_chain_id++) : 0;
        for (int64_t k = 0; k < size; ++k) {
            _wave_queue.push_back(kind);
            _wave_chain_ids.push_back(chain);
            _wave_chain_orders.push_back(chain > 0 ? static_cast<int32_t>(k) : -1);
        }
        remaining -= size;
    }

    // Regular entries come ever faster over the window; the boss cuts in at
    // its own time.
    const size_t n = _wave_queue.size();
    // Dividing by the last index maps the entries onto 0 to 1 with both ends included: of 101
    // entries, entry 50 gets 0.5. The floor of 1 covers a single entry.
    const double last = static_cast<double>(std::max<size_t>(1, n > 0 ? n - 1 : 0));
    for (size_t i = 0; i < n; ++i) {
        _wave_spawn_times.push_back(
            static_cast<float>(CampaignCatalog::regular_spawn_time(static_cast<double>(i) / last)));
    }
    const float boss_time = static_cast<float>(CampaignCatalog::BOSS_SECONDS);
    // The search stops at the first entry due at or after the boss time, so the boss goes ahead of
    // a regular entry due at the same moment. Without such an entry it goes to the end.
    size_t at = 0;
    while (at < n && _wave_spawn_times[at] < boss_time) ++at;
    const auto offset = static_cast<std::ptrdiff_t>(at);
    // All four columns take the insertion at the same offset; missing one would pair later entries
    // with the wrong chain or time.
    _wave_queue.insert(_wave_queue.begin() + offset, info->boss_kind);
    _wave_chain_ids.insert(_wave_chain_ids.begin() + offset, 0);
    _wave_chain_orders.insert(_wave_chain_orders.begin() + offset, -1);
    _wave_spawn_times.insert(_wave_spawn_times.begin() + offset, boss_time);

    wave_total = static_cast<int64_t>(_wave_queue.size());
    xp_goal = wave_total;
    // The first entry spawns now, whatever its scheduled time. With no regular entries this is the
    // boss itself.
    _spawn_wave_entry(0);
    _wave_spawn_index = 1;
    _emit(BattleEvent::make(BattleEventType::wave, center, center, -1,
                            static_cast<double>(campaign_stage))
              .with(EventKey::kind, wave_kind_name(wave_kind))
              .with(EventKey::total, wave_total)
              .with(EventKey::mode, battle_mode_name(mode)));
    refresh_wave_checkpoint();
}

// Seconds after wave_started_at at which queue entry index spawns: a campaign
// keeps its own times, an endless wave spreads evenly over 40 s after its delay.
double BattleSimulation::_scheduled_spawn_time(int64_t index) const {
    // An index outside the campaign's times falls through to the even spread below.
    if (is_campaign() && index >= 0 && index < static_cast<int64_t>(_wave_spawn_times.size())) {
        return _wave_spawn_times[static_cast<size_t>(index)];
    }
    // The first entry falls at the delay and the last one 40 s later; 161 entries are 0.25 s
    // apart. The floor of 1 avoids dividing by zero for a single entry.
    const int64_t n = static_cast<int64_t>(_wave_queue.size());
    return wave_spawn_delay + static_cast<double>(index) * WAVE_SPAWN_SECONDS /
                                  static_cast<double>(std::max<int64_t>(1, n - 1));
}

// Spawns one queue entry, behind its chain's tail when it has one.
void BattleSimulation::_spawn_wave_entry(int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(_wave_queue.size())) return;
    const size_t e = static_cast<size_t>(index);
    const EnemyKind kind = _wave_queue[e];
    const int32_t chain = e < _wave_chain_ids.size() ? _wave_chain_ids[e] : 0;

    int leader = -1;
    std::optional<Vec2> point;
    if (chain > 0) {
        const int32_t tail = _chain_tail_ids.get(chain, -1);
        // If the tail is no longer in the table, leader stays -1. The entry then spawns at a
        // random edge and heads the rest of its chain under the same id.
        leader = tail >= 0 ? enemies.index_of(tail) : -1;
        if (leader >= 0) {
            const size_t l = static_cast<size_t>(leader);
            const Vec2f lp = enemies.enemy_positions[l];
            double dx = lp.x - center.x;
            double dy = lp.y - center.y;
            const double d = std::hypot(dx, dy);
            // A leader on the centre has no outward line; take the one to the right.
            if (d > 0.0) {
                dx /= d;
                dy /= d;
            } else {
                dx = 1.0;
                dy = 0.0;
            }
            const double own =
                kind == R::TWIN_GUNNER ? TWIN_GUNNER_SPAWN_RADIUS : CHAIN_SPAWN_RADIUS;
            // The new link lies on the line from the centre through its leader, farther out. A
            // leader of radius 10 at 100 from the centre puts an ARMORED_CHAIN link at 128 plus
            // CHAIN_GAP. The point is not clamped to the arena.
            const double back = enemies.enemy_radii[l] + own + CHAIN_GAP;
            point = Vec2{lp.x + dx * back, lp.y + dy * back};
        }
    }

    const int i = _spawn_enemy(kind, true, point);
    // A refused spawn leaves the recorded tail alone, so the next entry of the chain still follows
    // the earlier one.
    if (chain == 0 || i < 0) return;

    const size_t s = static_cast<size_t>(i);
    const size_t l = static_cast<size_t>(std::max(0, leader));
    enemies.enemy_chain_ids[s] = chain;
    // The order comes from the living leader, not from the queue's order column, so it restarts at
    // 0 when the chain has lost its tail.
    enemies.enemy_chain_orders[s] = leader >= 0 ? enemies.enemy_chain_orders[l] + 1 : 0;
    enemies.enemy_leader_ids[s] = leader >= 0 ? enemies.enemy_ids[l] : -1;
    // The new enemy becomes the tail that the next entry of this chain looks up.
    _chain_tail_ids.set(chain, enemies.enemy_ids[s]);
    ChainHistory& history = enemies._chain_history[s];
    // The trail restarts with the spawn point as its one sample, so nothing held in this row
    // before can steer the chain.
    history.clear();
    history.push(enemies.enemy_positions[s], static_cast<float>(elapsed));
}

// Opens a queued draft and settles a cleared wave or stage.
void BattleSimulation::_resolve_rewards_and_wave() {
    // This guard keeps a finished stage from being settled and announced again.
    if (campaign_complete) return;
    if (pending_choices.empty() && _queued_drafts > 0) _open_draft();

    if (wave_kills < wave_total) return;
    // Reaching the kill total is not enough while entries still wait in the queue; a campaign also
    // waits for its boss to be defeated.
    if (_wave_spawn_index < static_cast<int64_t>(_wave_queue.size())) return;
    if (is_campaign() && !campaign_boss_defeated) return;

    // Summoned and split enemies go with the wave.
    _clear_enemies();

    if (is_campaign()) {
        campaign_complete = true;
        int64_t stars = 1;
        // The tolerance lets a tiny rounding loss still count as full health. With a maximum of
        // 100, full health earns 3 stars, 75 or more earns 2, and less earns 1.
        if (health >= max_health - 1e-6) {
            stars = 3;
        } else if (health >= 0.75 * max_health) {
            stars = 2;
        }
        campaign_reward_stars = stars;
        _emit(BattleEvent::make(BattleEventType::wave_complete, center, center, -1,
                                static_cast<double>(wave))
                  .with(EventKey::mode, battle_mode_name(mode))
                  .with(EventKey::total, wave_total)
                  .with(EventKey::stars, stars));
        _emit(BattleEvent::make(BattleEventType::campaign_victory, center, center, -1,
                                static_cast<double>(campaign_stage))
                  .with(EventKey::stars, stars)
                  .with(EventKey::hard, campaign_hard));
        return;
    }

    _emit(BattleEvent::make(BattleEventType::wave_complete, center, center, -1,
                            static_cast<double>(wave))
              .with(EventKey::mode, battle_mode_name(mode))
              .with(EventKey::total, wave_total)
              .with(EventKey::stars, int64_t{0}));
    _count_up(battle_energy, 3);
    // Wave 9 leads into the first boss wave, so it mends most of the damage.
    double heal = 35.0;
    // wave still holds the number just cleared, because it advances below. Clearing waves 1 to 8
    // asks for 35, wave 9 for all missing health, and later waves for 25.
    if (wave == 9) {
        heal = max_health - health;
    } else if (wave >= 10) {
        heal = 25.0;
    }
    _heal_core(heal);
    // The number must advance before _begin_wave, which derives the kind, count, pool and boss
    // from it.
    _count_up(wave);
    _begin_wave();
}

// Spawns one enemy (at a random edge without a point); its table index, or -1
// when refused.
int BattleSimulation::_spawn_enemy(int kind, bool quota, std::optional<Vec2> point,
                                   double strength) {
    // The refusals come before the id advances and before any column is written, so a refused
    // spawn leaves no half-filled row and uses up no id.
    if (enemies.full() || !R::is_kind(kind)) return -1;
    if (point && !fits_float(*point)) return -1;
    if (_next_enemy_id > std::numeric_limits<int32_t>::max()) return -1;
    if (!quota) {
        // Summons and splits never take the places the queue still needs.
        const int64_t unspawned =
            std::max<int64_t>(0, static_cast<int64_t>(_wave_queue.size()) - _wave_spawn_index);
        // With 50 campaign entries unspawned, extras are refused once only 20 rows are free; with
        // 5 unspawned, once only 5 are. Queue entries skip this test.
        const int64_t room = is_campaign() ? CAMPAIGN_QUEUE_ROOM : ENDLESS_QUEUE_ROOM;
        if (enemies.size() >= MAX_ENEMIES - std::min(room, unspawned)) return -1;
    }

    const EnemyKindInfo& info = R::info(kind);
    const bool boss = _is_boss(kind);
    const double w = static_cast<double>(wave);
    double hp = 0.0;
    if (is_campaign()) {
        // p is the progress through the spawn window, and a window of zero or less counts as its
        // end. The regular health multiplier is 1 at the start, 2.5 halfway and 5.5 at the end.
        const double p = std::clamp(campaign_spawn_seconds > 0.0
                                        ? (elapsed - wave_started_at) / campaign_spawn_seconds
                                        : 1.0,
                                    0.0, 1.0);
        // The boss ignores both progress and the strength argument: stage 3 at wave strength 1.0
        // gives 1200 + 540 = 1740. Hard mode then triples bosses and regular enemies alike.
        hp = boss ? (1200.0 + 180.0 * static_cast<double>(campaign_stage)) * _wave_strength
                  : info.hit_points * CAMPAIGN_HEALTH_SCALE * _wave_strength *
                        (1.0 + 1.5 * p + 3.0 * p * p) * strength;
        if (campaign_hard) hp *= 3.0;
    } else {
        // The quadratic part begins after wave 10. At wave 20 the bracket is 1 + 1.235 + 1.3 =
        // 3.535, before wave strength and the early-wave factor.
        const double late = std::max(0.0, w - 10.0);
        hp = info.hit_points * (1.0 + 0.065 * (w - 1.0) + 0.013 * late * late) * _wave_strength *
             strength * _early_wave_health_factor();
        // At most one adjustment applies. The escort factor starts at wave 20, so the enemies
        // around the wave 10 boss keep their plain health.
        if (wave <= 3 && !boss) {
            hp *= EARLY_ENDLESS_TEMPO_HEALTH;
        } else if (boss && wave >= 20) {
            hp *= 1.1;
        } else if (wave >= 20 && wave % BOSS_WAVE_EVERY == 0 && !boss) {
            hp *= BOSS_ESCORT_FACTOR;
        }
    }
    double radius = info.radius;
    if (boss) {
        radius = is_campaign() ? CampaignCatalog::boss_radius(static_cast<int>(campaign_stage))
                               : info.radius * 1.4;
    }
    // The speed bonus reaches its cap of 1.5 at wave 42. Unlike health, it uses the wave number in
    // a campaign too.
    const double speed = info.speed * std::min(1.5, 1.0 + 0.012 * w);
    // A strength or wave beyond reason makes no enemy rather than an endless one.
    if (!fits_float(hp) || !fits_float(speed)) return -1;

    const int i = enemies.append(static_cast<int32_t>(_next_enemy_id));
    if (i < 0) return -1;
    ++_next_enemy_id;
    const size_t s = static_cast<size_t>(i);

    Vec2 at;
    if (point) {
        at = *point;
    } else {
        const double left = arena.x + SPAWN_INSET;
        const double right = arena.x + arena.w - SPAWN_INSET;
        const double top = arena.y + SPAWN_INSET;
        const double bottom = arena.y + arena.h - SPAWN_INSET;
        switch (_rng.randi_range(0, 3)) {
            case 0:
                at = {_rng.randf_range(left, right), top};
                break;
            case 1:
                at = {right, _rng.randf_range(top, bottom)};
                break;
            case 2:
                at = {_rng.randf_range(left, right), bottom};
                break;
            default:
                at = {left, _rng.randf_range(top, bottom)};
                break;
        }
    }

    enemies.enemy_positions[s] = {static_cast<float>(at.x), static_cast<float>(at.y)};
    enemies.enemy_hp[s] = static_cast<float>(hp);
    enemies.enemy_max_hp[s] = static_cast<float>(hp);
    enemies.enemy_radii[s] = static_cast<float>(radius);
    enemies.enemy_kinds[s] = kind;
    enemies.enemy_stun[s] = 0.0f;
    float phase = 0.0f;
    if (kind == R::PLATED) phase = 3.0f;  // its plates
    // A random starting phase keeps enemies of these kinds that spawn together from acting in
    // step.
    if (kind == R::DASHER || kind == R::WEAVER) {
        phase = static_cast<float>(_rng.randf_range(0.0, 2.0));
    }
    enemies.enemy_phase[s] = phase;
    // Every enemy starts unchained; _spawn_wave_entry overwrites these three columns afterwards
    // for chain members.
    enemies.enemy_chain_ids[s] = 0;
    enemies.enemy_chain_orders[s] = -1;
    enemies.enemy_leader_ids[s] = -1;
    enemies._enemy_speeds[s] = static_cast<float>(speed);
    enemies._enemy_cooldowns[s] = static_cast<float>(_rng.randf_range(0.3, 1.1));
    enemies._enemy_quota[s] = quota ? 1 : 0;

    if (boss) {
        if (is_campaign()) {
            campaign_boss_spawned = true;
            // boss_info uses this id to find the campaign boss in the table.
            _campaign_boss_id = enemies.enemy_ids[s];
        }
        _emit(BattleEvent::make(BattleEventType::boss, at, center, kind, w)
                  .with(EventKey::name, CampaignCatalog::boss_name(kind))
                  .with(EventKey::radius, radius));
    }
    return i;
}

// Counts a death for the wave; only quota enemies count.
void BattleSimulation::_record_kill(bool quota) {
    if (!quota) return;
    // A wave never counts more kills than it planned, even after a restore that
    // left more of its enemies in the table than it still owed.
    wave_kills = std::min(wave_kills + 1, std::max<int64_t>(wave_total, 0));
    xp = wave_kills;
    _count_up(battle_energy);
    if (is_campaign()) {
        // One draft for every twentieth of the stage's quota.
        const int64_t earned =
            wave_total > 0 ? std::min(CAMPAIGN_DRAFTS, wave_kills * CAMPAIGN_DRAFTS / wave_total)
                           : 0;
        // In a campaign the flags field counts drafts already granted. With a total of 100, the
        // fifth kill earns the first draft. With a total of 10, each kill earns two, which is why
        // this is a loop.
        while (_wave_reward_flags < earned) {
            _wave_reward_flags += 1;
            _queue_draft(DraftKind::regular, 1);
        }
        return;
    }
    // In an endless wave the same field is a one-time mark. Kills stay capped at the total, so
    // without it a further quota kill would queue a second draft.
    if (wave_kills >= wave_total && _wave_reward_flags == 0) {
        _wave_reward_flags = 1;
        _queue_draft(DraftKind::regular, 1);
    }
}

// Endless enemies start weak and catch up over the first waves; 1 in a campaign.
double BattleSimulation::_early_wave_health_factor() const {
    // The factor is 0.4 through wave 3 and climbs to 0.55 at wave 10. It is 0.5 for waves 11 to 14
    // and then grows without a cap: wave 18 gives 0.5 * (1 + 0.12 * 8) = 0.98.
    if (is_campaign()) return 1.0;
    const double w = static_cast<double>(wave);
    if (wave <= 10) return 0.4 + 0.15 * std::clamp((w - 3.0) / 7.0, 0.0, 1.0);
    return 0.5 * (1.0 + 0.12 * std::pow(std::max(0.0, w - 14.0), 1.5));
}

double BattleSimulation::_early_wave_damage_factor() const {
    // Damage moves far less than health: 0.4 through wave 3, 0.45 at wave 10, then a constant
    // 0.55.
    if (is_campaign()) return 1.0;
    const double w = static_cast<double>(wave);
    if (wave <= 10) return 0.4 + 0.05 * std::clamp((w - 3.0) / 7.0, 0.0, 1.0);
    return 0.55;
}

}  // namespace zivolo
