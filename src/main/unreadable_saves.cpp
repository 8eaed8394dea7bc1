/*
 * Moves a save that failed to load to a time-stamped name in its own folder and prunes the older
 * copies. refused() tries the move at once and, when it fails, puts the path in _held; may_write()
 * looks there before a save and retries the move. A path that was never refused is writable, so a
 * failed load has to be reported before the next save asks. take_notice() turns the two counters
 * into one message and zeroes them, but leaves _held alone.
 */
#include "main/unreadable_saves.hpp"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <utility>

#include "platform/save_folder.hpp"

namespace zivolo {

namespace {

// "20231114T221320Z": sorts as it happened.
constexpr std::string_view STAMP_SHAPE =
    "dddddddd"
    "T"
    "dddddd"
    "Z";
// Has to stay a single digit, because is_kept_copy() reads the attempt number from one character.
constexpr int MAX_ATTEMPTS = 9;
// The last second of year 9999, so a stamp always has its shape.
constexpr double LAST_STAMP = 253402300799.0;

std::string stamp(double unix_time) {
    // NaN, infinities and times up to zero become 0, and this is settled before the cast, since
    // casting a double that time_t cannot hold is undefined. 1700000000.9 is floored to 1700000000
    // and gives 20231114T221320Z.
    const double t = std::isfinite(unix_time) && unix_time > 0.0
                         ? std::floor(std::min(unix_time, LAST_STAMP))
                         : 0.0;
    const auto seconds = static_cast<time_t>(t);
    struct tm utc {};
    if (::gmtime_r(&seconds, &utc) == nullptr) return "19700101T000000Z";
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// In a shape, 'd' matches one ASCII digit and any other character only itself.
bool has_shape(std::string_view text, std::string_view shape) {
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
    }
    return true;
}

// Beyond the newest KEPT_COPIES of the file's copies, the oldest go. The copy
// just made always stays, even when the clock was set back since the others.
void remove_old_copies(const std::string& path, const std::string& just_kept) {
    const std::string folder = SaveFolder::folder_of(path);
    const std::string file = SaveFolder::name_of(path);
    const std::string newest = SaveFolder::name_of(just_kept);
    auto names = SaveFolder::names(folder);
    if (!names) return;
    std::vector<std::string> older;
    for (std::string& name : *names) {
        if (name != newest && UnreadableSaves::is_kept_copy(name, file)) {
            older.push_back(std::move(name));
        }
    }
    // The stamps have a fixed width with the year first, so name order is time order; within one
    // second the bare name sorts before "-2".
    std::sort(older.begin(), older.end());
    // One of the KEPT_COPIES places belongs to just_kept, which is not in the list. With room 2
    // and four older names, indexes 0 and 1 go. Adding room to i avoids the unsigned wrap that
    // older.size() - room would give for a short list.
    const size_t room = UnreadableSaves::KEPT_COPIES - 1;
    // A copy that cannot be removed just stays; it endangers nothing.
    for (size_t i = 0; i + room < older.size(); ++i) SaveFolder::remove(folder + "/" + older[i]);
}

}  // namespace

std::string UnreadableSaves::kept_path(const std::string& path, double unix_time, int attempt) {
    std::string kept = path + std::string(MARK) + stamp(unix_time);
    if (attempt > 1) {
        kept += '-';
        kept += std::to_string(attempt);
    }
    return kept;
}

bool UnreadableSaves::is_kept_copy(std::string_view name, std::string_view file) {
    // The length test comes first because substr() throws when it starts past the end of the name.
    if (name.size() < file.size() + MARK.size() || name.substr(0, file.size()) != file ||
        name.substr(file.size(), MARK.size()) != MARK) {
        return false;
    }
    std::string_view rest = name.substr(file.size() + MARK.size());
    // Only "-2" to "-9" is cut off, as kept_path() adds no suffix to attempt 1; a name ending in
    // "-1" keeps its 18 characters and fails the 16-character shape.
    if (rest.size() == STAMP_SHAPE.size() + 2 && rest[rest.size() - 2] == '-' &&
        rest.back() >= '2' && rest.back() <= '0' + MAX_ATTEMPTS) {
        rest.remove_suffix(2);
    }
    return has_shape(rest, STAMP_SHAPE);
}

bool UnreadableSaves::_keep_aside(const std::string& path, double unix_time) {
    // A name already taken (two refusals within a second) moves on to the next.
    for (int attempt = 1; attempt <= MAX_ATTEMPTS; ++attempt) {
        const std::string kept = kept_path(path, unix_time, attempt);
        if (SaveFolder::move_new(path, kept)) {
            // Older copies go only after the move has succeeded, so a failed move costs none of
            // them.
            remove_old_copies(path, kept);
            return true;
        }
    }
    return false;
}

void UnreadableSaves::refused(const std::string& path, double unix_time) {
    if (path.empty() || !SaveFolder::has_file(path)) return;
    if (_keep_aside(path, unix_time)) {
        ++_kept;
        return;
    }
    // The counter rises with each refusal, while _held takes a path once, so the single erase in
    // may_write() releases it.
    ++_held_count;
    if (std::find(_held.begin(), _held.end(), path) == _held.end()) _held.push_back(path);
}

bool UnreadableSaves::may_write(const std::string& path, double unix_time) {
    const auto held = std::find(_held.begin(), _held.end(), path);
    if (held == _held.end()) return true;
    // A held file that has since disappeared needs no move and its hold is simply lifted. A retry
    // that succeeds here leaves _kept as it is, so it adds no notice.
    if (SaveFolder::has_file(path) && !_keep_aside(path, unix_time)) return false;
    _held.erase(held);
    return true;
}

std::string UnreadableSaves::take_notice() {
    std::string_view notice;
    // Held files take precedence: with one held and two kept, HELD_NOTICE is returned and the kept
    // count is dropped unseen.
    if (_held_count > 0) {
        notice = _held_count == 1 ? HELD_NOTICE : BOTH_HELD_NOTICE;
    } else if (_kept > 0) {
        notice = _kept == 1 ? KEPT_NOTICE : BOTH_KEPT_NOTICE;
    }
    _kept = 0;
    _held_count = 0;
    return std::string(notice);
}

}  // namespace zivolo
