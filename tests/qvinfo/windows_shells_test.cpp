// The commands qvinfo prints for the Windows shells: cmd.exe lines that the
// Windows decoder's splitter reads back as their words with every cmd.exe
// metacharacter inside cmd.exe's quotes and no variable to expand, and
// PowerShell's lines as a table, there being no PowerShell here to run them.
#include "platform/command_line.h"
#include "platform/wtf8.h"
#include "qvinfo/windows_shells.h"
#include "screen/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Awkward passwords as the Windows programs get them typed.
const std::vector<std::string> k_awkward = {
    "pyCUUUr",
    "it's 50% & \"more\"",
    "%FOO%",
    "a%CD%b%",
    "^caret^^ (x) <y> |z|",
    "\"",
    "a\"b\"c",
    "",
    "x\\\"",
    "dir\\ x\\",
    "\\\\\"\\",
    "!bang!",
    "\"&\"&\"%\"",
    "  two  blanks ",
    "\xC3\xBC\xE2\x96\x88 \xC2\xA0",
    "%\"%",
    "\"%%\"",
};

// What the splitter gives for `line`, past the program's name.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    const auto units = platform::from_wtf8(line);
    EXPECT_TRUE(units.has_value());
    for (const auto& a : platform::split_command_line(*units)) {
        words.push_back(platform::to_wtf8(a.value));
    }
    return words;
}

TEST(WindowsShells, CmdLinesKeepMetacharactersQuotedAndSplitBackWhole) {
    for (const std::string& password : k_awkward) {
        SCOPED_TRACE(password);
        const std::vector<std::string> args{"S", "my (old) & 50% notes.qvc", "out", password};
        const auto line = qvinfo::cmd_line("qvdecode", args);
        ASSERT_FALSE(line.text.empty()) << line.none;
        std::vector<std::string> expected{"qvdecode"};
        expected.insert(expected.end(), args.begin(), args.end());
        EXPECT_EQ(split_words(line.text), expected) << line.text;
        // cmd.exe quotes from each " to the next, whatever a backslash says.
        bool quoted = false;
        for (std::size_t i = 0; i < line.text.size(); ++i) {
            const char c = line.text[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (std::string_view("&|<>()^").find(c) != std::string_view::npos) {
                EXPECT_TRUE(quoted) << "unquoted " << c << " at " << i << " in " << line.text;
            } else if (c == '%') {
                EXPECT_EQ(line.text[i + 1], '"')
                    << "a variable's name at " << i << ": " << line.text;
            }
        }
    }
    EXPECT_EQ(qvinfo::cmd_line("qvdecode", {"S", "report.qvc", "report", "pyCUUUr"}).text,
              "qvdecode S report.qvc report pyCUUUr");
    EXPECT_EQ(qvinfo::cmd_line("C:\\Program Files\\qv\\qvdecode.exe", {"X", "a b", "50%"}).text,
              "\"C:\\Program Files\\qv\\qvdecode.exe\" X \"a b\" 50%\"\"");
}

TEST(WindowsShells, CmdLinePastItsLimitIsNone) {
    const std::string program = "qvdecode";
    const std::string fits(qvinfo::k_longest_cmd_line - program.size() - 1, 'a');
    EXPECT_EQ(qvinfo::cmd_line(program, {fits}).text.size(), qvinfo::k_longest_cmd_line);
    const auto over = qvinfo::cmd_line(program, {fits + "a"});
    EXPECT_TRUE(over.text.empty());
    EXPECT_NE(over.none.find("8191"), std::string::npos) << over.none;
    // Counted in UTF-16 units, as cmd.exe counts: a code page 437 glyph is one.
    const std::string glyphs(3 * (qvinfo::k_longest_cmd_line - program.size() - 1), '\0');
    std::string blocks;
    while (blocks.size() < glyphs.size()) {
        blocks += "\xE2\x96\x88";
    }
    EXPECT_FALSE(qvinfo::cmd_line(program, {blocks}).text.empty());
}

TEST(WindowsShells, PowerShellLinesAsBothVersionsReadThem) {
    struct ps_case {
        std::string program;
        std::vector<std::string> args;
        std::string line; // empty: none
    };
    const ps_case cases[] = {
        {"qvdecode",
         {"S", "report.qvc", "report", "pyCUUUr"},
         "qvdecode S report.qvc report pyCUUUr"},
        {"qvdecode",
         {"X", "my notes.qvc", "it's", "$HOME;`x`"},
         "qvdecode X 'my notes.qvc' 'it''s' '$HOME;`x`'"},
        // Typographic single quotes end a PowerShell string too: doubled.
        {"qvdecode", {"X", "a\xE2\x80\x99s"}, "qvdecode X 'a\xE2\x80\x99\xE2\x80\x99s'"},
        {"qvdecode", {"S", "-dash", "50%&|@(x)"}, "qvdecode S '-dash' '50%&|@(x)'"},
        {"qvdecode", {"S", "\xC3\xBC\xE2\x96\x88"}, "qvdecode S '\xC3\xBC\xE2\x96\x88'"},
        {"C:\\qv tools\\qvdecode.exe", {"S", "a"}, "& 'C:\\qv tools\\qvdecode.exe' S a"},
        {"build\\qvdecode.exe", {"S", "a"}, "& build\\qvdecode.exe S a"},
        // 5.1 drops an empty argument and leaves a quote bare; 7 does
        // neither: the command line itself, after --%.
        {"qvdecode", {"S", "a b", ""}, "qvdecode --% S \"a b\" \"\""},
        {"qvdecode", {"S", "x", "say \"hi\""}, "qvdecode --% S x \"say \\\"hi\\\"\""},
        {"qvdecode", {"S", "x", "dir\\ x\\"}, "qvdecode --% S x \"dir\\ x\\\\\""},
        // PowerShell's blanks take in the no-break space; the splitter's do not.
        {"qvdecode", {"S", "x", "a\xC2\xA0\\"}, "qvdecode --% S x a\xC2\xA0\\"},
        {"qvdecode", {"S", "x", "a\\"}, "qvdecode S x a\\"},
        // After --% a | ends the line and %name% is expanded: no line.
        {"qvdecode", {"S", "x", "\"|"}, ""},
        {"qvdecode", {"S", "x", "\"%PATH%"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto line = qvinfo::powershell_line(c.program, c.args);
        EXPECT_EQ(line.text, c.line);
        EXPECT_EQ(line.none.empty(), !c.line.empty()) << line.none;
    }
}

TEST(WindowsShells, TypedPasswordsGiveTheWindowsDecoderTheirBytes) {
    EXPECT_EQ(qvinfo::typed_password("pyCUUUr"), "pyCUUUr");
    EXPECT_EQ(qvinfo::typed_password("p\x97\x81"), "p\xC3\xB9\xC3\xBC");
    for (const char* control : {"a\x01", "\t", "x\x1F", "\x7F"}) {
        EXPECT_EQ(qvinfo::typed_password(control), std::nullopt) << control;
    }
    // Every byte a typed password may hold, as the decoder turns it back.
    std::string every;
    for (int b = 0x20; b < 0x100; ++b) {
        if (b != 0x7F) {
            every += static_cast<char>(b);
        }
    }
    for (const std::string& password : {every, std::string("\xC3\xBC"), std::string("\xFF\x80")}) {
        std::string typed = *qvinfo::typed_password(password);
        EXPECT_EQ(screen::to_dos_password(typed), password);
    }
}

} // namespace
