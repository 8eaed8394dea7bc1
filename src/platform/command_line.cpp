/*
 * Copies the arguments into owned strings and splits them once, at construction, so later queries
 * only search the finished lists.
 */
#include "platform/command_line.hpp"

#include <algorithm>
#include <utility>

namespace zivolo {

namespace {

std::vector<std::string> collect(int argc, const char* const* argv) {
    std::vector<std::string> args;
    if (argv == nullptr) return args;
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr) args.emplace_back(argv[i]);
    }
    return args;
}

bool contains(const std::vector<std::string>& args, std::string_view arg) {
    // Matches whole arguments only: "--qa=1" is not found by "--qa".
    return std::find(args.begin(), args.end(), arg) != args.end();
}

}  // namespace

CommandLine::CommandLine(int argc, const char* const* argv) : CommandLine(collect(argc, argv)) {}

CommandLine::CommandLine(std::vector<std::string> args) : _all(std::move(args)) {
    auto split = std::find(_all.begin(), _all.end(), "--");
    _plain.assign(_all.begin(), split);
    // Without a separator, split is the end and split + 1 would be invalid. Any later "--" stays
    // among the user arguments.
    if (split != _all.end()) _user.assign(split + 1, _all.end());
}

bool CommandLine::has_user(std::string_view arg) const {
    return contains(_user, arg);
}

bool CommandLine::has(std::string_view arg) const {
    return contains(_plain, arg) || contains(_user, arg);
}

}  // namespace zivolo
