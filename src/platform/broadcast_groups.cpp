/*
 * Keeps the members of all groups in one list in joining order and finds them by linear search.
 * join() hands out the id that leave() takes, and call() works from a snapshot of the list that it
 * checks against the live one.
 */
#include "platform/broadcast_groups.hpp"

#include <algorithm>

namespace zivolo {

BroadcastGroups& BroadcastGroups::shared() {
    static BroadcastGroups groups;
    return groups;
}

BroadcastGroups::MemberId BroadcastGroups::join(std::string_view group, Member member) {
    if (group.empty() || !member) return 0;
    // Ids count up from 1 and are not reused, so an old id cannot remove a later member, and 0
    // stays free to mean failure.
    const MemberId id = _next++;
    _entries.push_back({id, std::string(group), std::move(member)});
    return id;
}

bool BroadcastGroups::leave(MemberId id) {
    const auto it =
        std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.id == id; });
    if (it == _entries.end()) return false;
    _entries.erase(it);
    return true;
}

bool BroadcastGroups::_has(MemberId id) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const Entry& e) { return e.id == id; });
}

int BroadcastGroups::call(std::string_view group, std::string_view call) {
    // A copy, so members may join and leave from inside their answer.
    std::vector<Entry> members;
    for (const Entry& e : _entries) {
        if (e.group == group) members.push_back(e);
    }
    int called = 0;
    for (const Entry& e : members) {
        // A member that left during this call is skipped. One that leaves from its own answer
        // keeps running, because the function being called belongs to the copy.
        if (!_has(e.id)) continue;
        e.member(call);
        ++called;
    }
    return called;
}

int BroadcastGroups::member_count(std::string_view group) const {
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(),
                                          [&](const Entry& e) { return e.group == group; }));
}

}  // namespace zivolo
