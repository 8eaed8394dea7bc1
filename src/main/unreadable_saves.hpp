#pragma once

// Save files that are there at start-up but do not load: damaged, cut short
// or written by a newer version of the game. Such a file is never replaced
// unseen. It is moved aside at once, next to itself, under a name that says
// it could not be read and when (UTC):
//
//     progression-v1.save.unreadable-20231114T221320Z
//
// and the next save writes a fresh file in its place. Of these copies the
// newest KEPT_COPIES of each file stay; older ones are removed. When the move
// fails the file stays where it is and every save over it is held back (the
// move is tried again first), so the player's only copy is never written over.
//
// The player hears of it once, by the notice of take_notice().

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zivolo {

class UnreadableSaves {
public:
    static constexpr size_t KEPT_COPIES = 3;
    static constexpr std::string_view MARK = ".unreadable-";
    static constexpr double NOTICE_SECONDS = 5.0;

    static constexpr std::string_view KEPT_NOTICE =
        "Сохранение не читается — копия отложена, начинаем заново.";
    static constexpr std::string_view BOTH_KEPT_NOTICE =
        "Сохранения не читаются — копии отложены, начинаем заново.";
    static constexpr std::string_view HELD_NOTICE =
        "Сохранение не читается и не отложено — поверх него не пишем.";
    static constexpr std::string_view BOTH_HELD_NOTICE =
        "Сохранения не читаются и не отложены — поверх них не пишем.";

    // A load of `path` failed. A file that is not there is no refusal;
    // anything else is moved aside now, at `unix_time`.
    void refused(const std::string& path, double unix_time);
    // Whether a save may replace `path`: always, unless a file there was
    // refused and could not be moved aside; that move is tried once more first.
    bool may_write(const std::string& path, double unix_time);
    // What the refusals call for the player to hear, once; empty when none.
    std::string take_notice();

    // Where the copy of `path` kept at `unix_time` goes; attempt 2 to 9 give
    // the names for further copies within the same second.
    static std::string kept_path(const std::string& path, double unix_time, int attempt = 1);
    // Whether `name` is one of the kept copies of the file named `file`.
    static bool is_kept_copy(std::string_view name, std::string_view file);

private:
    bool _keep_aside(const std::string& path, double unix_time);

    // Refused files still in place, which no save may replace.
    std::vector<std::string> _held;
    int _kept = 0;
    int _held_count = 0;
};

}  // namespace zivolo
