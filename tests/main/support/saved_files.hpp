#pragma once

// The two save files of a data folder, read back fresh from the disk: the
// profile into a new Progression, the run file's record, and both as bytes.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "core/battle/battle_simulation.hpp"
#include "core/profile/progression.hpp"
#include "main/main.hpp"
#include "platform/atomic_file.hpp"
#include "platform/value_codec.hpp"

namespace zivolo {

struct SavedFiles {
    explicit SavedFiles(std::string folder) : folder(std::move(folder)) {}

    std::string run_path() const {
        return (std::filesystem::path(folder) / Main::RUN_FILE).string();
    }
    std::string profile_path() const {
        return (std::filesystem::path(folder) / Main::PROFILE_FILE).string();
    }

    // None when the file is missing or does not load.
    std::optional<Progression> profile() const {
        Progression p;
        if (!p.load(profile_path())) return std::nullopt;
        return p;
    }
    std::optional<RunRecord> run() const {
        const std::optional<Bytes> bytes = AtomicFile::read(run_path());
        if (!bytes) return std::nullopt;
        return ValueCodec::decode_envelope_prefix(*bytes);
    }
    // The battle the run file holds, restored into a battle of its own.
    std::optional<BattleSimulation> battle() const {
        const std::optional<RunRecord> record = run();
        if (!record) return std::nullopt;
        const Dict* data = record->get("battle").dict();
        BattleSimulation b;
        if (!data || !b.restore(*data)) return std::nullopt;
        return b;
    }
    // Empty for a missing file.
    static Bytes bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Bytes run_bytes() const { return bytes(run_path()); }
    Bytes profile_bytes() const { return bytes(profile_path()); }

    std::string folder;
};

}  // namespace zivolo
