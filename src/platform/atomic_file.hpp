#pragma once

// Whole-file reads and atomic replacement of the save files.
//
// A write goes to the path plus ".tmp": the bytes are written, synced to disk
// and the file closed, each step checked; only then does a rename put it in
// place of the old file, and the folder is synced so the rename survives a
// power cut. When any step before the rename fails, the write returns false,
// the temporary file is removed and the old file is untouched, byte for byte.
// Once the rename has happened the new file is the save, so a folder that
// cannot be synced afterwards does not turn the write into a failure.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/value.hpp"

namespace zivolo {

class AtomicFile {
public:
    // Largest file that read() accepts; our saves are far smaller.
    static constexpr size_t MAX_READ_BYTES = size_t{64} << 20;

    // The whole content of a regular file, or empty when it is missing,
    // unreadable, not a regular file or larger than max_bytes.
    static std::optional<Bytes> read(const std::string& path, size_t max_bytes = MAX_READ_BYTES);
    static bool write(const std::string& path, std::span<const uint8_t> data);

    // Steps of a write, for tests that make one of them fail.
    enum class Step { Open, Write, Sync, Close, Rename, SyncFolder };
    // Called before each step with the bytes written so far; returning true
    // makes that step fail as the system would. At Step::Write the hook is
    // asked before every chunk, so a write can fail midway with part of the
    // data already in the temporary file. An empty hook turns this off.
    using FaultHook = std::function<bool(Step step, size_t bytes_written)>;
    static void set_fault_hook(FaultHook hook);

    // Bytes handed to the system per write call.
    static constexpr size_t WRITE_CHUNK = size_t{64} << 10;
};

}  // namespace zivolo
