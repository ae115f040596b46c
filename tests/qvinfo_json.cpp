#include "qvinfo_fixture.h"

#include <sstream>

namespace {

class reader {
  public:
    explicit reader(const std::string& text) : text_(text) {}

    json_object object() {
        json_object result;
        expect('{');
        while (ok_ && peek() != '}') {
            const std::string key = string_literal();
            expect(':');
            result[key] = value();
            if (peek() == ',') {
                ++at_;
            }
        }
        expect('}');
        if (at_ != text_.size()) {
            ok_ = false;
        }
        return result;
    }
    bool ok() const { return ok_; }

  private:
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    void expect(char c) {
        ok_ = ok_ && peek() == c;
        ++at_;
    }
    json_value value() {
        if (peek() == '"') {
            return {json_value::string, string_literal()};
        }
        const std::size_t from = at_;
        while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '}') {
            ++at_;
        }
        const std::string word = text_.substr(from, at_ - from);
        if (word == "null") {
            return {json_value::null, word};
        }
        if (word == "true" || word == "false") {
            return {json_value::boolean, word};
        }
        ok_ = ok_ && !word.empty() && word.find_first_not_of("-0123456789.") == std::string::npos;
        return {json_value::number, word};
    }
    std::string string_literal() {
        expect('"');
        std::string out;
        while (ok_ && peek() != '"') {
            char c = text_[at_++];
            if (c == '\\') {
                c = text_[at_++];
                if (c == 'u') {
                    const auto code = std::stoul(text_.substr(at_, 4), nullptr, 16);
                    at_ += 4;
                    ok_ = ok_ && code < 0x100;
                    c = static_cast<char>(code);
                } else if (c == 'n') {
                    c = '\n';
                } else if (c == 't') {
                    c = '\t';
                }
            }
            out += c;
        }
        expect('"');
        return out;
    }

    const std::string& text_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

} // namespace

std::vector<json_object> parse_json_lines(const std::string& lines) {
    std::vector<json_object> objects;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        reader r(line);
        objects.push_back(r.object());
        EXPECT_TRUE(r.ok()) << line;
    }
    return objects;
}
