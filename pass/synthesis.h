#pragma once
// Passwords made to measure: the decoder checks only the checksum, and the
// key is the checksum plus the length, so any password with the stored
// checksum and the right length decodes a file as its own password would.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pass {

// The longest single command-line argument Linux passes to a program.
inline constexpr std::size_t k_longest_password = 131071;

// How far a password byte is from the letters and digits one would type; a
// password takes bytes of the lowest classes that can reach its checksum.
// The decoders read a password that is UTF-8 of code page 437 characters as
// those characters' bytes, so a password whose bytes from 0x80 up never
// begin a UTF-8 character (a stray continuation byte is never UTF-8) counts
// as given; one that needs such a byte is kept only if it still counts as
// given.
enum class byte_class : std::uint8_t {
    alnum,     // letters and digits
    printable, // the other printable ASCII characters but the single quote
    high,      // 0x80 to 0xBF and 0xF8 to 0xFF, which count negative
    other,     // control characters and the single quote
    lead,      // 0xC0 to 0xF7, which may begin a UTF-8 character
};

// Whether the decoders count `password` as the bytes given, not as the
// code page 437 bytes of its UTF-8 characters.
bool counts_as_given(std::string_view password);

byte_class class_of(std::uint8_t byte);

// Makes passwords with one checksum. The bounds of what each class can reach
// at each length are kept, so asking for many lengths costs little more
// than asking for the longest.
class password_maker {
  public:
    explicit password_maker(std::uint32_t checksum) : checksum_(checksum) {}

    // Whether some password of `length` bytes made of classes up to `widest`
    // may have the checksum: its sum lies within their reach. Nearly always
    // one is then found; make() has the last word.
    bool may_reach(std::size_t length, byte_class widest);

    // A password of exactly `length` bytes with the checksum, of bytes of
    // classes up to `widest`, preferring letters and digits at every place;
    // none when the search finds none.
    std::optional<std::string> make(std::size_t length, byte_class widest);

    // The same, trying each class in turn from letters and digits on.
    std::optional<std::string> make(std::size_t length);

  private:
    struct reach {
        std::vector<std::uint8_t> bytes; // by class, then by value
        // Least and greatest sums of the terms at positions 1 to i.
        std::vector<std::int64_t> low{0}, high{0};
    };
    reach& reach_of(byte_class widest, std::size_t length);
    std::optional<std::int64_t> target(const reach& r, std::size_t length) const;

    std::uint32_t checksum_;
    std::vector<reach> reaches_;
};

} // namespace pass
