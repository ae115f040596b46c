#include "windows_shells.h"

#include "screen/cp437.h"

#include <algorithm>

namespace qvinfo {
namespace {

bool blank(char c) {
    return c == ' ' || c == '\t';
}

bool cmd_special(char c) {
    return std::string_view("&|<>()^").find(c) != std::string_view::npos;
}

// The UTF-16 units of UTF-8 `text`: one a character, two past the BMP.
std::size_t utf16_units(std::string_view text) {
    std::size_t n = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        n += (c & 0xC0U) != 0x80U ? 1 : 0;
        n += c >= 0xF0U ? 1 : 0;
    }
    return n;
}

// Writes one argument by the splitter's rules: backslashes count only before
// a quote, where they are doubled, and a quote as text takes one more.
struct argument_writer {
    std::string out;
    bool inside = false;
    std::size_t backslashes = 0;

    void put(char c) {
        out += c;
        backslashes = c == '\\' ? backslashes + 1 : 0;
    }
    void toggle() {
        out.append(backslashes, '\\');
        out += '"';
        backslashes = 0;
        inside = !inside;
    }
    void quote_as_text() {
        out.append(backslashes + 1, '\\');
        out += '"';
        backslashes = 0;
    }
};

// The argument as the splitter reads it back, quoted only where it must be.
std::string windows_argument(std::string_view text) {
    if (!text.empty() &&
        std::none_of(text.begin(), text.end(), [](char c) { return blank(c) || c == '"'; })) {
        return std::string(text);
    }
    argument_writer w;
    w.toggle();
    for (const char c : text) {
        if (c == '"') {
            w.quote_as_text();
        } else {
            w.put(c);
        }
    }
    w.toggle();
    return w.out;
}

// From a quote as text on, cmd.exe's quoting and the splitter's disagree
// until the next one: there, what cmd.exe must see within its quotes stands
// outside the splitter's, and blanks, which the splitter must see within its
// own, stand outside cmd.exe's, where they do no harm. A closing quote never
// meets an opening one ("" within quotes is a quote as text).
std::string quoted_for_cmd(std::string_view text) {
    const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
        return blank(c) || cmd_special(c) || c == '"' || c == '%';
    });
    if (plain && !text.empty()) {
        return std::string(text);
    }
    argument_writer w;
    if (text.find_first_of("\"%") == std::string_view::npos) {
        w.toggle();
        for (const char c : text) {
            w.put(c);
        }
        w.toggle();
        return w.out;
    }
    bool disagree = false;
    for (const char c : text) {
        if (c == '"') {
            w.quote_as_text();
            disagree = !disagree;
            continue;
        }
        if (c == '%') {
            // Outside the splitter's quotes, so that the quote after it opens
            // them: the name of a variable never starts with a quote.
            if (w.inside) {
                w.toggle();
            }
            w.put(c);
            w.toggle();
            continue;
        }
        const bool want_inside = blank(c) ? true : cmd_special(c) ? !disagree : w.inside;
        if (want_inside != w.inside) {
            w.toggle();
        }
        w.put(c);
    }
    if (w.inside) {
        w.toggle();
    }
    return w.out;
}

std::string cmd_program(std::string_view program) {
    const bool plain = std::none_of(program.begin(), program.end(),
                                    [](char c) { return blank(c) || cmd_special(c) || c == '%'; });
    std::string out;
    if (!plain) {
        out += '"';
    }
    out += program;
    if (!plain) {
        out += '"';
    }
    return out;
}

bool powershell_bare(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_./\\:-").find(c) != std::string_view::npos;
}

// Whether PowerShell 5.1 and 7 pass `text` to a program alike: 5.1 drops an
// empty one, leaves a double quote in it bare and puts a trailing backslash
// before the quote it adds; 7 quotes each by the splitter's rules.
bool passed_alike(std::string_view text) {
    // PowerShell counts the no-break space (code page 437's 0xFF) as blank.
    const bool has_blank = std::any_of(text.begin(), text.end(), blank) ||
                           text.find("\xC2\xA0") != std::string_view::npos;
    return !text.empty() && text.find('"') == std::string_view::npos &&
           !(has_blank && text.ends_with('\\'));
}

std::string powershell_program(std::string_view program) {
    std::string word = powershell_word(program);
    if (word == program && program.find_first_of("/\\") == std::string_view::npos) {
        return word;
    }
    word.insert(0, "& ");
    return word;
}

} // namespace

std::optional<std::string> typed_password(std::string_view password) {
    std::string typed;
    for (const char ch : password) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            return std::nullopt;
        }
        if (c < 0x80) {
            typed += ch;
        } else {
            typed += screen::cp437_utf8(c);
        }
    }
    return typed;
}

std::string cmd_argument(std::string_view text) {
    return quoted_for_cmd(text);
}

windows_line cmd_line(std::string_view program, const std::vector<std::string>& args) {
    std::string line = cmd_program(program);
    for (const auto& a : args) {
        line += ' ';
        line += quoted_for_cmd(a);
    }
    if (utf16_units(line) > k_longest_cmd_line) {
        return {"", "longer than the " + std::to_string(k_longest_cmd_line) +
                        " characters cmd.exe takes"};
    }
    return {line, ""};
}

std::string powershell_word(std::string_view text) {
    if (!text.empty() && text[0] != '-' && std::all_of(text.begin(), text.end(), powershell_bare)) {
        return std::string(text);
    }
    // ' and the typographic single quotes U+2018 to U+201B, each doubled.
    std::string out = "'";
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\'') {
            out += "''";
            continue;
        }
        const std::string_view rest = text.substr(i);
        if (rest.size() >= 3 && rest.starts_with("\xE2\x80") &&
            static_cast<unsigned char>(rest[2]) >= 0x98 &&
            static_cast<unsigned char>(rest[2]) <= 0x9B) {
            out += rest.substr(0, 3);
            out += rest.substr(0, 3);
            i += 2;
            continue;
        }
        out += text[i];
    }
    out += '\'';
    return out;
}

windows_line powershell_line(std::string_view program, const std::vector<std::string>& args) {
    std::string line = powershell_program(program);
    if (std::all_of(args.begin(), args.end(), passed_alike)) {
        for (const auto& a : args) {
            line += ' ';
            line += powershell_word(a);
        }
    } else {
        std::string rest;
        for (const auto& a : args) {
            rest += ' ';
            rest += windows_argument(a);
        }
        if (rest.find_first_of("|%") != std::string::npos) {
            return {"", "none that Windows PowerShell 5.1 and PowerShell 7 pass alike"};
        }
        line += " --%";
        line += rest;
    }
    if (utf16_units(line) > k_longest_command_line) {
        return {"", "longer than the " + std::to_string(k_longest_command_line) +
                        " characters of a Windows command line"};
    }
    return {line, ""};
}

} // namespace qvinfo
