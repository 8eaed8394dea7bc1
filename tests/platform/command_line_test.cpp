/*
 * Checks how CommandLine splits arguments at the first "--" into plain and user lists, and how
 * lookups search one list or both.
 */
#include "platform/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zivolo;

TEST(CommandLine, SplitsPlainAndUserArguments) {
    using Args = std::vector<std::string>;
    struct Case {
        const char* name;
        Args argv;  // argv[0] included
        Args plain, user;
    };
    const Case cases[] = {
        {"only the program", {"zivolo"}, {}, {}},
        {"plain only", {"zivolo", "--qa", "x"}, {"--qa", "x"}, {}},
        {"user after --", {"zivolo", "a", "--", "--qa"}, {"a"}, {"--qa"}},
        {"second -- is the user's", {"zivolo", "--", "--", "b"}, {}, {"--", "b"}},
        {"trailing --", {"zivolo", "a", "--"}, {"a"}, {}},
    };
    for (const auto& c : cases) {
        // Holds pointers into the strings of c.argv, which outlive the parser in this loop.
        std::vector<const char*> argv;
        for (const auto& a : c.argv) argv.push_back(a.c_str());
        CommandLine line(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.plain(), c.plain) << c.name;
        EXPECT_EQ(line.user(), c.user) << c.name;
    }
}

TEST(CommandLine, FindsArgumentsOnEitherSide) {
    const char* argv[] = {"zivolo", "--windowed", nullptr, "--", "--qa"};
    // The count of 5 includes the null entry, so parsing has to step over it to reach "--" and
    // "--qa" behind it.
    CommandLine line(5, argv);
    EXPECT_TRUE(line.has_user("--qa"));
    EXPECT_FALSE(line.has_user("--windowed"));
    EXPECT_TRUE(line.has("--windowed"));
    EXPECT_TRUE(line.has("--qa"));
    EXPECT_FALSE(line.has("--"));
    EXPECT_EQ(line.all().size(), 3u);  // the null entry is skipped
    // A count of zero with a null array must give no arguments, not a read through the pointer.
    EXPECT_TRUE(CommandLine(0, nullptr).all().empty());
}
