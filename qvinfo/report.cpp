#include "report.h"

#include "screen/shell_word.h"
#include "screen/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

namespace qvinfo {
namespace {

using screen::quoting_for;
using quoting = screen::shell_quoting;

// The columns a byte takes inside a word quoted so, and the quotes'.
std::size_t cost(char c, quoting q) {
    if (q != quoting::dollar) {
        return 1;
    }
    if (c == '\\' || c == '\'') {
        return 2;
    }
    return c >= 0x20 && c < 0x7F ? 1 : 4;
}

std::size_t overhead(quoting q) {
    return q == quoting::bare ? 0 : q == quoting::single ? 2 : 3;
}

// What a cut may not split: a UTF-8 character, or a backslash escape as
// shell_word writes them (\xHH, \\, \').
struct unit {
    std::size_t at, size, columns;
};

// The cells a character takes on a terminal: none for a combining mark, two
// for the wide characters of East Asian scripts, else one.
std::size_t cells_of(char32_t c) {
    constexpr std::pair<char32_t, char32_t> k_combining[] = {{0x0300, 0x036F}, {0x1AB0, 0x1AFF},
                                                             {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
                                                             {0x20D0, 0x20FF}, {0xFE20, 0xFE2F}};
    constexpr std::pair<char32_t, char32_t> k_wide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0xA4CF},  {0xAC00, 0xD7A3},
        {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},  {0xFFE0, 0xFFE6},
        {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD}};
    const auto within = [c](const auto& ranges) {
        return std::any_of(std::begin(ranges), std::end(ranges),
                           [c](const auto& r) { return c >= r.first && c <= r.second; });
    };
    return within(k_combining) ? 0 : within(k_wide) ? 2 : 1;
}

std::vector<unit> units_of(std::string_view text) {
    std::vector<unit> units;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t size = 1;
        std::size_t width = 1;
        if (text[i] == '\\' && i + 1 < text.size()) {
            size = text[i + 1] == 'x' && i + 4 <= text.size() ? 4 : 2;
            width = size;
        } else if (const auto character = screen::decode_utf8(text.substr(i));
                   character && character->size > 1) {
            size = character->size;
            width = cells_of(character->code_point);
        }
        units.push_back({i, size, width});
        i += size;
    }
    return units;
}

} // namespace

std::size_t columns(std::string_view text) {
    std::size_t n = 0;
    for (const unit& u : units_of(text)) {
        n += u.columns;
    }
    return n;
}

std::string elide_end(std::string_view text, std::size_t width) {
    if (columns(text) <= width) {
        return std::string(text);
    }
    if (width <= 3) {
        return std::string(width, '.');
    }
    std::size_t used = 0;
    std::size_t end = 0;
    for (const unit& u : units_of(text)) {
        if (used + u.columns > width - 3) {
            break;
        }
        used += u.columns;
        end = u.at + u.size;
    }
    return std::string(text.substr(0, end)) + "...";
}

std::string elide_middle(std::string_view text, std::size_t width) {
    if (columns(text) <= width) {
        return std::string(text);
    }
    if (width <= 3) {
        return std::string(width, '.');
    }
    const std::vector<unit> units = units_of(text);
    const std::size_t head_room = (width - 2) / 2;
    const std::size_t tail_room = width - 3 - head_room;
    std::size_t head = 0;
    std::size_t used = 0;
    for (; head < units.size() && used + units[head].columns <= head_room; ++head) {
        used += units[head].columns;
    }
    std::size_t tail = units.size();
    used = 0;
    for (; tail > head && used + units[tail - 1].columns <= tail_room; --tail) {
        used += units[tail - 1].columns;
    }
    const std::size_t head_end = head == 0 ? 0 : units[head - 1].at + units[head - 1].size;
    const std::size_t tail_at = tail == units.size() ? text.size() : units[tail].at;
    return std::string(text.substr(0, head_end)) + "..." + std::string(text.substr(tail_at));
}

std::string aligned(const std::vector<std::vector<std::string>>& rows,
                    const std::vector<column>& layout, std::size_t width) {
    std::size_t count = 0;
    for (const auto& row : rows) {
        count = std::max(count, row.size());
    }
    std::vector<column> cols(layout);
    cols.resize(std::max(cols.size(), count));
    std::vector<std::size_t> widths(count, 0);
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            // A cell that runs on to the line's end sets no column's width.
            if (i + 1 < row.size() || row.size() == count) {
                widths[i] = std::max(widths[i], columns(row[i]));
            }
        }
    }
    auto total = [&] {
        std::size_t sum = count > 0 ? 2 * (count - 1) : 0;
        for (const std::size_t w : widths) {
            sum += w;
        }
        return sum;
    };
    // The last column that may give way does so first, down to its least,
    // then the one before it.
    for (std::size_t i = count; i-- > 0 && total() > width;) {
        if (cols[i].how != cut::never) {
            widths[i] -= std::min(widths[i] - std::min(widths[i], cols[i].least), total() - width);
        }
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        std::size_t at = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const bool last = i + 1 == row.size();
            if (i > 0) {
                line += "  ";
                at += 2;
            }
            const bool runs_on = last && row.size() < count;
            const std::size_t room =
                runs_on ? std::max<std::size_t>(width, at + 4) - at : widths[i];
            const std::string shown = cols[i].how == cut::middle && !runs_on
                                          ? elide_middle(row[i], room)
                                          : elide_end(row[i], room);
            const std::string pad(runs_on ? 0 : room - columns(shown), ' ');
            line += cols[i].right ? pad + shown : shown + (last ? "" : pad);
            at += room;
        }
        out += line;
        out += '\n';
    }
    return out;
}

std::string decoded_name(std::string_view coded, std::size_t rank,
                         const std::function<bool(const std::string&)>& taken) {
    std::string suffix(coded.substr(coded.size() - std::min<std::size_t>(4, coded.size())));
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    const std::string_view stem = coded.substr(0, coded.size() - suffix.size());
    const bool has_stem = !stem.empty() && stem.back() != '/' && stem.back() != '\\';
    std::string number;
    if (rank > 1) {
        number = '.';
        number += std::to_string(rank);
    }
    std::string name = suffix == ".qvc" && has_stem ? std::string(stem) + number
                                                    : std::string(coded) + number + ".out";
    // Bounded: a folder qvinfo cannot look into says "taken" of every name.
    for (int tries = 0; tries < 100 && taken(name); ++tries) {
        name += ".out";
    }
    return name;
}

std::string shell_command(const std::vector<shell_arg>& words, std::string_view indent,
                          std::size_t width) {
    // A continued command's next word is indented; a word's next piece is
    // not, since a blank would end the word.
    const std::string more = std::string(indent) + "  ";
    std::string out;
    std::string line(indent);
    for (std::size_t w = 0; w < words.size(); ++w) {
        const bool last = w + 1 == words.size();
        const quoting q = quoting_for(words[w].text, words[w].bare);
        // The columns left after `used` ones, keeping two for " \" unless the
        // command ends on this line.
        auto room = [&](std::size_t used) {
            used += last ? 0 : 2;
            return used < width ? width - used : 0;
        };
        std::size_t blank = w == 0 ? 0 : 1;
        const std::string whole = screen::quoted(words[w].text, q);
        if (whole.size() <= room(line.size() + blank)) {
            line += std::string(blank, ' ') + whole;
            continue;
        }
        if (w > 0 &&
            (whole.size() <= room(more.size()) || room(line.size() + blank) < overhead(q) + 8)) {
            out += line + " \\\n";
            line = more;
            blank = 0;
            if (whole.size() <= room(line.size())) {
                line += whole;
                continue;
            }
        }
        std::string_view rest = words[w].text;
        for (;;) {
            const std::string tail = screen::quoted(rest, q);
            if (tail.size() <= room(line.size() + blank)) {
                line += std::string(blank, ' ') + tail;
                break;
            }
            const std::size_t used = line.size() + blank + overhead(q) + 1;
            std::size_t budget = used < width ? width - used : 0;
            std::size_t n = 0;
            for (; n < rest.size() && cost(rest[n], q) <= budget; ++n) {
                budget -= cost(rest[n], q);
            }
            n = std::max<std::size_t>(n, 1);
            out += line + std::string(blank, ' ') + screen::quoted(rest.substr(0, n), q) + "\\\n";
            line.clear();
            blank = 0;
            rest.remove_prefix(n);
        }
    }
    out += line;
    out += '\n';
    return out;
}

} // namespace qvinfo
