#include "signature_judge.h"

#include "dos_formats.h"
#include "text_kind.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pass {
namespace {

using bytes_view = std::span<const std::uint8_t>;
using namespace std::string_view_literals;

bool holds(bytes_view b, std::size_t at, std::string_view magic) {
    if (at > b.size() || b.size() - at < magic.size()) {
        return false;
    }
    for (std::size_t i = 0; i < magic.size(); ++i) {
        if (b[at + i] != static_cast<std::uint8_t>(magic[i])) {
            return false;
        }
    }
    return true;
}

// Fields past the end read as zero, which no check below takes for valid.
std::uint32_t byte_at(bytes_view b, std::size_t at) {
    return at < b.size() ? b[at] : 0U;
}
std::uint32_t le16(bytes_view b, std::size_t at) {
    return byte_at(b, at) | byte_at(b, at + 1) << 8U;
}
std::uint32_t be16(bytes_view b, std::size_t at) {
    return byte_at(b, at) << 8U | byte_at(b, at + 1);
}
std::uint32_t le32(bytes_view b, std::size_t at) {
    return le16(b, at) | le16(b, at + 2) << 16U;
}
std::uint32_t be32(bytes_view b, std::size_t at) {
    return be16(b, at) << 16U | be16(b, at + 2);
}

// A string field of printable characters, up to a zero byte or `most`.
std::string field(bytes_view b, std::size_t at, std::size_t most) {
    std::string out;
    for (std::size_t i = at; i < b.size() && i < at + most && b[i] != 0; ++i) {
        out += b[i] >= 0x20 && b[i] < 0x7F ? static_cast<char>(b[i]) : '?';
    }
    return out;
}

std::string number(std::uint32_t n) {
    return std::to_string(n);
}

using found = std::optional<magic_view>;

found gzip(bytes_view b) {
    // Deflate is the only method, and the flags' top bits are reserved.
    if (byte_at(b, 2) != 8 || (byte_at(b, 3) & 0xE0U) != 0) {
        return {};
    }
    std::string d = "gzip compressed data";
    if ((byte_at(b, 3) & 0x08U) != 0) {
        std::size_t name_at = 10;
        if ((byte_at(b, 3) & 0x04U) != 0) {
            name_at += 2 + le16(b, 10);
        }
        d += ", was \"" + field(b, name_at, 256) + "\"";
    }
    if (byte_at(b, 8) == 2) {
        d += ", max compression";
    } else if (byte_at(b, 8) == 4) {
        d += ", max speed";
    }
    if (byte_at(b, 9) == 3) {
        d += ", from Unix";
    }
    return magic_view{d, "application/gzip"};
}

found bzip2(bytes_view b) {
    const std::uint32_t level = byte_at(b, 3);
    if (level < '1' || level > '9' || !holds(b, 4, "\x31\x41\x59\x26\x53\x59"sv)) {
        return {};
    }
    return magic_view{"bzip2 compressed data, block size = " + number(level - '0') + "00k",
                      "application/x-bzip2"};
}

found zip(bytes_view b) {
    const std::uint32_t version = le16(b, 4);
    const std::uint32_t name_length = le16(b, 26);
    const std::string name = field(b, 30, name_length);
    if (name == "mimetype" && holds(b, 38, "application/vnd.oasis.opendocument."sv)) {
        return magic_view{"OpenDocument", "application/vnd.oasis.opendocument"};
    }
    if (name == "META-INF/MANIFEST.MF" || name == "META-INF/") {
        return magic_view{"Java archive data (JAR)", "application/java-archive"};
    }
    if (name == "[Content_Types].xml" || name.starts_with("_rels/") ||
        name.starts_with("docProps/")) {
        return magic_view{"Microsoft OOXML", "application/octet-stream"};
    }
    return magic_view{"Zip archive data, at least v" + number(version / 10) + "." +
                          number(version % 10) + " to extract",
                      "application/zip"};
}

// A tar header's checksum: the sum of its bytes, the checksum field counted
// as blanks, in octal.
found tar(bytes_view b) {
    if (b.size() < 512) {
        return {};
    }
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 512; ++i) {
        sum += i >= 148 && i < 156 ? std::uint32_t{' '} : std::uint32_t{b[i]};
    }
    std::uint32_t stored = 0;
    std::size_t i = 148;
    while (i < 156 && b[i] == ' ') {
        ++i;
    }
    const std::size_t digits_from = i;
    for (; i < 156 && b[i] >= '0' && b[i] <= '7'; ++i) {
        stored = stored * 8 + (b[i] - std::uint32_t{'0'});
    }
    if (i == digits_from || stored != sum) {
        return {};
    }
    if (holds(b, 257, "ustar  \0"sv)) {
        return magic_view{"POSIX tar archive (GNU)", "application/x-tar"};
    }
    if (holds(b, 257, "ustar"sv)) {
        return magic_view{"POSIX tar archive", "application/x-tar"};
    }
    return magic_view{"tar archive", "application/x-tar"};
}

found ar(bytes_view b) {
    if (holds(b, 8, "debian-binary   "sv)) {
        return magic_view{"Debian binary package (format " + field(b, 68, 3) + ")",
                          "application/vnd.debian.binary-package"};
    }
    return magic_view{"current ar archive", "application/x-archive"};
}

found png(bytes_view b) {
    static constexpr std::array<std::string_view, 7> k_colours = {
        "grayscale", "", "/color RGB", "colormap", "gray+alpha", "", "/color RGBA"};
    std::string d = "PNG image data";
    const std::uint32_t colour = byte_at(b, 25);
    if (holds(b, 12, "IHDR"sv) && colour < k_colours.size() && !k_colours[colour].empty()) {
        d += ", " + number(be32(b, 16)) + " x " + number(be32(b, 20)) + ", " +
             number(byte_at(b, 24)) + "-bit" + (colour == 2 || colour == 6 ? "" : " ") +
             std::string(k_colours[colour]) +
             (byte_at(b, 28) == 0 ? ", non-interlaced" : ", interlaced");
    }
    return magic_view{d, "image/png"};
}

found jpeg(bytes_view b) {
    const std::uint32_t marker = byte_at(b, 3);
    if (marker < 0xC0 || marker == 0xFF) {
        return {};
    }
    std::string d = "JPEG image data";
    if (holds(b, 6, "JFIF\0"sv)) {
        const std::uint32_t minor = byte_at(b, 12);
        d += ", JFIF standard " + number(byte_at(b, 11)) + "." + (minor < 10 ? "0" : "") +
             number(minor);
    } else if (holds(b, 6, "Exif\0"sv)) {
        d += ", Exif standard";
    }
    return magic_view{d, "image/jpeg"};
}

found gif(bytes_view b) {
    if (!holds(b, 3, "87a"sv) && !holds(b, 3, "89a"sv)) {
        return {};
    }
    return magic_view{"GIF image data, version " + field(b, 3, 3) + ", " + number(le16(b, 6)) +
                          " x " + number(le16(b, 8)),
                      "image/gif"};
}

found bitmap(bytes_view b) {
    if (!weak_magic_holds(b)) {
        return {};
    }
    const std::uint32_t info = le32(b, 14);
    if ((info != 12 && info != 40 && info != 56 && info != 108 && info != 124) ||
        le16(b, info == 12 ? 22 : 26) != 1) {
        return {};
    }
    const bool os2 = info == 12;
    const std::uint32_t width = os2 ? le16(b, 18) : le32(b, 18);
    const std::uint32_t height = os2 ? le16(b, 20) : le32(b, 22);
    return magic_view{std::string("PC bitmap, ") +
                          (os2 ? "OS/2 1.x format" : "Windows 3.x format") + ", " + number(width) +
                          " x " + number(height),
                      "image/bmp"};
}

found rpm(bytes_view b) {
    return magic_view{"RPM v" + number(byte_at(b, 4)) + "." + number(byte_at(b, 5)),
                      "application/x-rpm"};
}

found pdf(bytes_view b) {
    return magic_view{"PDF document, version " + field(b, 5, 3), "application/pdf"};
}

found elf(bytes_view b) {
    const std::uint32_t width = byte_at(b, 4);
    const std::uint32_t order = byte_at(b, 5);
    if ((width != 1 && width != 2) || (order != 1 && order != 2) || byte_at(b, 6) != 1) {
        return {};
    }
    const bool little = order == 1;
    const std::uint32_t type = little ? le16(b, 16) : be16(b, 16);
    const std::uint32_t machine = little ? le16(b, 18) : be16(b, 18);
    static constexpr std::array<std::string_view, 5> k_types = {
        "no file type", "relocatable", "executable", "shared object", "core file"};
    std::string d = "ELF " + std::string(width == 1 ? "32" : "64") + "-bit " +
                    (little ? "LSB " : "MSB ") +
                    std::string(type < k_types.size() ? k_types[type] : "processor-specific");
    switch (machine) {
    case 3:
        d += ", Intel 80386";
        break;
    case 40:
        d += ", ARM";
        break;
    case 62:
        d += ", x86-64";
        break;
    case 183:
        d += ", ARM aarch64";
        break;
    case 243:
        d += ", UCB RISC-V";
        break;
    default:
        break;
    }
    const std::uint32_t abi = byte_at(b, 7);
    d += abi == 0 ? ", version 1 (SYSV)" : abi == 3 ? ", version 1 (GNU/Linux)" : ", version 1";
    return magic_view{d, "application/x-executable"};
}

found windows_program(bytes_view b) {
    if (!weak_magic_holds(b)) {
        return {};
    }
    const std::uint32_t pe = le32(b, 0x3C);
    if (pe >= 0x40 && holds(b, pe, "PE\0\0"sv)) {
        const std::uint32_t optional_magic = le16(b, pe + 24);
        const bool plus = optional_magic == 0x20B;
        if (optional_magic != 0x10B && !plus) {
            return {};
        }
        const std::uint32_t machine = le16(b, pe + 4);
        const std::uint32_t subsystem = le16(b, pe + 24 + 68);
        const std::string_view cpu = machine == 0x14C    ? " Intel 80386"
                                     : machine == 0x8664 ? " x86-64"
                                     : machine == 0xAA64 ? " Aarch64"
                                                         : "";
        const std::uint32_t characteristics = le16(b, pe + 22);
        return magic_view{std::string(plus ? "PE32+" : "PE32") +
                              ((characteristics & 0x2000U) != 0 ? " executable (DLL)"
                               : subsystem == 2                 ? " executable (GUI)"
                                                                : " executable (console)") +
                              std::string(cpu) + ", for MS Windows",
                          "application/vnd.microsoft.portable-executable"};
    }
    // A DOS program's header: bytes in the last page, pages, and a header
    // that fits in them.
    const std::uint32_t last_page = le16(b, 2);
    const std::uint32_t pages = le16(b, 4);
    const std::uint32_t header_paragraphs = le16(b, 8);
    if (b.size() < 64 || last_page >= 512 || pages == 0 || header_paragraphs == 0 ||
        header_paragraphs * 16U > pages * 512U) {
        return {};
    }
    return magic_view{"MS-DOS executable", "application/x-dosexec"};
}

found riff(bytes_view b) {
    std::string d = "RIFF (little-endian) data";
    std::string mime = "application/x-riff";
    if (holds(b, 8, "WAVE"sv)) {
        d += ", WAVE audio";
        mime = "audio/x-wav";
    } else if (holds(b, 8, "AVI "sv)) {
        d += ", AVI";
        mime = "video/x-msvideo";
    } else if (holds(b, 8, "WEBP"sv)) {
        d += ", Web/P image";
        mime = "image/webp";
    }
    return magic_view{d, mime};
}

found ogg(bytes_view b) {
    std::string d = "Ogg data";
    if (holds(b, 28, "\x01vorbis"sv)) {
        d += ", Vorbis audio";
    } else if (holds(b, 28, "OpusHead"sv)) {
        d += ", Opus audio";
    } else if (holds(b, 28,
                     "\x7F"
                     "FLAC"sv)) {
        d += ", FLAC audio";
    }
    return magic_view{d, "audio/ogg"};
}

found id3(bytes_view b) {
    const std::uint32_t major = byte_at(b, 3);
    if (major < 2 || major > 4 || byte_at(b, 4) == 0xFF) {
        return {};
    }
    return magic_view{"Audio file with ID3 version 2." + number(major) + "." +
                          number(byte_at(b, 4)),
                      "audio/mpeg"};
}

found truetype(bytes_view b) {
    // The table directory follows: its first tag is four letters.
    const std::uint32_t tables = be16(b, 4);
    bool tagged = b.size() >= 16;
    for (std::size_t i = 12; tagged && i < 16; ++i) {
        tagged = b[i] >= 0x20 && b[i] < 0x7F;
    }
    if (tables == 0 || tables > 64 || !tagged) {
        return {};
    }
    return magic_view{"TrueType Font data, " + number(tables) + " tables, 1st \"" +
                          field(b, 12, 4) + "\"",
                      "font/sfnt"};
}

found java_class(bytes_view b) {
    // Mach-O universal binaries share the magic number; their count of
    // architectures is small where a class file's version is 45 or more.
    const std::uint32_t major = be16(b, 6);
    if (major < 45 || major > 80) {
        return {};
    }
    return magic_view{"compiled Java class data, version " + number(major) + "." +
                          number(be16(b, 4)),
                      "application/x-java-applet"};
}

found message_catalog(bytes_view b) {
    const bool little = byte_at(b, 0) == 0xDE;
    const std::uint32_t revision = little ? le32(b, 4) : be32(b, 4);
    if (revision > 1 && revision != 0x10000 && revision != 0x10001) {
        return {};
    }
    const std::uint32_t messages = little ? le32(b, 8) : be32(b, 8);
    return magic_view{std::string("GNU message catalog (") + (little ? "little" : "big") +
                          " endian), revision " + number(revision >> 16U) + "." +
                          number(revision & 0xFFFFU) + ", " + number(messages) + " messages",
                      "application/x-gettext-translation"};
}

// The formats of DOS-era files, named as file(1) names them, where the
// structure behind their magic holds (dos_formats.h).
bool structure_is(bytes_view b, std::string_view format) {
    return dos_structure_of(b).format == format;
}

found dbase(bytes_view b) {
    if (!structure_is(b, "dBase III table")) {
        return {};
    }
    return magic_view{"FoxBase+/dBase III DBF, " + number(le32(b, 4)) + " records * " +
                          number(le16(b, 10)) + ", update-date " + number(byte_at(b, 1) % 100) +
                          "-" + number(byte_at(b, 2)) + "-" + number(byte_at(b, 3)),
                      "application/x-dbf"};
}

found wordperfect(bytes_view b) {
    if (!structure_is(b, "WordPerfect document")) {
        return {};
    }
    std::string d = "WordPerfect document";
    if (byte_at(b, 10) == 0) {
        d += ", v5." + number(byte_at(b, 11));
    }
    return magic_view{d, "application/vnd.wordperfect"};
}

found lotus(bytes_view b) {
    if (!structure_is(b, "Lotus 1-2-3 worksheet")) {
        return {};
    }
    const std::uint32_t version = le16(b, 4);
    return magic_view{version == 0x0405 ? "Lotus Symphony WorKSheet"
                                        : "Lotus 1-2-3 WorKSheet, version " +
                                              std::string(version == 0x0404 ? "1" : "2"),
                      "application/vnd.lotus-1-2-3"};
}

found pcx(bytes_view b) {
    if (!structure_is(b, "PCX picture")) {
        return {};
    }
    static constexpr std::array<std::string_view, 6> k_versions = {
        "ver. 2.5", "", "ver. 2.8 w/ palette", "ver. 2.8 w/o palette", "for Windows", "ver. 3.0"};
    return magic_view{
        "PCX " + std::string(k_versions[byte_at(b, 1)]) + " image data bounding box [" +
            number(le16(b, 4)) + ", " + number(le16(b, 6)) + "] - [" + number(le16(b, 8)) + ", " +
            number(le16(b, 10)) + "], " + number(byte_at(b, 3)) + "-bit colour, " +
            number(le16(b, 12)) + " x " + number(le16(b, 14)) + " dpi, RLE compressed",
        "image/x-pcx"};
}

found arj(bytes_view b) {
    if (!structure_is(b, "ARJ archive")) {
        return {};
    }
    return magic_view{"ARJ archive data, v" + number(byte_at(b, 5)), "application/x-arj"};
}

found lha(bytes_view b) {
    if (!structure_is(b, "LHA archive")) {
        return {};
    }
    const std::string method = field(b, 3, 3);
    const bool first = method == "lh0" || method == "lh1" || method == "lz4" || method == "lz5";
    return magic_view{(first ? "  LHarc 1.x/ARX archive data  [" : "LHa (2.x) archive data [") +
                          method + "]",
                      "application/x-lzh-compressed"};
}

found zoo(bytes_view b) {
    if (!structure_is(b, "ZOO archive")) {
        return {};
    }
    return magic_view{"Zoo archive data, v" + field(b, 4, 4) + ", modify: v" +
                          number(byte_at(b, 32)) + "." + number(byte_at(b, 33)) + "+",
                      "application/x-zoo"};
}

found arc(bytes_view b) {
    if (!structure_is(b, "ARC archive")) {
        return {};
    }
    static constexpr std::array<std::string_view, 12> k_methods = {
        "",         "uncompressed", "uncompressed", "packed",   "squeezed", "crunched",
        "crunched", "crunched",     "dynamic LZW",  "squashed", "crushed",  "distilled"};
    return magic_view{"ARC archive data, " + std::string(k_methods[byte_at(b, 1)]),
                      "application/x-arc"};
}

found terminfo(bytes_view b) {
    if (!terminfo_holds(b)) {
        return {};
    }
    const bool wide = byte_at(b, 0) == 0x1E;
    const std::string names = field(b, 12, 128);
    return magic_view{
        std::string(wide ? "Compiled 32-bit terminfo entry \"" : "Compiled terminfo entry \"") +
            names.substr(0, names.find('|')) + "\"",
        wide ? "application/x-terminfo2" : "application/x-terminfo"};
}

// A signature says all by itself when it has no check, else its check
// gives the fuller description, or none when the rest rules the format out.
struct signature {
    std::size_t offset;
    std::string_view magic;
    found (*check)(bytes_view) = nullptr;
    const char* description = "";
    const char* mime = "";
};

// Longer and surer signatures first.
const auto k_signatures = std::to_array<signature>({
    {0, "SQLite format 3\0"sv, nullptr, "SQLite 3.x database", "application/vnd.sqlite3"},
    {0, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv, nullptr, "Composite Document File V2 Document",
     "application/x-ole-storage"},
    {0, "\x89PNG\r\n\x1A\n"sv, png},
    {0, "!<arch>\n"sv, ar},
    {0, "7z\xBC\xAF\x27\x1C"sv, nullptr, "7-zip archive data", "application/x-7z-compressed"},
    {0,
     "\xFD"
     "7zXZ\0"sv,
     nullptr, "XZ compressed data", "application/x-xz"},
    {0, "Rar!\x1A\x07"sv, nullptr, "RAR archive data", "application/x-rar"},
    {0, "gimp xcf"sv, nullptr, "GIMP XCF image data", "image/x-xcf"},
    {0, "\x28\xB5\x2F\xFD"sv, nullptr, "Zstandard compressed data (v0.8+)", "application/zstd"},
    {0, "PK\x03\x04"sv, zip},
    {0, "PK\x05\x06"sv, nullptr, "Zip archive data (empty)", "application/zip"},
    {0, "%PDF-"sv, pdf},
    {0,
     "\x7F"
     "ELF"sv,
     elf},
    {0, "\xED\xAB\xEE\xDB"sv, rpm},
    {0, "\x1A\x45\xDF\xA3"sv, nullptr, "Matroska data", "video/x-matroska"},
    {0, "OggS\0"sv, ogg},
    {0, "fLaC"sv, nullptr, "FLAC audio bitstream data", "audio/flac"},
    {0, "8BPS"sv, nullptr, "Adobe Photoshop Image", "image/vnd.adobe.photoshop"},
    {0, "II*\0"sv, nullptr, "TIFF image data, little-endian", "image/tiff"},
    {0, "MM\0*"sv, nullptr, "TIFF image data, big-endian", "image/tiff"},
    {0, "OTTO"sv, nullptr, "OpenType font data", "font/otf"},
    {0, "wOFF"sv, nullptr, "Web Open Font Format", "font/woff"},
    {0, "wOF2"sv, nullptr, "Web Open Font Format (Version 2)", "font/woff2"},
    {0, "\0\x01\0\0"sv, truetype},
    {0, "\xCA\xFE\xBA\xBE"sv, java_class},
    {0, "\xDE\x12\x04\x95"sv, message_catalog},
    {0, "\x95\x04\x12\xDE"sv, message_catalog},
    {0, "\0asm\x01\0\0\0"sv, nullptr, "WebAssembly (wasm) binary module version 0x1 (MVP)",
     "application/wasm"},
    {0, "MThd\0\0\0\x06"sv, nullptr, "Standard MIDI data", "audio/midi"},
    {4, "ftyp"sv, nullptr, "ISO Media", "video/mp4"},
    {0, "RIFF"sv, riff},
    {0, "GIF8"sv, gif},
    {0, "\xFF\xD8\xFF"sv, jpeg},
    {0, "BZh"sv, bzip2},
    {0, "ID3"sv, id3},
    {0, "\x1F\x8B"sv, gzip},
    {0, "MZ"sv, windows_program},
    {0, "BM"sv, bitmap},
    {0, "\xFFWPC"sv, wordperfect},
    {0, "\0\0\x02\0"sv, lotus},
    {0, "\x60\xEA"sv, arj},
    {2, "-l"sv, lha},
    {0, "ZOO "sv, zoo},
    {0, "\x1A\x01"sv, terminfo},
    {0, "\x1E\x02"sv, terminfo},
    {0, "\x1A"sv, arc},
    {0, "\x0A"sv, pcx},
    {0, "\x03"sv, dbase},
    {0, "\x83"sv, dbase},
    {257, ""sv, tar},
});

class signature_judge final : public judge {
  public:
    magic_view describe(std::span<const std::uint8_t> bytes) override {
        return describe_by_signature(bytes);
    }
};

} // namespace

magic_view describe_by_signature(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) {
        return {"empty", "inode/x-empty"};
    }
    for (const signature& s : k_signatures) {
        if (holds(bytes, s.offset, s.magic)) {
            if (!s.check) {
                return {s.description, s.mime};
            }
            if (found view = s.check(bytes)) {
                return *view;
            }
        }
    }
    if (found text = describe_text(bytes)) {
        return *text;
    }
    return {"data", "application/octet-stream"};
}

judge_factory signature_judges() {
    return [] { return std::make_unique<signature_judge>(); };
}

} // namespace pass
