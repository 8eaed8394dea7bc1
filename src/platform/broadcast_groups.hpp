#pragma once

// Named groups for broadcast calls: a control asks every member of a group
// to do something by the call's name ("ui_audio" / "play_ui_feedback"), so a
// button can ask for the interface click without holding whoever plays it.
//
// Everything runs on the one interface thread. A member may join or leave
// groups while a call is going out: call() reaches the members that were in
// the group when it began, except those that left in the meantime.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zivolo {

class BroadcastGroups {
public:
    using MemberId = uint64_t;
    // Answers one call by its name; calls it does not know it ignores.
    using Member = std::function<void(std::string_view call)>;

    // The application's groups.
    static BroadcastGroups& shared();

    // Adds a member at the end of `group`; 0 (nothing joined) for an empty
    // group name or an empty member.
    MemberId join(std::string_view group, Member member);
    // False when no member has this id.
    bool leave(MemberId id);
    // Hands `call` to every member of `group` in joining order; how many.
    int call(std::string_view group, std::string_view call);
    int member_count(std::string_view group) const;

private:
    struct Entry {
        MemberId id = 0;
        std::string group;
        Member member;
    };
    bool _has(MemberId id) const;

    std::vector<Entry> _entries;
    MemberId _next = 1;
};

}  // namespace zivolo
