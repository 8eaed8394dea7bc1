#pragma once

// Moving, listing and removing files in the save folder, beside AtomicFile's
// whole-file reads and writes.
//
// Every operation reports failure by its result and changes nothing it did
// not say it changed. A move never replaces a file that is already at the new
// name, and the folder is synced after it, so a file moved aside stays moved
// across a power cut.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zivolo {

class SaveFolder {
public:
    // Whether something other than a folder stands at `path`. Also true when
    // the system cannot tell, so that a file which may be there is never taken
    // for a missing one.
    static bool has_file(const std::string& path);
    // Renames `from` to `to` in the same file system, only while nothing
    // stands at `to`. False on any failure, with both names as they were.
    static bool move_new(const std::string& from, const std::string& to);
    // The names of the entries of `folder`, without "." and ".."; empty when
    // the folder cannot be read.
    static std::optional<std::vector<std::string>> names(const std::string& folder);
    // Removes one file (never a folder). False when it is still there.
    static bool remove(const std::string& path);
    // Makes the folder's latest renames durable; failures are ignored, as
    // the renames themselves have happened.
    static void sync(const std::string& folder);

    // "a/b/c.save" gives "a/b" and "c.save"; a bare name lies in ".".
    static std::string folder_of(const std::string& path);
    static std::string name_of(const std::string& path);

    // Operations, for tests that make one of them fail.
    enum class Step { Move, Remove };
    // Called before each step with its path (the source of a move); returning
    // true makes that step fail as the system would. An empty hook turns this off.
    using FaultHook = std::function<bool(Step step, const std::string& path)>;
    static void set_fault_hook(FaultHook hook);
};

}  // namespace zivolo
