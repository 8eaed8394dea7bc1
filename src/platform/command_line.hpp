#pragma once

// The command line the game was started with. Arguments after a lone "--" are
// the user's own (such as "--qa"); those before it are plain arguments.

#include <string>
#include <string_view>
#include <vector>

namespace zivolo {

class CommandLine {
public:
    CommandLine() = default;
    // argv[0], the program's name, is skipped. Null entries are skipped.
    CommandLine(int argc, const char* const* argv);
    explicit CommandLine(std::vector<std::string> args);

    // Everything after the program's name, "--" included.
    const std::vector<std::string>& all() const { return _all; }
    // Arguments before the first lone "--".
    const std::vector<std::string>& plain() const { return _plain; }
    // Arguments after the first lone "--".
    const std::vector<std::string>& user() const { return _user; }

    bool has_user(std::string_view arg) const;
    // True when `arg` is among the plain or the user arguments.
    bool has(std::string_view arg) const;

private:
    std::vector<std::string> _all;
    std::vector<std::string> _plain;
    std::vector<std::string> _user;
};

}  // namespace zivolo
