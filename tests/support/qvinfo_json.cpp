// A strict reader of the flat JSON objects qvinfo prints: what RFC 8259
// allows and nothing more (no raw control characters, no invalid UTF-8,
// numbers by the grammar), strings decoded to UTF-8 as any JSON reader
// decodes them.
#include "qvinfo_fixture.h"

#include <sstream>

namespace {

// Reads the text once from left to right, with at_ as the reading place and ok_ as the verdict.
// Once false, ok_ stays false; the methods need not stop at an error, because peek and advance
// never go past the end, and object checks ok_ before it gives a result. A reader serves for one
// object, and the text must outlive it, being held by reference.
class reader {
  public:
    explicit reader(const std::string& text) : text_(text) {}

    std::optional<json_object> object() {
        json_object result;
        space();
        expect('{');
        space();
        // The empty object is handled apart because the loop below demands a key. For the same
        // reason {"a":1,} fails: after the comma comes a brace, not a quote.
        if (peek() == '}') {
            advance();
        } else {
            while (ok_) {
                space();
                const std::string key = string_literal();
                space();
                expect(':');
                space();
                json_value v = value();
                ok_ = ok_ && result.emplace(key, std::move(v)).second; // no key twice
                space();
                if (peek() != ',') {
                    break;
                }
                advance();
            }
            expect('}');
        }
        space();
        // Text left after the closing brace, such as a second object, makes the line invalid too.
        if (!ok_ || at_ != text_.size()) {
            return std::nullopt;
        }
        return result;
    }

  private:
    // The NUL given at the end matches nothing the grammar expects, so most callers need no bounds
    // check of their own.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void advance() {
        if (at_ < text_.size()) {
            ++at_;
        }
    }
    // Moves on even when the character is wrong; the mismatch is remembered in ok_.
    void expect(char c) {
        ok_ = ok_ && peek() == c;
        advance();
    }
    void space() {
        while (at_ < text_.size() &&
               std::string_view(" \t\r\n").find(text_[at_]) != std::string_view::npos) {
            advance();
        }
    }
    // Tells whether at least one digit was read, which a fraction and an exponent need: "1." and
    // "1e" both fail.
    bool digits() {
        const std::size_t from = at_;
        while (peek() >= '0' && peek() <= '9') {
            advance();
        }
        return at_ > from;
    }
    json_value value() {
        if (peek() == '"') {
            return {json_value::string, string_literal()};
        }
        for (const auto& [word, kind] :
             {std::pair{"null", json_value::null}, std::pair{"true", json_value::boolean},
              std::pair{"false", json_value::boolean}}) {
            // Only a prefix is compared: "nullx" passes here, and its x then fails in object,
            // which wants a comma or a brace.
            if (text_.compare(at_, std::string_view(word).size(), word) == 0) {
                at_ += std::string_view(word).size();
                return {kind, word};
            }
        }
        // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
        const std::size_t from = at_;
        if (peek() == '-') {
            advance();
        }
        // No digit is taken after a leading zero, so "01" leaves its 1 unread and object rejects
        // it.
        if (peek() == '0') {
            advance();
        } else {
            ok_ = ok_ && peek() >= '1' && peek() <= '9' && digits();
        }
        if (peek() == '.') {
            advance();
            ok_ = ok_ && digits();
        }
        if (peek() == 'e' || peek() == 'E') {
            advance();
            if (peek() == '+' || peek() == '-') {
                advance();
            }
            ok_ = ok_ && digits();
        }
        // The number is kept as it was written, so 1.0 and 1 stay distinct and no precision is
        // lost.
        return {json_value::number, text_.substr(from, at_ - from)};
    }
    // Takes four hex digits of either case, the highest first: 00e9 gives 0xE9. A wrong digit
    // clears ok_, and the code returned then means nothing.
    unsigned hex4() {
        unsigned code = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = peek();
            const auto digit =
                std::string_view("0123456789abcdef")
                    .find(static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c));
            ok_ = ok_ && digit != std::string_view::npos;
            code = code << 4U | static_cast<unsigned>(digit & 0xFU);
            advance();
        }
        return code;
    }
    // 0xE9 becomes the two bytes C3 A9, and 0x1F600 the four bytes F0 9F 98 80.
    static void put_utf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0U | code >> 6U);
            out += static_cast<char>(0x80U | (code & 0x3FU));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0U | code >> 12U);
            out += static_cast<char>(0x80U | (code >> 6U & 0x3FU));
            out += static_cast<char>(0x80U | (code & 0x3FU));
        } else {
            out += static_cast<char>(0xF0U | code >> 18U);
            out += static_cast<char>(0x80U | (code >> 12U & 0x3FU));
            out += static_cast<char>(0x80U | (code >> 6U & 0x3FU));
            out += static_cast<char>(0x80U | (code & 0x3FU));
        }
    }
    // The length of the valid UTF-8 character at the reading place, or 0.
    std::size_t utf8_here() const {
        const auto lead = static_cast<unsigned char>(peek());
        // C0, C1 and F5 upwards cannot begin a valid character, nor can a continuation byte, so
        // they get length 0.
        const std::size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                              : lead >= 0xE0 && lead <= 0xEF ? 3
                              : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                             : 0;
        if (n == 0 || at_ + n > text_.size()) {
            return 0;
        }
        // Strips the length bits from the lead byte: the mask is 0x1F for two bytes, 0x0F for
        // three and 0x07 for four.
        unsigned code = lead & (0x7FU >> n);
        for (std::size_t i = 1; i < n; ++i) {
            const auto c = static_cast<unsigned char>(text_[at_ + i]);
            if ((c & 0xC0U) != 0x80U) {
                return 0;
            }
            code = code << 6U | (c & 0x3FU);
        }
        // Indexed by length, the smallest code that needs that many bytes. E0 80 80 decodes to 0,
        // below 0x800, so this overlong form is refused.
        constexpr unsigned k_least[] = {0, 0, 0x80, 0x800, 0x10000};
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        return code >= k_least[n] && code <= 0x10FFFF && !surrogate ? n : 0;
    }
    std::string string_literal() {
        expect('"');
        std::string out;
        while (ok_ && at_ < text_.size() && peek() != '"') {
            const auto c = static_cast<unsigned char>(peek());
            if (c < 0x20) {
                ok_ = false;
            } else if (c >= 0x80) {
                const std::size_t n = utf8_here();
                ok_ = n > 0;
                out += text_.substr(at_, n);
                at_ += n;
            } else if (c != '\\') {
                out += static_cast<char>(c);
                advance();
            } else {
                advance();
                const char e = peek();
                advance();
                // The position found here picks the character at the same position in the list
                // below: n is sixth in both and gives a line feed.
                const auto simple = std::string_view("\"\\/bfnrt").find(e);
                if (e == 'u') {
                    unsigned code = hex4();
                    // A high surrogate must be followed at once by an escaped low one. D83D and
                    // DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600, where 0xF400 is 0x3D shifted
                    // left by 10 bits.
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        expect('\\');
                        expect('u');
                        const unsigned low = hex4();
                        ok_ = ok_ && low >= 0xDC00 && low <= 0xDFFF;
                        code = 0x10000 + ((code - 0xD800) << 10U) + (low - 0xDC00);
                    } else {
                        // A low surrogate with no high one before it stands for no character.
                        ok_ = ok_ && !(code >= 0xDC00 && code <= 0xDFFF);
                    }
                    put_utf8(out, code);
                } else if (simple != std::string_view::npos) {
                    out += "\"\\/\b\f\n\r\t"[simple];
                } else {
                    ok_ = false;
                }
            }
        }
        // This also fails a string whose text ran out before the closing quote.
        expect('"');
        return out;
    }

    const std::string& text_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

} // namespace

std::optional<json_object> parse_json_object(const std::string& line) {
    return reader(line).object();
}

std::vector<json_object> parse_json_lines(const std::string& lines) {
    std::vector<json_object> objects;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        auto object = parse_json_object(line);
        EXPECT_TRUE(object.has_value()) << line;
        // EXPECT_TRUE lets the test go on, so a bad line adds an empty object and the others keep
        // the positions of their lines.
        objects.push_back(object.value_or(json_object{}));
    }
    return objects;
}
