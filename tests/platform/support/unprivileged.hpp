#pragma once

// Checks against a folder that refuses writes. Root ignores permissions, so
// as root the check runs in a child process that has given up root.

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zivolo::testing {

// Read and enter for everyone, write for no one.
inline void make_read_only(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
}

// The check's result as an unprivileged user (uid 65534 when run as root);
// none when root cannot be given up here. The child reports only this one
// bool: expectations inside it do not reach the test.
inline std::optional<bool> run_unprivileged(const std::function<bool()>& check) {
    if (geteuid() != 0) return check();
    fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        const uid_t nobody = 65534;
        if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
    if (WEXITSTATUS(status) == 2) return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

}  // namespace zivolo::testing
