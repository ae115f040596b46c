// The splitter agrees with the system's own, CommandLineToArgvW, on every
// command line of the table.
#include "command_line_cases.h"
#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

namespace {

// The text is copied unit by unit in both directions, because wchar_t is as wide as char16_t on
// Windows yet a separate type. The system returns one block holding both the pointers and the
// strings, so a single LocalFree releases it, and null is allowed there.
std::vector<std::u16string> system_split(const std::u16string& line) {
    const std::wstring wide(line.begin(), line.end());
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(wide.c_str(), &count);
    std::vector<std::u16string> out;
    for (int i = 0; arguments != nullptr && i < count; ++i) {
        const std::wstring argument(arguments[i]);
        out.emplace_back(argument.begin(), argument.end());
    }
    ::LocalFree(arguments);
    return out;
}

TEST(CommandLineOnWindows, SystemSplitterAgrees) {
    // An empty line would not agree here: the system answers it with the running program's path.
    for (const auto& c : k_split_cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
        std::vector<std::u16string> ours;
        for (const auto& argument : platform::split_command_line(c.line)) {
            ours.push_back(argument.value);
        }
        EXPECT_EQ(ours, system_split(c.line));
    }
}

} // namespace
