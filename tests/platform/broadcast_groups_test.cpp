/*
 * Joins callbacks to named groups and checks who hears a call, in what order, and the count that
 * call returns. The id from join is what leave takes to remove that member again.
 */
#include "platform/broadcast_groups.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zivolo {
namespace {

TEST(BroadcastGroups, CallsReachTheGroupsMembersInJoiningOrder) {
    BroadcastGroups groups;
    std::vector<std::string> heard;
    const auto a = groups.join("ui_audio",
                               [&](std::string_view c) { heard.push_back("a:" + std::string(c)); });
    groups.join("other", [&](std::string_view c) { heard.push_back("x:" + std::string(c)); });
    groups.join("ui_audio", [&](std::string_view c) { heard.push_back("b:" + std::string(c)); });

    EXPECT_EQ(groups.call("ui_audio", "play_ui_feedback"), 2);
    // The member of the other group adds nothing, though it joined between these two.
    EXPECT_EQ(heard, (std::vector<std::string>{"a:play_ui_feedback", "b:play_ui_feedback"}));

    EXPECT_TRUE(groups.leave(a));
    EXPECT_FALSE(groups.leave(a)) << "a member leaves once";
    EXPECT_EQ(groups.member_count("ui_audio"), 1);
    EXPECT_EQ(groups.call("nobody", "play_ui_feedback"), 0);
}

TEST(BroadcastGroups, RefusesEmptyNamesAndMembers) {
    BroadcastGroups groups;
    // A refused join returns 0 in place of a member id.
    EXPECT_EQ(groups.join("", [](std::string_view) {}), 0u);
    EXPECT_EQ(groups.join("ui_audio", nullptr), 0u);
    EXPECT_EQ(groups.member_count("ui_audio"), 0);
}

TEST(BroadcastGroups, AMemberThatLeavesDuringACallIsNotCalledAfterwards) {
    BroadcastGroups groups;
    std::vector<std::string> heard;
    // Declared ahead of the first callback, which captures it by reference: the id is known only
    // once the second join has returned.
    BroadcastGroups::MemberId second = 0;
    groups.join("g", [&](std::string_view) {
        heard.push_back("first");
        groups.leave(second);
        groups.join("g", [&](std::string_view) { heard.push_back("late"); });
    });
    second = groups.join("g", [&](std::string_view) { heard.push_back("second"); });

    // Only members actually run are counted: the second left before its turn, and the late one
    // joined while the call was under way.
    EXPECT_EQ(groups.call("g", "c"), 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"first"})) << "joiners wait for the next call";
}

}  // namespace
}  // namespace zivolo
