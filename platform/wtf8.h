#pragma once
// Windows names and command lines are sequences of 16-bit units that need not
// be valid UTF-16 (an unpaired surrogate is a legal file name character).
// WTF-8 carries them through char strings without loss: valid UTF-16 becomes
// plain UTF-8, and an unpaired surrogate the three bytes of its own value.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string to_wtf8(std::u16string_view units);
// The same appended to `out`, which never grows while it does so when it has
// room for three bytes a unit: the bytes are written only there.
void append_wtf8(std::u16string_view units, std::string& out);

// The units back; none when `bytes` is not WTF-8 (stray bytes, overlong
// forms, a surrogate pair spelt as two three-byte halves).
std::optional<std::u16string> from_wtf8(std::string_view bytes);

// The units of `bytes` to show as text: those from_wtf8 gives where they are
// WTF-8, and U+FFFD for each byte that starts no sequence it takes, as a
// UTF-8 terminal shows such a byte. Never fails.
std::u16string shown_units(std::string_view bytes);

} // namespace platform
