#pragma once

// A data folder that stops taking writes, as a full or read-only disk would.
//
// Made unwritable, the folder loses its write permission, so creating the
// temporary file of a save fails and the old file stays as it was. Root is
// not stopped by permissions; there the same refusal is made where the
// temporary file is opened. A single save file can be refused instead: a
// folder in place of its temporary file makes only that file's writes fail.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_file.hpp"

namespace zivolo {

class DataFolderFaults {
public:
    explicit DataFolderFaults(std::string folder) : _folder(std::move(folder)) {
        auto state = _state;
        const std::string path = _folder;
        AtomicFile::set_fault_hook([state, path](AtomicFile::Step step, size_t) {
            if (step != AtomicFile::Step::Open) return false;
            if (state->writes_left == 0 && !state->unwritable) {
                state->unwritable = true;
                read_only(path, true);
            } else if (state->writes_left > 0) {
                --state->writes_left;
            }
            if (!state->unwritable) return false;
            ++state->refused;
            return geteuid() == 0;
        });
    }
    ~DataFolderFaults() {
        AtomicFile::set_fault_hook({});
        read_only(_folder, false);
        unblock_all();
    }
    DataFolderFaults(const DataFolderFaults&) = delete;
    DataFolderFaults& operator=(const DataFolderFaults&) = delete;

    // Every write from now on is refused.
    void make_unwritable() {
        _state->writes_left = 0;
        _state->unwritable = true;
        read_only(_folder, true);
    }
    // The next `writes` saves go through; from then on the folder refuses.
    void unwritable_after(int writes) {
        if (writes <= 0) {
            make_unwritable();
            return;
        }
        _state->writes_left = writes;
        _state->unwritable = false;
    }
    void make_writable() {
        _state->writes_left = -1;
        _state->unwritable = false;
        read_only(_folder, false);
    }
    // Only this save file (a name in the folder) refuses writes until unblocked.
    void block(std::string_view file) {
        const std::string tmp = (std::filesystem::path(_folder) / file).string() + ".tmp";
        std::filesystem::create_directories(tmp + "/taken");
        _blocked.push_back(tmp);
    }
    void unblock_all() {
        std::error_code ignored;
        for (const std::string& tmp : _blocked) std::filesystem::remove_all(tmp, ignored);
        _blocked.clear();
    }
    // Writes the folder refused so far.
    int refused() const { return _state->refused; }

private:
    struct State {
        int writes_left = -1;  // -1: no limit
        bool unwritable = false;
        int refused = 0;
    };
    static void read_only(const std::string& folder, bool value) {
        namespace fs = std::filesystem;
        const fs::perms all = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec;
        std::error_code ignored;
        fs::permissions(folder, value ? all & ~fs::perms::owner_write : all, ignored);
    }

    std::string _folder;
    std::shared_ptr<State> _state = std::make_shared<State>();
    std::vector<std::string> _blocked;
};

}  // namespace zivolo
