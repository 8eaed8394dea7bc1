/*
 * Drives the game controller on a scratch data folder, closes and reopens it, and checks what the
 * run file and the profile file bring back. Most tests follow one path: play or set up a state,
 * save, change the bytes on disk or make a file step fail, restart, then compare the new
 * controller with the old values. Helpers at the top read and write raw bytes, build small records
 * and switch on failures for as long as an object lives. Other tests skip the disk and hand a
 * record straight to the restoring code, which shows the defaults, clamps and refusals key by key.
 * Tables of cases keep each fault or stored value apart, and SCOPED_TRACE names the row that
 * failed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/main.hpp"
#include "main/support/main_access.hpp"
#include "main/support/main_rig.hpp"
#include "platform/atomic_file.hpp"
#include "platform/save_folder.hpp"
#include "platform/sdl/offscreen_canvas.hpp"
#include "platform/support/unprivileged.hpp"
#include "platform/value_codec.hpp"

namespace zivolo {
namespace {

using Access = MainTestAccess;

// No arguments: a start that reads the saves in the data folder and writes them.
const std::vector<std::string> NORMAL_START = {};
// A start in test mode, which the tests below expect to leave both save files alone.
const std::vector<std::string> TEST_START = {"--", "--qa"};
constexpr const char* SAVE_FAILED = "Не удалось сохранить бой.";

// The controller of `rig` goes and a new one starts on the same data folder,
// as when the game is closed and opened again.
void restart(MainRig& rig, const std::vector<std::string>& args = NORMAL_START) {
    // A Main& taken before this call refers to the controller that is gone, so tests take
    // *rig.main again afterwards.
    rig.restart(args);
}

std::string run_file(MainRig& rig) {
    return (std::filesystem::path(rig.data.path()) / Main::RUN_FILE).string();
}

// A file that cannot be opened gives empty bytes and no error. Comparing the result with bytes
// that are not empty therefore also proves that the file is there.
Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes straight to the path and not through AtomicFile, so the file steps that FaultAt fails do
// not touch it. The stream closes on return, which puts all the bytes on disk before the next
// restart reads them.
void write_file(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A record that cannot be encoded marks the test as failed but does not stop it; the caller goes
// on with empty bytes.
Bytes envelope(const Dict& record) {
    const std::optional<Bytes> bytes = ValueCodec::encode_envelope(record);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(Bytes{});
}

// The smallest record that restores: the schema and a battle.
RunRecord minimal_record(const BattleSimulation& battle) {
    // Tests add or replace single keys on top of this, so the keys they leave out show their
    // defaults.
    return RunRecord{{"schema", 1}, {"battle", battle.snapshot()}};
}

// A battle that has run a few beats with taps, with a cannon in slot 2 and
// the ring turned, so its record holds more than a fresh start.
void play_a_little(MainRig& rig) {
    // The ASSERT lines in here end only this helper, not the test that called it; the test goes on
    // with the failure already recorded.
    Main& m = *rig.main;
    // A normal start waits in the hangar.
    if (m.modal_kind == "hangar") Access::launch_endless(m);
    m.sim.module_levels[0] = 3;
    // The arguments are the module, then the slot: the save test finds module 0 in
    // module_slots[2].
    ASSERT_TRUE(m.sim.equip_module(0, 2));
    rig.run_to_resume();
    // 150 frames of 1/60 second make 2.5 seconds, enough to pass the 2.0 asserted at the end. Taps
    // fall on frames 0, 38, 76 and 114, so there are four.
    for (int i = 0; i < 150; ++i) {
        rig.frame(1.0 / 60.0);
        if (i % 38 == 0) {
            m.sim.trigger_rhythm_pulse(m.music.transport_time());
            Access::dispatch_events(m);
        }
    }
    // Guards the tests that tell a restored battle from a fresh one by its elapsed time, since a
    // fresh one stands at 0.
    ASSERT_GT(m.sim.elapsed, 2.0);
}

std::string in_data(MainRig& rig, const std::string& name) {
    return (std::filesystem::path(rig.data.path()) / name).string();
}

std::string profile_file(MainRig& rig) {
    return in_data(rig, std::string(Main::PROFILE_FILE));
}

// The copies of `file` kept aside in the data folder, oldest first.
std::vector<std::string> kept_copies(MainRig& rig, std::string_view file) {
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(rig.data.path())) {
        const std::string name = entry.path().filename().string();
        // The full form of the name decides, so files that merely start like a kept copy are
        // passed over and stay out of the counts.
        if (UnreadableSaves::is_kept_copy(name, file)) kept.push_back(name);
    }
    // A directory is listed in no promised order. The stamps have a fixed width and begin with the
    // year, so sorting by name sorts by time, and a name ending in "Z-2" comes after the same name
    // ending in "Z".
    std::sort(kept.begin(), kept.end());
    return kept;
}

// "legacy-" and 64 lowercase hexadecimal digits.
bool is_legacy_id(const std::string& id) {
    const std::string prefix = "legacy-";
    // The length is checked first: 7 characters of prefix and 64 digits make exactly 71. That
    // leaves the search below to look only at which characters are used; one uppercase digit is
    // enough to fail it.
    if (id.size() != prefix.size() + 64 || id.compare(0, prefix.size(), prefix) != 0) return false;
    return id.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
}

// Makes one step of every file write fail while it lives.
struct FaultAt {
    explicit FaultAt(AtomicFile::Step failing) {
        // The hook belongs to AtomicFile as a whole, not to one file or controller, so every write
        // made meanwhile asks it. The second argument is ignored: the chosen step fails each time
        // it is reached, so trying again does not help.
        AtomicFile::set_fault_hook(
            [failing](AtomicFile::Step step, size_t) { return step == failing; });
    }
    // Sets an empty hook and does not bring back an earlier one, so two of these must not overlap:
    // the first to go would end the fault of both.
    ~FaultAt() { AtomicFile::set_fault_hook({}); }
    // A copy would clear the hook when it goes, while the first object still counts on it.
    FaultAt(const FaultAt&) = delete;
    FaultAt& operator=(const FaultAt&) = delete;
};

// Makes every move in the save folder fail while it lives.
struct MovesFail {
    MovesFail() {
        // Other steps get false and run as usual, so the folder can still be read and only setting
        // a file aside fails.
        SaveFolder::set_fault_hook([](SaveFolder::Step step, const std::string&) {
            return step == SaveFolder::Step::Move;
        });
    }
    ~MovesFail() { SaveFolder::set_fault_hook({}); }
    // Not copyable for the same reason as FaultAt: the first copy to go would end the fault.
    MovesFail(const MovesFail&) = delete;
    MovesFail& operator=(const MovesFail&) = delete;
};

// ---- Save and load ----------------------------------------------------------------------

TEST(MainRunSave, SaveThenLoadRestoresTheRunExactly) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    play_a_little(rig);
    // The build is captured for the menu only when a battle has started, so without this the build
    // asserted below would be empty.
    m.battle_started = true;
    // From here on most values differ from what a record without the key would give, such as stage
    // 7 against the default 1. A key that was not written or not read would show up as its default
    // after the restart.
    m.auto_build = true;
    m.sound.set_muted(true);
    m.music.set_muted(true);
    m.haptics.enabled = false;
    m.selected_mode = "endless";
    m.selected_stage = 7;
    m.selected_hard = true;
    m.defeat_presented = true;
    m.campaign_result_presented = true;
    m.reward_claimed = true;
    m.last_reward = 12;
    m.boss_rewards_seen = 2;
    // The offline keys are acted on at start-up; their own tests read them back.
    m.resource_details = 123;
    m.resource_cores = 4;
    m.resource_sparks = 5678;
    m.resource_highest_wave = 9;
    m.resource_highest_boss = 5;

    m.paused = true;
    // Both copies are taken before the save and no frame runs in between, so the file must hold
    // exactly this battle and checkpoint.
    const Dict battle = m.sim.snapshot();
    const Dict checkpoint = m.sim.get_wave_checkpoint();
    ASSERT_FALSE(checkpoint.empty());
    const std::string id = m.run_id;
    const std::optional<TowerBuild> build = Access::build_for_menu(m);
    ASSERT_TRUE(build.has_value());
    EXPECT_EQ(build->module_slots[2], 0);
    EXPECT_EQ(build->module_levels[0], 3);
    EXPECT_DOUBLE_EQ(build->ring_angle, m.sim.ring_angle);

    ASSERT_TRUE(Access::save_run(m));
    EXPECT_EQ(Access::run_record(m).get("saved_at").as_real(), rig.clock.unix_time())
        << "with no departure pinned a save is stamped now";

    // Time passes while the game is closed, so the stamp of the save can be told from the time of
    // the new start. The battle must still equal the old snapshot: loading alone does not play the
    // 30 seconds.
    rig.clock.advance_seconds(30.0);
    restart(rig);
    Main& r = *rig.main;
    EXPECT_TRUE(r.paused) << "a restored run never drops straight into battle";
    EXPECT_FALSE(r.resume_pending);
    EXPECT_EQ(r.sim.snapshot(), battle);
    EXPECT_EQ(r.sim.get_wave_checkpoint(), checkpoint);
    EXPECT_EQ(r.run_id, id);
    EXPECT_TRUE(r.auto_build);
    EXPECT_TRUE(r.sound.muted());
    EXPECT_TRUE(r.music.muted());
    EXPECT_FALSE(r.haptics.enabled);
    EXPECT_EQ(r.last_build, build);
    EXPECT_EQ(r.selected_mode, "endless");
    EXPECT_EQ(r.selected_stage, 7);
    EXPECT_TRUE(r.selected_hard);
    EXPECT_TRUE(r.defeat_presented);
    EXPECT_TRUE(r.campaign_result_presented);
    EXPECT_TRUE(r.reward_claimed);
    EXPECT_EQ(r.last_reward, 12);
    EXPECT_EQ(r.boss_rewards_seen, 2);
    EXPECT_EQ(r.resource_details, 123);
    EXPECT_EQ(r.resource_cores, 4);
    EXPECT_EQ(r.resource_sparks, 5678);
    EXPECT_EQ(r.resource_highest_wave, 9);
    EXPECT_EQ(r.resource_highest_boss, 5);
    EXPECT_DOUBLE_EQ(r.offline_saved_at, rig.clock.unix_time() - 30.0)
        << "the last save is the departure of a game that was closed";
    EXPECT_DOUBLE_EQ(r.offline_anchor, 0.0);
    // The baseline is taken from the restored battle, so right after a load the difference between
    // the counters and the baseline is nothing. Kills from before the save do not appear as new
    // ones.
    EXPECT_EQ(ResourceRewards::counters(r.sim), r.resource_baseline);
}

TEST(MainRunSave, TrailingBytesAfterTheRecordAreIgnored) {
    MainRig rig(NORMAL_START);
    play_a_little(rig);
    const Dict battle = rig.main->sim.snapshot();
    ASSERT_TRUE(Access::save_run(*rig.main));
    Bytes bytes = read_file(run_file(rig));
    // The envelope begins with its own length, so the loader can stop after the record. These six
    // bytes lie beyond that length and must neither spoil the load nor change the battle.
    bytes.insert(bytes.end(), {0xde, 0xad, 0xbe, 0xef, 0x00, 0x07});
    write_file(run_file(rig), bytes);

    restart(rig);
    EXPECT_EQ(rig.main->sim.snapshot(), battle);
}

TEST(MainRunSave, AFileThatCannotBeReadLeavesAFreshRun) {
    struct Case {
        const char* name;
        // The file's bytes, made from a good save; nullopt removes the file.
        std::function<std::optional<Bytes>(const Bytes& good, const Dict& battle)> make;
    };
    // Puts the battle of the running game into a minimal record and then sets one key, so just one
    // part of the record is wrong. With "schema" set to 2 the battle is still good, and a refusal
    // can come only from the schema.
    auto with = [](const Dict& battle, const char* key, Value value) {
        RunRecord r = minimal_record(BattleSimulation());
        r.set("battle", battle);
        r.set(key, std::move(value));
        return r;
    };
    const Case cases[] = {
        {"no file", [](const Bytes&, const Dict&) { return std::nullopt; }},
        {"empty file", [](const Bytes&, const Dict&) { return Bytes{}; }},
        {"noise", [](const Bytes&, const Dict&) { return Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9}; }},
        {"cut short",
         [](const Bytes& good, const Dict&) { return Bytes(good.begin(), good.end() - 5); }},
        {"length beyond the file",
         [](const Bytes& good, const Dict&) {
             Bytes b = good;
             // The first four bytes hold the length, so this changes the length and leaves the
             // record itself as it was.
             b[3] = 0x7f;
             return b;
         }},
        {"a damaged byte inside",
         [](const Bytes& good, const Dict&) {
             Bytes b = good;
             // Index 12 lies past the four bytes of length, inside the record. The exclusive or
             // with 0xff flips all eight bits, so the byte changes whatever it held before.
             b[12] ^= 0xff;
             return b;
         }},
        {"schema 2",
         [&](const Bytes&, const Dict& battle) { return envelope(with(battle, "schema", 2)); }},
        {"schema as text",
         [&](const Bytes&, const Dict& battle) { return envelope(with(battle, "schema", "1")); }},
        {"battle refused",
         [&](const Bytes&, const Dict& battle) {
             // The key is still there but holds text. The envelope and the schema are good, so the
             // refusal has to come from the battle itself.
             Dict broken = battle;
             broken.set("health", "full");
             return envelope(with(broken, "schema", 1));
         }},
        {"battle not a record",
         [&](const Bytes&, const Dict& battle) {
             RunRecord r = with(battle, "schema", 1);
             r.set("battle", List{});
             return envelope(r);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig(NORMAL_START);
        play_a_little(rig);
        // Marks the saved run: if the damaged file were partly applied, the new controller would
        // come up muted.
        rig.main->music.set_muted(true);
        const Dict battle = rig.main->sim.snapshot();
        const std::string old_id = rig.main->run_id;
        ASSERT_TRUE(Access::save_run(*rig.main));
        const Bytes good = read_file(run_file(rig));
        const std::optional<Bytes> bytes = c.make(good, battle);
        // A missing optional and empty bytes are different cases. The first removes the file, so
        // there is nothing to keep; the second writes a file of length zero, which counts as
        // unreadable and is kept aside like the others.
        if (bytes) {
            write_file(run_file(rig), *bytes);
        } else {
            std::filesystem::remove(run_file(rig));
        }

        rig.clock.advance_seconds(10.0);
        restart(rig);
        Main& m = *rig.main;
        EXPECT_DOUBLE_EQ(m.sim.elapsed, 0.0) << "a fresh battle";
        EXPECT_NE(m.run_id, old_id) << "a fresh run";
        EXPECT_FALSE(m.music.muted()) << "a fresh run's music plays";
        EXPECT_EQ(m.modal_kind, "hangar") << "a fresh run starts in the hangar";
        EXPECT_TRUE(m.paused);
        const std::vector<std::string> kept = kept_copies(rig, Main::RUN_FILE);
        if (bytes) {
            // Kept aside as it was, and the player told.
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(read_file(in_data(rig, kept[0])), *bytes);
            // The unreadable file is moved, not copied, so its old name is free until the next
            // save.
            EXPECT_FALSE(std::filesystem::exists(run_file(rig)));
            EXPECT_EQ(m.notice_text(), UnreadableSaves::KEPT_NOTICE);
            EXPECT_DOUBLE_EQ(m.toast_remaining, 5.0);
        } else {
            EXPECT_TRUE(kept.empty());
            EXPECT_DOUBLE_EQ(m.notice_opacity(), 0.0) << "a missing file is no refusal";
        }

        // The next save writes a fresh file that reads back.
        ASSERT_TRUE(Access::save_run(m));
        // Reads back the file just written in the same controller, which proves that an earlier
        // refusal does not block later loads.
        EXPECT_TRUE(Access::load_run(m));
        if (bytes) {
            EXPECT_EQ(read_file(in_data(rig, kept[0])), *bytes) << "the copy stays as it was";
        }
    }
}

// ---- Files that cannot be read --------------------------------------------------------

// A profile with a full wallet, written as the game writes it.
Bytes full_profile(MainRig& rig) {
    Progression p;
    // Each amount in the wallet is matched by an equal earned total, as for a player who has spent
    // nothing.
    p.cores = p.total_earned = 77;
    p.details = p.total_details_earned = 4321;
    p.sparks = p.total_sparks_earned = 12345;
    EXPECT_TRUE(p.save(profile_file(rig)));
    return read_file(profile_file(rig));
}

TEST(MainRunSave, AProfileThatCannotBeReadIsKeptAsideAndTheNextSaveWritesAFreshOne) {
    struct Case {
        const char* name;
        std::function<Bytes(const Bytes& good)> make;
    };
    const Case cases[] = {
        {"a damaged byte inside",
         [](const Bytes& good) {
             Bytes b = good;
             // Flips a byte in the middle, so the length at the front stays right and the fault
             // has to be found in the contents.
             b[good.size() / 2] ^= 0xff;
             return b;
         }},
        {"cut short", [](const Bytes& good) { return Bytes(good.begin(), good.end() - 3); }},
        {"written by a newer version",
         [](const Bytes& good) {
             // Decodes the good file, raises only the version by one and encodes it again. The
             // envelope itself is whole, so it is the version that makes the loader refuse.
             Dict record = ValueCodec::decode_envelope_exact(good).value_or(Dict());
             record.set("version", Progression::SAVE_VERSION + 1);
             return envelope(record);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig(NORMAL_START);
        // The good profile is first saved under the real name, then the damaged bytes replace it
        // before the restart.
        const Bytes bytes = c.make(full_profile(rig));
        write_file(profile_file(rig), bytes);

        // The stamp in the kept name is in whole seconds with the fraction dropped: .75 still
        // gives 20Z and is not rounded up to 21Z.
        rig.clock.set_unix_time(1'700'000'000.75);
        restart(rig);
        Main& m = *rig.main;
        EXPECT_EQ(m.profile.snapshot(), Progression().snapshot()) << "a fresh profile";
        EXPECT_DOUBLE_EQ(m.sim.elapsed, 0.0) << "the game starts";
        EXPECT_EQ(m.modal_kind, "hangar");
        EXPECT_EQ(m.notice_text(), UnreadableSaves::KEPT_NOTICE);
        EXPECT_EQ(kept_copies(rig, Main::PROFILE_FILE),
                  (std::vector<std::string>{"progression-v1.save.unreadable-20231114T221320Z"}));
        EXPECT_EQ(read_file(in_data(rig, "progression-v1.save.unreadable-20231114T221320Z")),
                  bytes);
        EXPECT_FALSE(std::filesystem::exists(profile_file(rig)));

        // Told once, for five seconds.
        rig.frame(4.9);
        EXPECT_NEAR(m.notice_opacity(), 0.2, 1e-9);
        rig.frame(0.1);
        EXPECT_DOUBLE_EQ(m.notice_opacity(), 0.0);

        // New kills give the claim something to bank, so the profile is written again under its
        // own name.
        m.sim.kills += 5;
        ASSERT_TRUE(Access::claim_resources(m));
        Progression written;
        ASSERT_TRUE(written.load(profile_file(rig))) << "the next save writes a fresh file";
        EXPECT_EQ(written.snapshot(), m.profile.snapshot());
        EXPECT_EQ(read_file(in_data(rig, "progression-v1.save.unreadable-20231114T221320Z")),
                  bytes);

        // The second start finds a file that reads, so it says nothing and adds no copy beside the
        // one already kept.
        restart(rig);
        EXPECT_DOUBLE_EQ(rig.main->notice_opacity(), 0.0) << "a fresh file reads quietly";
        EXPECT_EQ(rig.main->profile.snapshot(), written.snapshot());
        EXPECT_EQ(kept_copies(rig, Main::PROFILE_FILE).size(), 1u);
    }
}

TEST(MainRunSave, EveryUnreadableStartKeepsItsCopyUpToTheLimit) {
    MainRig rig(NORMAL_START);
    // Names that only look like kept copies are the player's, never removed.
    const std::vector<std::string> foreign = {"progression-v1.save.unreadable-mine",
                                              "progression-v1.save.unreadable-20000101T000000Z.bak",
                                              "run-v1.save.unreadable-20000101T000000"};
    // None of the three has the full form: the first has no time stamp, the second has a tail
    // after it and the third lacks the closing Z.
    for (const std::string& name : foreign) write_file(in_data(rig, name), Bytes{7});

    struct Start {
        const char* name;
        double unix_time;
        const char* stamp;  // of the copy made at this start
        std::vector<std::string> kept;
    };
    // The rows share one folder and build on each other, so their order matters. At most three
    // copies of each file stay, and the fourth start drops the first one. The fifth start falls in
    // the same second as the fourth, since the .5 is dropped, and so takes the ending "-2". In the
    // last row the new copy has the earliest stamp, yet the one removed is the oldest of the
    // others; going by stamps alone would delete the copy just made.
    const Start starts[] = {
        {"first", 1'700'000'000.0, "20231114T221320Z", {"20231114T221320Z"}},
        {"second", 1'700'000'060.0, "20231114T221420Z", {"20231114T221320Z", "20231114T221420Z"}},
        {"third",
         1'700'003'600.0,
         "20231114T231320Z",
         {"20231114T221320Z", "20231114T221420Z", "20231114T231320Z"}},
        {"fourth drops the oldest",
         1'700'086'400.0,
         "20231115T221320Z",
         {"20231114T221420Z", "20231114T231320Z", "20231115T221320Z"}},
        {"again within the same second",
         1'700'086'400.5,
         "20231115T221320Z-2",
         {"20231114T231320Z", "20231115T221320Z", "20231115T221320Z-2"}},
        {"with the clock set back the new copy stays",
         1'600'000'000.0,
         "20200913T122640Z",
         {"20200913T122640Z", "20231115T221320Z", "20231115T221320Z-2"}},
    };
    std::map<std::string, Bytes> written;
    // Gives each damaged file its own last byte, 1 and 2 at the first start and 11 and 12 at the
    // sixth. A copy that was overwritten or ended up under the wrong name then differs from what
    // was written.
    uint8_t serial = 0;
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        // Four bytes of length that promise more than follows: neither loader takes it.
        const Bytes profile = {0x40, 0, 0, 0, ++serial};
        const Bytes run = {0x40, 0, 0, 0, ++serial};
        write_file(profile_file(rig), profile);
        write_file(run_file(rig), run);
        rig.clock.set_unix_time(start.unix_time);
        restart(rig);
        // Two files are refused at one start, but the player gets a single notice that covers
        // both.
        EXPECT_EQ(rig.main->notice_text(), UnreadableSaves::BOTH_KEPT_NOTICE);

        // Entries stay here after their copies are dropped, which does no harm: only the names
        // expected to be kept are looked up.
        written["progression-v1.save.unreadable-" + std::string(start.stamp)] = profile;
        written["run-v1.save.unreadable-" + std::string(start.stamp)] = run;
        std::vector<std::string> profiles;
        std::vector<std::string> runs;
        for (const std::string& s : start.kept) {
            profiles.push_back("progression-v1.save.unreadable-" + s);
            runs.push_back("run-v1.save.unreadable-" + s);
        }
        EXPECT_EQ(kept_copies(rig, Main::PROFILE_FILE), profiles);
        EXPECT_EQ(kept_copies(rig, Main::RUN_FILE), runs);
        for (const std::string& name : profiles) {
            EXPECT_EQ(read_file(in_data(rig, name)), written[name]) << name;
        }
        for (const std::string& name : runs) {
            EXPECT_EQ(read_file(in_data(rig, name)), written[name]) << name;
        }
    }
    for (const std::string& name : foreign) {
        EXPECT_EQ(read_file(in_data(rig, name)), Bytes{7}) << name;
    }
}

TEST(MainRunSave, AFileThatCannotBeKeptAsideIsNeverWrittenOver) {
    struct Case {
        const char* name;
        bool profile;  // else the run file
        const char* failed_notice;
    };
    const Case cases[] = {
        {"profile", true, "Ресурсы ждут сохранения. Повторим автоматически."},
        {"run file", false, SAVE_FAILED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig(NORMAL_START);
        const std::string path = c.profile ? profile_file(rig) : run_file(rig);
        const Bytes damaged = {0x40, 0, 0, 0, 1, 2, 3};
        write_file(path, damaged);
        {
            // The block ends the fault but not the controller started inside it. The same running
            // game, which still holds back its save, can then try the move again below.
            MovesFail fault;
            restart(rig);
            Main& m = *rig.main;
            EXPECT_DOUBLE_EQ(m.sim.elapsed, 0.0) << "the game starts";
            EXPECT_EQ(m.notice_text(), UnreadableSaves::HELD_NOTICE);
            EXPECT_DOUBLE_EQ(m.toast_remaining, 5.0);

            m.sim.kills += 3;
            // The claim reports failure in both rows, so it depends on the run file being written
            // as well as the profile. The notice tells which of the two was held back.
            EXPECT_FALSE(Access::claim_resources(m));
            EXPECT_EQ(m.notice_text(), c.failed_notice);
            // Closing is another way to reach a save, and it must respect the held file too.
            m.on_close_requested();
            EXPECT_EQ(read_file(path), damaged) << "the only copy stays as it was";
            EXPECT_TRUE(kept_copies(rig, SaveFolder::name_of(path)).empty());
        }

        // Once the move succeeds, the copy is kept and the save goes ahead.
        Main& m = *rig.main;
        // No kills are added here, so this is the failed claim tried again. It has to move the
        // damaged file aside before it writes the new one.
        ASSERT_TRUE(Access::claim_resources(m));
        const std::vector<std::string> kept = kept_copies(rig, SaveFolder::name_of(path));
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(read_file(in_data(rig, kept[0])), damaged);
        EXPECT_NE(read_file(path), damaged);
        Progression written;
        // Both files must read back in either row, whichever of them was damaged.
        EXPECT_TRUE(written.load(profile_file(rig)));
        EXPECT_TRUE(Access::load_run(m));
    }
}

TEST(MainRunSave, AnUnwritableFolderLeavesTheUnreadableFileAndTellsThePlayer) {
    MainRig rig(NORMAL_START);
    const Bytes damaged = {0x40, 0, 0, 0, 9};
    write_file(profile_file(rig), damaged);
    // Done after the damaged file is in place, since nothing can be created in the folder from
    // here on.
    zivolo::testing::make_read_only(rig.data.path());
    // Root can write to a read-only folder, so the body has to run without those rights. An empty
    // result means they could not be given up, and the test is skipped because it would prove
    // nothing.
    const std::optional<bool> told = zivolo::testing::run_unprivileged([&] {
        restart(rig);
        Main& m = *rig.main;
        const bool held = m.notice_text() == UnreadableSaves::HELD_NOTICE;
        m.sim.kills += 3;
        // The operands run from left to right: the claim is tried only if the right notice was
        // shown, and the file is read after the claim has failed, so it shows what the attempt
        // left behind.
        return held && !Access::claim_resources(m) && read_file(profile_file(rig)) == damaged;
    });
    if (!told) GTEST_SKIP() << "cannot give up root here";
    EXPECT_TRUE(*told);
    EXPECT_EQ(read_file(profile_file(rig)), damaged);
    EXPECT_TRUE(kept_copies(rig, Main::PROFILE_FILE).empty());
}

TEST(MainRunSave, EveryUnreadableNoticeFitsTheNoticeLine) {
    MainRig rig(NORMAL_START);
    write_file(profile_file(rig), Bytes{0x40, 0, 0, 0, 1});
    restart(rig);
    Main& m = *rig.main;
    OffscreenCanvas screen(540, 960);
    ASSERT_TRUE(screen.ok());
    auto render = [&] {
        Canvas& c = screen.canvas();
        c.begin_frame(1.0f);
        c.clear(Color::from_hex(0x050a14));
        m.draw(c);
        c.end_frame();
    };
    // Draws once with the notice from the real start, before the other texts are put in by hand.
    render();
    EXPECT_TRUE(screen.save_png(std::string(ZIVOLO_BINARY_DIR) + "/main_unreadable_notice.png"));
    const Label* notice = Access::notice(m);
    ASSERT_NE(notice, nullptr);
    // The start above damages only the profile and so shows one of the four texts. The others are
    // set directly, to cover the longer wordings without building each situation.
    for (const std::string_view text :
         {UnreadableSaves::KEPT_NOTICE, UnreadableSaves::BOTH_KEPT_NOTICE,
          UnreadableSaves::HELD_NOTICE, UnreadableSaves::BOTH_HELD_NOTICE}) {
        SCOPED_TRACE(text);
        m.notify(std::string(text), UnreadableSaves::NOTICE_SECONDS);
        // Drawn again before measuring, so the label holds the new text. The text, wrapped to the
        // width of the label, must then be no taller than the label.
        render();
        EXPECT_LE(notice->height_for_width(notice->rect().w), notice->rect().h);
    }
    EXPECT_TRUE(screen.save_png(std::string(ZIVOLO_BINARY_DIR) + "/main_unreadable_held.png"));
}

TEST(MainRunSave, TestModeKeepsNothingAside) {
    MainRig rig(NORMAL_START);
    const Bytes damaged = {0x40, 0, 0, 0, 5};
    write_file(profile_file(rig), damaged);
    write_file(run_file(rig), damaged);
    restart(rig, TEST_START);
    EXPECT_DOUBLE_EQ(rig.main->notice_opacity(), 0.0);
    rig.main->on_close_requested();
    EXPECT_EQ(read_file(profile_file(rig)), damaged);
    EXPECT_EQ(read_file(run_file(rig)), damaged);
    // Exactly the two damaged files remain: no kept copy, no new save and no temporary file.
    EXPECT_EQ(rig.data.entry_count(), 2);
}

// ---- Reading a record --------------------------------------------------------------------

TEST(MainRunSave, ARecordOfSchemaAndBattleAloneTakesTheDefaults) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    // Each setting is turned away from its default first, so the checks below prove that a missing
    // key resets it and does not leave the old value standing.
    m.auto_build = true;
    m.sound.set_muted(true);
    m.music.set_muted(true);
    m.haptics.enabled = false;
    m.battle_started = false;
    m.selected_mode = "endless";
    m.selected_stage = 4;
    m.selected_hard = true;
    BattleSimulation other;
    other.reset(77);
    // The window the controller lays out gives the arena.
    other.configure_arena(m.sim.arena);
    const RunRecord record = minimal_record(other);

    ASSERT_TRUE(Access::restore_run_record(m, record));
    EXPECT_EQ(m.sim.snapshot(), other.snapshot());
    EXPECT_FALSE(m.auto_build);
    EXPECT_FALSE(m.sound.muted());
    EXPECT_FALSE(m.music.muted());
    EXPECT_TRUE(m.haptics.enabled);
    EXPECT_TRUE(m.battle_started);
    EXPECT_EQ(m.selected_mode, "campaign");
    EXPECT_EQ(m.selected_stage, 1);
    EXPECT_FALSE(m.selected_hard);
    EXPECT_FALSE(m.last_build.has_value());
    EXPECT_TRUE(m.offline_summary.empty());
    EXPECT_DOUBLE_EQ(m.offline_saved_at, 0.0);
    EXPECT_TRUE(m.sim.get_wave_checkpoint().empty()) << "no checkpoint stored, none kept";

    // An old file's id comes from its battle: the same battle, the same id.
    EXPECT_TRUE(is_legacy_id(m.run_id)) << m.run_id;
    const std::string legacy = m.run_id;
    // Restoring the same record twice gives the same id, so the id depends on the stored battle
    // and not on the time or on chance.
    ASSERT_TRUE(Access::restore_run_record(m, record));
    EXPECT_EQ(m.run_id, legacy);
    RunRecord empty_id = record;
    empty_id.set("run_id", "");
    ASSERT_TRUE(Access::restore_run_record(m, empty_id));
    EXPECT_EQ(m.run_id, legacy) << "an empty id is no id";
    other.reset(78);
    ASSERT_TRUE(Access::restore_run_record(m, minimal_record(other)));
    EXPECT_NE(m.run_id, legacy) << "another battle, another id";
}

TEST(MainRunSave, ARefusedRecordChangesNothing) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    play_a_little(rig);
    m.auto_build = true;
    const Dict battle = m.sim.snapshot();
    const std::string id = m.run_id;
    BattleSimulation other;
    other.reset(5);
    RunRecord broken = minimal_record(other);
    // These two keys are good in themselves and differ from the running game. If they were applied
    // before the battle was checked, the refused record would leave a trace here.
    broken.set("auto_build", false);
    broken.set("run_id", "someone-else");
    Dict bad_battle = other.snapshot();
    // A battle without this key is refused as a whole; the loader does not fill in a value for it.
    bad_battle.erase("health");
    broken.set("battle", bad_battle);

    EXPECT_FALSE(Access::restore_run_record(m, broken));
    EXPECT_EQ(m.sim.snapshot(), battle);
    EXPECT_TRUE(m.auto_build);
    EXPECT_EQ(m.run_id, id);
}

TEST(MainRunSave, StoredValuesAreReadWithTheirDefaultsAndClamps) {
    struct Case {
        const char* name;
        const char* key;
        Value stored;
        std::function<void(const Main&)> expect;
    };
    // Both need a case of their own: NaN fails an ordered comparison, while infinity passes a
    // plain test for being above zero.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TowerBuild good_build;
    // Holds module 11 in the last slot, which is accepted, while the copy below with 12 is
    // refused. Each spoiled copy changes one field of this build, so the refusal can be traced to
    // it.
    good_build.module_slots = {3, -1, -1, -1, -1, 11};
    good_build.module_levels[3] = 2;
    good_build.ring_angle = 1.25;
    Dict five_slots = good_build.to_dict();
    five_slots.set("module_slots", Int32Array{3, -1, -1, -1, -1});
    Dict slot_twelve = good_build.to_dict();
    slot_twelve.set("module_slots", Int32Array{12, -1, -1, -1, -1, -1});
    Dict endless_angle = good_build.to_dict();
    endless_angle.set("ring_angle", inf);

    // Numbers of the right type are clamped: stage 14 becomes 10 and stage -3 becomes 1. A wrong
    // type gives the default, so the real 5.0 reads as stage 1 and not 5. The save time is the
    // exception that takes both whole and real numbers. A faulty build is dropped entirely and not
    // repaired. The total of 4'000'000'000'000'000'000 still fits in 64 signed bits, so it is the
    // cap that lowers it and not an overflow.
    const Case cases[] = {
        {"stage 14", "selected_stage", 14, [](const Main& m) { EXPECT_EQ(m.selected_stage, 10); }},
        {"stage -3", "selected_stage", -3, [](const Main& m) { EXPECT_EQ(m.selected_stage, 1); }},
        {"stage as real", "selected_stage", 5.0,
         [](const Main& m) { EXPECT_EQ(m.selected_stage, 1); }},
        {"mode arena", "selected_mode", "arena",
         [](const Main& m) { EXPECT_EQ(m.selected_mode, "campaign"); }},
        {"mode endless", "selected_mode", "endless",
         [](const Main& m) { EXPECT_EQ(m.selected_mode, "endless"); }},
        {"saved_at -5", "saved_at", -5.0,
         [](const Main& m) { EXPECT_DOUBLE_EQ(m.offline_saved_at, 0.0); }},
        {"saved_at 0", "saved_at", 0,
         [](const Main& m) { EXPECT_DOUBLE_EQ(m.offline_saved_at, 0.0); }},
        {"saved_at NaN", "saved_at", nan,
         [](const Main& m) { EXPECT_DOUBLE_EQ(m.offline_saved_at, 0.0); }},
        {"saved_at infinite", "saved_at", inf,
         [](const Main& m) { EXPECT_DOUBLE_EQ(m.offline_saved_at, 0.0); }},
        {"saved_at as text", "saved_at", "1700000000",
         [](const Main& m) { EXPECT_DOUBLE_EQ(m.offline_saved_at, 0.0); }},
        {"saved_at whole seconds", "saved_at", 1'699'999'000,
         [](const Main& m) { EXPECT_DOUBLE_EQ(m.offline_saved_at, 1'699'999'000.0); }},
        {"saved_at real", "saved_at", 1'699'999'000.5,
         [](const Main& m) { EXPECT_DOUBLE_EQ(m.offline_saved_at, 1'699'999'000.5); }},
        {"last_reward -7", "last_reward", -7, [](const Main& m) { EXPECT_EQ(m.last_reward, 0); }},
        {"boss_rewards_seen -2", "boss_rewards_seen", -2,
         [](const Main& m) { EXPECT_EQ(m.boss_rewards_seen, 0); }},
        {"muted as int", "muted", 1, [](const Main& m) { EXPECT_FALSE(m.sound.muted()); }},
        {"haptics off", "haptics_enabled", false,
         [](const Main& m) { EXPECT_FALSE(m.haptics.enabled); }},
        {"battle not started", "battle_started", false,
         [](const Main& m) { EXPECT_FALSE(m.battle_started); }},
        {"rewards pending without a summary", "offline_needs_rewards", true,
         [](const Main& m) { EXPECT_FALSE(m.offline_needs_rewards); }},
        {"summary not a record", "offline_summary", List{Value(1)},
         [](const Main& m) { EXPECT_TRUE(m.offline_summary.empty()); }},
        {"endless rule on an endless battle", "offline_endless_started", true,
         [](const Main& m) { EXPECT_TRUE(m.offline_endless_started); }},
        {"endless rule as int", "offline_endless_started", 1,
         [](const Main& m) { EXPECT_FALSE(m.offline_endless_started); }},
        {"good build", "last_build", good_build.to_dict(),
         [good_build](const Main& m) { EXPECT_EQ(m.last_build, good_build); }},
        {"build of 5 slots", "last_build", five_slots,
         [](const Main& m) { EXPECT_FALSE(m.last_build.has_value()); }},
        {"build with slot 12", "last_build", slot_twelve,
         [](const Main& m) { EXPECT_FALSE(m.last_build.has_value()); }},
        {"build at an infinite angle", "last_build", endless_angle,
         [](const Main& m) { EXPECT_FALSE(m.last_build.has_value()); }},
        {"highest wave -4", "resource_highest_wave", -4,
         [](const Main& m) { EXPECT_EQ(m.resource_highest_wave, 0); }},
        {"total above the cap", "resource_sparks", int64_t{4'000'000'000'000'000'000},
         [](const Main& m) { EXPECT_EQ(m.resource_sparks, Progression::MAX_TOTAL); }},
        {"negative total", "resource_cores", -9,
         [](const Main& m) { EXPECT_EQ(m.resource_cores, 0); }},
    };
    // One controller serves all the rows. Keys missing from a record go back to their defaults, so
    // a value from one row does not carry over into the next.
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunRecord record = minimal_record(m.sim);
        record.set(c.key, c.stored);
        // Even a bad value leaves the record as a whole accepted; only the schema and the battle
        // can have it refused in these tests.
        ASSERT_TRUE(Access::restore_run_record(m, record));
        c.expect(m);
    }
}

TEST(MainRunSave, TheEndlessRuleNeedsAStartedEndlessBattle) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    BattleSimulation campaign;
    campaign.reset(3);
    ASSERT_TRUE(campaign.configure_campaign(2));
    // The rule needs two things, and each half of the test takes away one: here the battle is a
    // campaign, and below it is an endless one that has not started.
    RunRecord record = minimal_record(campaign);
    record.set("offline_endless_started", true);
    ASSERT_TRUE(Access::restore_run_record(m, record));
    EXPECT_FALSE(m.offline_endless_started) << "a campaign never runs in the background";

    record = minimal_record(BattleSimulation());
    record.set("offline_endless_started", true);
    record.set("battle_started", false);
    ASSERT_TRUE(Access::restore_run_record(m, record));
    EXPECT_FALSE(m.offline_endless_started) << "nothing was launched yet";
}

TEST(MainRunSave, RunTotalsNeverFallBelowTheProfileLedger) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    const std::string id = "1700000000000-10000000-42";
    // The first claim for this id, so the full 800 is credited. It fills the ledger that the
    // stored totals are compared with.
    ASSERT_EQ(m.profile.claim_resources(id, 800, 30, 0, 0, 2000).details, 800);
    m.profile.highest_wave = 12;
    m.profile.highest_boss_wave = 10;
    RunRecord record = minimal_record(m.sim);
    // The ledger is kept by run id, so the record must carry the same id to meet the claim made
    // above.
    record.set("run_id", id);
    record.set("resource_details", 500);
    record.set("resource_sparks", 2500);
    record.set("resource_presented_details", 900);
    record.set("resource_presented_sparks", 700);
    record.set("resource_highest_wave", 15);
    record.set("resource_highest_boss", 3);

    // Totals take the larger of file and ledger: details from 500 and 800 give 800, sparks from
    // 2500 and 2000 give 2500. Amounts shown take the smaller of the stored amount and that total:
    // 900 against 800 gives 800, and 700 stays 700. The highest waves also take the larger value,
    // so 15 beats 12 and 10 beats 3.
    ASSERT_TRUE(Access::restore_run_record(m, record));
    EXPECT_EQ(m.resource_details, 800) << "the ledger's total wins over an older file";
    EXPECT_EQ(m.resource_cores, 30) << "a missing total is the ledger's";
    EXPECT_EQ(m.resource_sparks, 2500) << "a file ahead of the ledger keeps its total";
    EXPECT_EQ(m.resource_presented_details, 800) << "never more shown than credited";
    EXPECT_EQ(m.resource_presented_cores, 30) << "a missing amount shown is all credited";
    EXPECT_EQ(m.resource_presented_sparks, 700);
    EXPECT_EQ(m.resource_highest_wave, 15);
    EXPECT_EQ(m.resource_highest_boss, 10);
}

TEST(MainRunSave, MissingBossCountFollowsTheBattleRecordVersion) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    BattleSimulation battle;
    battle.reset(3);
    battle.bosses_killed = 2;
    // Three outcomes can be told apart: 9 would be left over from before, 2 would be taken from
    // the bosses killed, and 0 is the default expected here.
    m.boss_rewards_seen = 9;
    ASSERT_TRUE(Access::restore_run_record(m, minimal_record(battle)));
    EXPECT_EQ(m.boss_rewards_seen, 0) << "a current battle record without the count";
}

// ---- Writing --------------------------------------------------------------------------------

TEST(MainRunSave, TestModeWritesNothingAndReadsNothing) {
    MainRig rig(NORMAL_START);
    play_a_little(rig);
    ASSERT_TRUE(Access::save_run(*rig.main));
    const Bytes saved = read_file(run_file(rig));
    // The run file and the profile its launch banked into.
    const int files = rig.data.entry_count();

    restart(rig, TEST_START);
    Main& m = *rig.main;
    EXPECT_DOUBLE_EQ(m.sim.elapsed, 0.0) << "test mode always starts a fresh battle";
    // Makes this battle differ from the saved one, so a write that did happen would show in the
    // bytes of the file.
    m.sim.module_levels[1] = 1;
    EXPECT_TRUE(Access::save_run(m)) << "a save in test mode reports success";
    // Losing focus and closing both save in a normal start, so both are tried here after the
    // direct save.
    m.on_focus_lost();
    m.on_close_requested();
    EXPECT_EQ(read_file(run_file(rig)), saved);
    EXPECT_EQ(rig.data.entry_count(), files);
}

TEST(MainRunSave, AFailedWriteKeepsTheOldFileAndTellsThePlayer) {
    struct Case {
        const char* name;
        AtomicFile::Step step;
        bool saved;
    };
    const Case cases[] = {
        {"open", AtomicFile::Step::Open, false},
        {"write", AtomicFile::Step::Write, false},
        {"sync", AtomicFile::Step::Sync, false},
        {"close", AtomicFile::Step::Close, false},
        {"rename", AtomicFile::Step::Rename, false},
        // Once renamed the new file is the save.
        {"folder sync", AtomicFile::Step::SyncFolder, true},
    };
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    play_a_little(rig);
    ASSERT_TRUE(Access::save_run(m));
    const int files = rig.data.entry_count();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes old_file = read_file(run_file(rig));
        // Clears the notice of the row before, and the short frame lets the controller act on it.
        // A notice seen after the save then belongs to this row.
        m.toast_remaining = 0.0;
        rig.frame(0.05);
        ASSERT_DOUBLE_EQ(m.notice_opacity(), 0.0);
        {
            FaultAt fault(c.step);
            EXPECT_EQ(Access::save_run(m), c.saved);
        }
        if (c.saved) {
            // Frames have run since the last good save, so a file that was really replaced shows
            // it by its bytes. The step that failed comes after the rename, and the player is told
            // nothing.
            EXPECT_NE(read_file(run_file(rig)), old_file);
            EXPECT_DOUBLE_EQ(m.notice_opacity(), 0.0);
        } else {
            EXPECT_EQ(read_file(run_file(rig)), old_file) << "the old file byte for byte";
            EXPECT_EQ(m.notice_text(), SAVE_FAILED);
            EXPECT_DOUBLE_EQ(m.toast_remaining, 4.0);
        }
        // The count was taken after a good save, so a temporary file that was not cleaned up after
        // a failed step would raise it.
        EXPECT_EQ(rig.data.entry_count(), files) << "no temporary file is left behind";
    }

    // A lifecycle save that fails tells the player the same way.
    FaultAt fault(AtomicFile::Step::Rename);
    // Removes the notice left from earlier, so the text checked below comes from the lifecycle
    // save. The fault was declared after the rig and so goes first, which means the controller is
    // destroyed with writes working again.
    m.toast_remaining = 0.0;
    m.on_focus_lost();
    EXPECT_EQ(m.notice_text(), SAVE_FAILED);
}

TEST(MainRunSave, SavesDuringACatchUpWriteTheRunBeforeIt) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    play_a_little(rig);
    m.battle_started = true;
    // Puts the departure 600 seconds back. While the anchor is set, a record is stamped with it
    // and not with the present time, as the assertion on saved_at confirms.
    const double departure = rig.clock.unix_time() - 600.0;
    m.offline_anchor = departure;
    RunRecord origin = Access::run_record(m);
    ASSERT_DOUBLE_EQ(origin.get("saved_at").as_real(), departure);
    const Dict before = m.sim.snapshot();
    // Builds by hand the state in the middle of a catch-up: the anchor is cleared, and the
    // departure lives on only in the saved_at of the origin record.
    m.offline_anchor = 0.0;
    m.offline_origin_record = origin;
    m.offline_calculating = true;

    // The battle moves on as the catch-up plays the absence.
    m.sim.step(Main::STEP);
    m.sim.drain_events();
    ASSERT_NE(m.sim.snapshot(), before);
    // The battle has moved on, yet the save must write the origin record unchanged. A half-played
    // absence on disk would pair an advanced battle with the old departure, and the next start
    // would count that time twice.
    ASSERT_TRUE(Access::save_run(m));
    const std::optional<Dict> written =
        ValueCodec::decode_envelope_prefix(read_file(run_file(rig)));
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, origin);

    // Losing focus cuts the catch-up short: the run before it comes back and
    // the first departure stays pinned.
    m.on_focus_lost();
    EXPECT_FALSE(m.offline_calculating);
    EXPECT_TRUE(m.offline_origin_record.empty());
    EXPECT_EQ(m.sim.snapshot(), before);
    // The pin goes back to the time 600 seconds ago. Stamped with the present time, the run would
    // lose the absence that the catch-up had not finished.
    EXPECT_DOUBLE_EQ(m.offline_anchor, departure);
    EXPECT_DOUBLE_EQ(m.offline_saved_at, departure);
    const std::optional<Dict> after = ValueCodec::decode_envelope_prefix(read_file(run_file(rig)));
    ASSERT_TRUE(after.has_value());
    EXPECT_DOUBLE_EQ(after->get("saved_at").as_real(), departure);
    EXPECT_EQ(after->get("battle"), Value(before));
}

TEST(MainRunSave, TheMenuBuildIsCapturedOnlyOnceABattleStarted) {
    MainRig rig(NORMAL_START);
    Main& m = *rig.main;
    m.sim.module_levels[4] = 2;
    ASSERT_TRUE(m.sim.equip_module(4, 0));
    m.battle_started = false;
    EXPECT_FALSE(Access::build_for_menu(m).has_value());
    // The key is still written before a battle starts, but it holds an empty record.
    EXPECT_TRUE(Access::run_record(m).get("last_build").dict()->empty());

    // Only this flag changes between the two halves. The module was equipped all along, so the
    // flag alone decides whether the build is captured.
    m.battle_started = true;
    const std::optional<TowerBuild> build = Access::build_for_menu(m);
    ASSERT_TRUE(build.has_value());
    EXPECT_EQ(build->module_slots[0], 4);
    EXPECT_EQ(build->module_levels[4], 2);
    EXPECT_EQ(Access::run_record(m).get("last_build"), Value(build->to_dict()));
}

}  // namespace
}  // namespace zivolo
