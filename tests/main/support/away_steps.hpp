#pragma once

// Steps of the tests of time spent away: leaving a battle as the player does,
// and reading and writing the run file of a rig's data folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "main/main.hpp"
#include "main/support/main_access.hpp"
#include "main/support/main_rig.hpp"
#include "platform/atomic_file.hpp"
#include "platform/sdl/label.hpp"
#include "platform/value_codec.hpp"

namespace zivolo {

inline std::string run_path(const std::string& folder) {
    return (std::filesystem::path(folder) / Main::RUN_FILE).string();
}

// The record in the run file; empty when there is none that reads.
inline Dict read_run(const std::string& folder) {
    const std::optional<Bytes> bytes = AtomicFile::read(run_path(folder));
    if (!bytes) return {};
    return ValueCodec::decode_envelope_prefix(*bytes).value_or(Dict{});
}

inline void write_run(const std::string& folder, const Dict& record) {
    const std::optional<Bytes> bytes = ValueCodec::encode_envelope(record);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_TRUE(AtomicFile::write(run_path(folder), *bytes));
}

// An endless battle launched as the hangar would launch it, fought for two
// seconds on the beat, then left: the focus goes, the departure is pinned and
// the run saved. A campaign stage when asked.
inline void leave_battle(MainRig& rig, bool campaign = false) {
    using A = MainTestAccess;
    Main& m = *rig.main;
    if (campaign) {
        ASSERT_TRUE(m.sim.configure_campaign(1));
        m.sim.refresh_wave_checkpoint();
    }
    A::hangar_layer(m)->hide();
    A::modal_layer(m)->hide();
    m.modal_kind.clear();
    m.battle_started = true;
    A::enable_endless_background(m);
    A::request_resume(m);
    rig.run_to_resume();
    for (int i = 0; i < 120; ++i) rig.frame(1.0 / 60.0);
    ASSERT_GT(m.sim.elapsed, 1.5);
    m.on_focus_lost();
    ASSERT_EQ(m.modal_kind, "pause");
    EXPECT_EQ(A::sheet_subtitle(m)->text(), campaign ? "Кампания ждёт твоего возвращения."
                                                     : "Бесконечная оборона продолжается в фоне.");
}

}  // namespace zivolo
