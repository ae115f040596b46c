#include "text_kind.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace pass {
namespace {

enum class encoding { ascii, utf8, iso8859, extended, none };

// Which bytes each encoding allows, as file(1) has it: text never holds the
// control characters but BEL, BS, TAB, LF, VT, FF, CR and ESC; ISO-8859
// adds NEL and the bytes from 0xA0 up; other extended ASCII the rest from 0x80.
constexpr bool ascii_text(std::uint8_t b) {
    return (b >= 0x07 && b <= 0x0D) || b == 0x1B || (b >= 0x20 && b <= 0x7E);
}
constexpr bool iso8859_text(std::uint8_t b) {
    return ascii_text(b) || b == 0x85 || b >= 0xA0;
}
constexpr bool extended_text(std::uint8_t b) {
    return ascii_text(b) || b >= 0x80;
}

// Valid UTF-8 with at least one character past ASCII; a sequence cut short
// by the end of the bytes counts, since the bytes may be a file's start.
bool looks_utf8(std::span<const std::uint8_t> bytes) {
    bool wide = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const std::uint8_t lead = bytes[i];
        if (lead < 0x80) {
            if (!ascii_text(lead)) {
                return false;
            }
            ++i;
            continue;
        }
        const std::size_t more = lead >= 0xC2 && lead <= 0xDF   ? 1
                                 : lead >= 0xE0 && lead <= 0xEF ? 2
                                 : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                                : 0;
        if (more == 0) {
            return false;
        }
        for (std::size_t k = 1; k <= more; ++k) {
            if (i + k < bytes.size() && (bytes[i + k] & 0xC0U) != 0x80) {
                return false;
            }
        }
        wide = true;
        i += more + 1;
    }
    return wide;
}

encoding encoding_of(std::span<const std::uint8_t> bytes) {
    if (std::all_of(bytes.begin(), bytes.end(), ascii_text)) {
        return encoding::ascii;
    }
    if (looks_utf8(bytes)) {
        return encoding::utf8;
    }
    if (std::all_of(bytes.begin(), bytes.end(), iso8859_text)) {
        return encoding::iso8859;
    }
    if (std::all_of(bytes.begin(), bytes.end(), extended_text)) {
        return encoding::extended;
    }
    return encoding::none;
}

std::string_view name_of(encoding e, bool bom) {
    switch (e) {
    case encoding::ascii:
        return "ASCII";
    case encoding::utf8:
        return bom ? "Unicode text, UTF-8 (with BOM)" : "Unicode text, UTF-8";
    case encoding::iso8859:
        return "ISO-8859";
    default:
        return "Non-ISO extended-ASCII";
    }
}

// Line ends and the marks file(1) adds for them, for long lines, escape
// sequences and overstriking.
std::string line_notes(std::span<const std::uint8_t> bytes) {
    std::size_t crlf = 0, cr = 0, lf = 0, longest = 0, line = 0;
    bool escapes = false, overstrikes = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t b = bytes[i];
        if (b == '\r' || b == '\n') {
            const bool pair = b == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
            (pair ? crlf : b == '\r' ? cr : lf) += 1;
            i += pair ? 1 : 0;
            longest = std::max(longest, line);
            line = 0;
            continue;
        }
        ++line;
        escapes = escapes || b == 0x1B;
        overstrikes = overstrikes || b == 0x08;
    }
    longest = std::max(longest, line);
    std::string notes;
    if (longest > 300) {
        notes += ", with very long lines (" + std::to_string(longest) + ")";
    }
    if (crlf + cr + lf == 0) {
        notes += ", with no line terminators";
    } else if (crlf + cr > 0) {
        std::string kinds;
        for (const auto& [count, name] : {std::pair{crlf, "CRLF"}, {cr, "CR"}, {lf, "LF"}}) {
            if (count > 0) {
                kinds += kinds.empty() ? "" : ", ";
                kinds += name;
            }
        }
        notes += ", with " + kinds + " line terminators";
    }
    if (escapes) {
        notes += ", with escape sequences";
    }
    if (overstrikes) {
        notes += ", with overstriking";
    }
    return notes;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Whether the bytes are one JSON object or array and nothing else but
// blanks, as file(1) calls JSON. Nesting deeper than libmagic follows is
// no JSON.
class json_reader {
  public:
    explicit json_reader(std::span<const std::uint8_t> bytes) : b_(bytes) {}

    bool whole() {
        blanks();
        if (at_ == b_.size() || (b_[at_] != '{' && b_[at_] != '[')) {
            return false;
        }
        if (!value(0)) {
            return false;
        }
        blanks();
        return at_ == b_.size();
    }

  private:
    static constexpr std::size_t k_deepest = 64;

    void blanks() {
        while (at_ < b_.size() &&
               (b_[at_] == ' ' || b_[at_] == '\t' || b_[at_] == '\n' || b_[at_] == '\r')) {
            ++at_;
        }
    }
    bool take(char c) {
        blanks();
        if (at_ < b_.size() && b_[at_] == static_cast<std::uint8_t>(c)) {
            ++at_;
            return true;
        }
        return false;
    }
    bool word(std::string_view w) {
        for (const char c : w) {
            if (at_ == b_.size() || b_[at_] != static_cast<std::uint8_t>(c)) {
                return false;
            }
            ++at_;
        }
        return true;
    }
    bool digits() {
        const std::size_t from = at_;
        while (at_ < b_.size() && b_[at_] >= '0' && b_[at_] <= '9') {
            ++at_;
        }
        return at_ > from;
    }
    bool number() {
        if (at_ < b_.size() && b_[at_] == '-') {
            ++at_;
        }
        if (!digits()) {
            return false;
        }
        if (at_ < b_.size() && b_[at_] == '.' && (++at_, !digits())) {
            return false;
        }
        if (at_ < b_.size() && (b_[at_] == 'e' || b_[at_] == 'E')) {
            ++at_;
            if (at_ < b_.size() && (b_[at_] == '+' || b_[at_] == '-')) {
                ++at_;
            }
            return digits();
        }
        return true;
    }
    bool string() {
        ++at_; // the opening quote
        while (at_ < b_.size() && b_[at_] != '"') {
            if (b_[at_] < 0x20) {
                return false;
            }
            at_ += b_[at_] == '\\' ? std::size_t{2} : std::size_t{1};
        }
        return at_++ < b_.size();
    }
    bool members(std::size_t depth, char close, bool keyed) {
        ++at_; // the opening bracket
        if (take(close)) {
            return true;
        }
        do {
            blanks();
            if (keyed && (at_ == b_.size() || b_[at_] != '"' || !string() || !take(':'))) {
                return false;
            }
            if (!value(depth + 1)) {
                return false;
            }
        } while (take(','));
        return take(close);
    }
    bool value(std::size_t depth) {
        blanks();
        if (at_ == b_.size() || depth == k_deepest) {
            return false;
        }
        switch (b_[at_]) {
        case '{':
            return members(depth, '}', true);
        case '[':
            return members(depth, ']', false);
        case '"':
            return string();
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            return number();
        }
    }

    std::span<const std::uint8_t> b_;
    std::size_t at_ = 0;
};

struct kind {
    std::string_view name; // before the encoding, or the whole description
    std::string_view mime;
    bool whole = false;      // the name says all, as for SVG
    bool executable = false; // a script, which file(1) calls text executable
};

// What the first few KiB say the text is.
kind kind_of(std::string_view head) {
    const std::size_t lead = std::min(head.find_first_not_of(" \t\r\n"), head.size());
    const std::string_view text = head.substr(lead);
    if (text.starts_with("<?xml") || starts_with_nocase(text, "<!doctype svg") ||
        text.starts_with("<svg")) {
        if (head.find("<svg") != std::string_view::npos) {
            return {"SVG Scalable Vector Graphics image", "image/svg+xml", true};
        }
        if (text.starts_with("<?xml version=\"1.0\"") || text.starts_with("<?xml version='1.0'")) {
            return {"XML 1.0 document, ", "text/xml"};
        }
    }
    if (starts_with_nocase(text, "<!doctype html") || starts_with_nocase(text, "<html") ||
        starts_with_nocase(text, "<head") || starts_with_nocase(text, "<body")) {
        return {"HTML document, ", "text/html"};
    }
    if (head.starts_with("%!PS")) {
        return {"PostScript document text", "application/postscript", true};
    }
    if (head.starts_with("#!")) {
        const std::string_view interpreter = head.substr(0, head.find('\n'));
        auto names = [&](std::string_view program) {
            for (std::size_t at = interpreter.find(program); at != std::string_view::npos;
                 at = interpreter.find(program, at + 1)) {
                if (at > 0 && (interpreter[at - 1] == '/' || interpreter[at - 1] == ' ')) {
                    return true;
                }
            }
            return false;
        };
        if (names("python")) {
            return {"Python script, ", "text/x-script.python", false, true};
        }
        if (names("bash")) {
            return {"Bourne-Again shell script, ", "text/x-shellscript", false, true};
        }
        if (names("perl")) {
            return {"Perl script text executable", "text/x-perl", true};
        }
        if (names("sh")) {
            return {"POSIX shell script, ", "text/x-shellscript", false, true};
        }
    }
    return {"", "text/plain"};
}

} // namespace

std::optional<magic_view> describe_text(std::span<const std::uint8_t> bytes) {
    const bool bom = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
    const std::span<const std::uint8_t> body = bom ? bytes.subspan(3) : bytes;
    const encoding e = encoding_of(body);
    if (bytes.empty() || e == encoding::none) {
        return std::nullopt;
    }
    if ((e == encoding::ascii || e == encoding::utf8) && json_reader(body).whole()) {
        return magic_view{"JSON text data", "application/json"};
    }
    const std::string_view head(reinterpret_cast<const char*>(body.data()),
                                std::min<std::size_t>(body.size(), 4096));
    const kind k = kind_of(head);
    if (k.whole) {
        return magic_view{std::string(k.name), std::string(k.mime)};
    }
    return magic_view{std::string(k.name) + std::string(name_of(e, bom)) + " text" +
                          (k.executable ? " executable" : "") + line_notes(body),
                      std::string(k.mime)};
}

} // namespace pass
