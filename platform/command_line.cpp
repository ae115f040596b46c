#include "command_line.h"

namespace platform {
namespace {

bool is_blank(char16_t c) {
    return c == u' ' || c == u'\t';
}

// The program's name: no escapes, and a quoted one ends at the next quote.
command_line_argument program_name(std::u16string_view line, std::size_t& at) {
    command_line_argument name;
    if (at < line.size() && line[at] == u'"') {
        const std::size_t close = line.find(u'"', at + 1);
        const std::size_t stop = close == std::u16string_view::npos ? line.size() : close;
        name.value = line.substr(at + 1, stop - at - 1);
        at = close == std::u16string_view::npos ? line.size() : close + 1;
    } else {
        while (at < line.size() && !is_blank(line[at])) {
            name.value += line[at++];
        }
    }
    name.end = at;
    return name;
}

// One argument from `at` (not a blank) to the blank that ends it outside
// quotes. Backslashes count only before a quote: 2n of them and a quote give
// n backslashes and a quote that opens or closes; 2n + 1 give n and a quote
// as text. Inside quotes, runs of quotes count in threes with the quote that
// opened them: every third is a quote as text, and the run closes unless it
// ends on a third.
// Filled where it stays: a value moved out of a temporary would leave its
// characters behind there, in a short string's own buffer.
void next_argument(std::u16string_view line, std::size_t& at, command_line_argument& argument) {
    argument.begin = at;
    std::u16string& value = argument.value;
    // Room for the rest of the line at once: growing would leave copies of
    // the argument (the password among them) in freed memory.
    value.reserve(line.size() - at);
    int quotes = 0; // 0 outside quotes, 1 inside
    std::size_t backslashes = 0;
    while (at < line.size() && !(is_blank(line[at]) && quotes == 0)) {
        const char16_t c = line[at];
        if (c == u'\\') {
            value += c;
            ++backslashes;
            ++at;
            continue;
        }
        if (c != u'"') {
            value += c;
            backslashes = 0;
            ++at;
            continue;
        }
        value.resize(value.size() - backslashes / 2);
        if (backslashes % 2 == 0) {
            ++quotes;
        } else {
            value.back() = u'"';
        }
        backslashes = 0;
        ++at;
        while (at < line.size() && line[at] == u'"') {
            if (++quotes == 3) {
                value += u'"';
                quotes = 0;
            }
            ++at;
        }
        if (quotes == 2) {
            quotes = 0;
        }
    }
    argument.end = at;
}

} // namespace

std::vector<command_line_argument> split_command_line(std::u16string_view line) {
    std::vector<command_line_argument> arguments;
    arguments.reserve(line.size() / 2 + 1); // never moved, for the same reason
    std::size_t at = 0;
    arguments.push_back(program_name(line, at));
    while (true) {
        while (at < line.size() && is_blank(line[at])) {
            ++at;
        }
        if (at == line.size()) {
            return arguments;
        }
        next_argument(line, at, arguments.emplace_back());
    }
}

} // namespace platform
