// Windows command lines split as the system's own splitter does, so that a
// password with blanks or quotes arrives whole from any caller, and where
// each argument stands, so it can be overwritten there.
#include "command_line_cases.h"
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::u16string> values(std::u16string_view line) {
    std::vector<std::u16string> out;
    for (const auto& argument : platform::split_command_line(line)) {
        out.push_back(argument.value);
    }
    return out;
}

TEST(CommandLine, SplitAsTheSystemSplitsIt) {
    for (const auto& c : k_split_cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
        EXPECT_EQ(values(c.line), c.arguments);
    }
}

TEST(CommandLine, EmptyLineHoldsOnlyAnEmptyName) {
    EXPECT_EQ(values(u""), std::vector<std::u16string>{u""});
}

TEST(CommandLine, EachArgumentStandsWhereItWasTypedQuotesAndAll) {
    const std::u16string line = u"q.exe S src \"my \\\"pass\\\" word\"  ";
    const auto split = platform::split_command_line(line);
    ASSERT_EQ(split.size(), 4U);
    EXPECT_EQ(split[3].value, u"my \"pass\" word");
    EXPECT_EQ(line.substr(split[3].begin, split[3].end - split[3].begin),
              u"\"my \\\"pass\\\" word\"");
    EXPECT_EQ(line.substr(split[2].begin, split[2].end - split[2].begin), u"src");
    EXPECT_EQ(split[0].begin, 0U);
    EXPECT_EQ(split[0].end, 5U);
}

} // namespace
