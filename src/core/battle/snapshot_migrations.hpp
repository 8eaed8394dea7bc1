#pragma once

// Brings a saved battle of an older version up to the current record, and puts
// a record saved on another tempo onto the current beat grid.
//
// Every migration works on the record in place and returns false to refuse
// it; a refused record is left half-way and must be thrown away, so callers
// work on a copy. No step draws from a battle's random stream. Each value a step
// computes with is checked for its type and range first, and no loop or
// allocation follows a saved count beyond the battle's own caps.

#include <cstdint>
#include <optional>

#include "platform/value.hpp"

namespace zivolo {

class SnapshotMigrations {
public:
    static constexpr int64_t OLDEST_VERSION = 1;
    // Beat length of records up to version 2.
    static constexpr double OLD_BEAT_SECONDS = 0.5;
    // Spawn window of version-5 records; older ones used the current 40 s.
    static constexpr double V5_SPAWN_SECONDS = 50.0;
    // A version-7 campaign saved without its window ran the long one.
    static constexpr double V7_CAMPAIGN_SPAWN_SECONDS = 300.0;
    // Drafts an old record may carry into the queue; far beyond any real run.
    static constexpr int64_t MAX_MIGRATED_DRAFTS = 1024;

    // A record on its way: read from the source until a step first changes
    // it, then from a private copy, so a current record is never copied.
    class Draft {
    public:
        explicit Draft(const Dict& source) : _source(source) {}
        const Dict& record() const { return _copy ? *_copy : _source; }
        Dict& edit() {
            if (!_copy) _copy = _source;
            return *_copy;
        }

    private:
        const Dict& _source;
        std::optional<Dict> _copy;
    };

    // The whole way from a record of any version 1..8 to one ready for
    // validation: migrations, defaults, the core cadence, the spawn window and
    // the beat length. False when a step refuses.
    static bool prepare(Draft& draft);
    // The same on a copy; nothing when a step refuses.
    static std::optional<Dict> prepare(const Dict& source);

    static bool migrate_v1(Dict& record);
    static bool migrate_v2(Dict& record);
    static bool migrate_v3(Dict& record);
    static bool migrate_v4(Dict& record);
    static bool migrate_v5(Dict& record);
    static bool migrate_v6(Dict& record);
    static bool migrate_v7(Dict& record);

    // Keys that records of every version may lack.
    static void apply_defaults(Draft& draft);
    // Moves the central emitter's volleys onto quarter-beats.
    static bool normalize_saved_core_cadence(Draft& draft);
    // Rescales the current wave's progress to the window the battle now uses.
    static bool normalize_spawn_window(Draft& draft, int64_t source_version);
    // Moves beat counters, taps and focus beams onto the current beat length.
    static bool normalize_saved_rhythm(Draft& draft);
};

}  // namespace zivolo
