/*
 * Wraps the POSIX file calls for the save folder and turns their errors into plain results. Moves
 * and removals ask one process-wide fault hook before touching the disk. A move then renames
 * without replacing and syncs the folder of the new name, while a removal falls back on
 * nothing_at() to tell a file already missing from a real failure.
 */
#include "platform/save_folder.hpp"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <utility>

namespace zivolo {

namespace {

SaveFolder::FaultHook& fault_hook() {
    static SaveFolder::FaultHook hook;
    return hook;
}

bool injected(SaveFolder::Step step, const std::string& path) {
    const auto& hook = fault_hook();
    return hook && hook(step, path);
}

bool nothing_at(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link still counts as something. ENOTDIR means a
    // parent is not a folder, so nothing can lie below it; other errors, such as a refused
    // permission, prove nothing and give false.
    return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// A rename that refuses to replace; where the file system cannot promise
// that, the name is checked first (only this game writes in its folder).
bool rename_no_replace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // Only these two errors mean the no-replace flag or the call is unsupported. Others, such as
    // EEXIST for a taken name, are final and must not reach the plain rename, which would replace
    // the file.
    if (errno != EINVAL && errno != ENOSYS) return false;
    return nothing_at(to) && ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

void SaveFolder::set_fault_hook(FaultHook hook) {
    fault_hook() = std::move(hook);
}

bool SaveFolder::has_file(const std::string& path) {
    if (path.empty()) return false;
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) return !S_ISDIR(st.st_mode);
    return errno != ENOENT && errno != ENOTDIR;
}

bool SaveFolder::move_new(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty() || from == to) return false;
    if (injected(Step::Move, from) || !rename_no_replace(from, to)) return false;
    sync(folder_of(to));
    return true;
}

std::optional<std::vector<std::string>> SaveFolder::names(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        // Copied into a string, since the next readdir() may overwrite the entry.
        if (name != "." && name != "..") found.emplace_back(name);
    }
    ::closedir(dir);
    return found;
}

bool SaveFolder::remove(const std::string& path) {
    if (path.empty() || injected(Step::Remove, path)) return false;
    // A file that was already missing counts as removed.
    return ::unlink(path.c_str()) == 0 || nothing_at(path);
}

void SaveFolder::sync(const std::string& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string SaveFolder::folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    // "/c.save" lies in "/"; cutting at the slash would give an empty name, which sync() and
    // names() read as the current folder.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string SaveFolder::name_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace zivolo
