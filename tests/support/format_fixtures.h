#pragma once
// Small files of the formats that carry checks of their own (PNG, gzip,
// zlib, ZIP), written by hand with stored deflate blocks so that the tests
// need no compressor, each with a way to break it; and files of DOS-era
// kinds (text ending in Ctrl-Z, dBase III, WordPerfect 5.1, ARJ, PCX, BMP,
// ARC, COM), by their documented layout.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fixtures {

using bytes = std::vector<std::uint8_t>;

inline std::uint32_t crc32(const bytes& data, std::size_t from = 0) {
    std::uint32_t crc = 0xFFFFFFFFU;
    for (std::size_t i = from; i < data.size(); ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1U) ^ (0xEDB88320U & (0U - (crc & 1U)));
        }
    }
    return ~crc;
}

inline std::uint32_t adler32(const bytes& data) {
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t p : data) {
        a = (a + p) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16U | a;
}

inline void put_le(bytes& out, std::uint32_t v, int n = 4) {
    for (int i = 0; i < n; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

inline void put_be32(bytes& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

inline void append(bytes& out, const bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

inline bytes random_bytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    bytes out(n);
    std::generate(out.begin(), out.end(), [&] { return static_cast<std::uint8_t>(random()); });
    return out;
}

// Deflate stored blocks: the data as it is, in pieces of at most 65535 bytes.
inline bytes stored_blocks(const bytes& data) {
    bytes out;
    std::size_t at = 0;
    do {
        const std::size_t n = std::min<std::size_t>(65535, data.size() - at);
        out.push_back(at + n == data.size() ? 1 : 0);
        put_le(out, static_cast<std::uint32_t>(n), 2);
        put_le(out, static_cast<std::uint16_t>(~n), 2);
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < data.size());
    return out;
}

// `n` zero bytes (n - 1 a multiple of 258) in one fixed-Huffman deflate
// block: a literal zero, then copies of 258 bytes from one back, about 13
// bits for each 258 bytes, as a compressor squeezes zeros.
inline bytes deflated_zeros(std::size_t n) {
    bytes out;
    std::uint32_t bits = 0;
    int used = 0;
    // Huffman codes go in from their top bit, other fields from their lowest.
    const auto put = [&](std::uint32_t value, int count, bool code) {
        for (int i = 0; i < count; ++i) {
            const int bit = code ? count - 1 - i : i;
            bits |= ((value >> bit) & 1U) << used;
            if (++used == 8) {
                out.push_back(static_cast<std::uint8_t>(bits));
                bits = 0;
                used = 0;
            }
        }
    };
    put(1, 1, false);   // the last block
    put(1, 2, false);   // fixed Huffman codes
    put(0x30, 8, true); // literal 0
    for (std::size_t done = 1; done < n; done += 258) {
        put(0xC5, 8, true); // length 258
        put(0, 5, true);    // distance 1
    }
    put(0, 7, true); // end of block
    if (used > 0) {
        out.push_back(static_cast<std::uint8_t>(bits));
    }
    return out;
}

// The same in one dynamic-Huffman block whose codes give a copy of 258
// bytes two bits, about 1030 bytes of zeros to a byte, as gzip -9 squeezes
// them: a literal zero (10), then length 258 (0) from one back (0), then
// the end of the block (11).
inline bytes squeezed_zeros(std::size_t n) {
    bytes out;
    std::uint32_t bits = 0;
    int used = 0;
    const auto put = [&](std::uint32_t value, int count, bool code) {
        for (int i = 0; i < count; ++i) {
            const int bit = code ? count - 1 - i : i;
            bits |= ((value >> bit) & 1U) << used;
            if (++used == 8) {
                out.push_back(static_cast<std::uint8_t>(bits));
                bits = 0;
                used = 0;
            }
        }
    };
    put(1, 1, false);  // the last block
    put(2, 2, false);  // dynamic Huffman codes
    put(29, 5, false); // 286 literal and length codes
    put(0, 5, false);  // 1 distance code
    put(14, 4, false); // 18 code length codes, in their order 16, 17, 18, 0, 8, ..., 1
    for (const std::uint32_t length :
         {0U, 0U, 1U, 0U, 0U, 0U, 0U, 0U, 0U, 0U, 0U, 0U, 0U, 0U, 0U, 2U, 0U, 2U}) {
        put(length, 3, false); // 18: 0, 1: 10, 2: 11
    }
    // Code lengths: literal 0 is 2, 1 to 255 none, 256 is 2, 257 to 284
    // none, 285 (length 258) is 1; distance code 0 is 1.
    put(3, 2, true);
    put(0, 1, true);
    put(138 - 11, 7, false);
    put(0, 1, true);
    put(117 - 11, 7, false);
    put(3, 2, true);
    put(0, 1, true);
    put(28 - 11, 7, false);
    put(2, 2, true);
    put(2, 2, true);
    put(2, 2, true); // literal 0
    for (std::size_t done = 1; done < n; done += 258) {
        put(0, 1, true); // length 258
        put(0, 1, true); // distance 1
    }
    put(3, 2, true); // end of block
    if (used > 0) {
        out.push_back(static_cast<std::uint8_t>(bits));
    }
    return out;
}

inline bytes gzip_of_zeros(std::size_t n) {
    bytes out{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
    append(out, deflated_zeros(n));
    put_le(out, crc32(bytes(n, 0)));
    put_le(out, static_cast<std::uint32_t>(n));
    return out;
}

inline bytes gzip_of(const bytes& data) {
    bytes out{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
    append(out, stored_blocks(data));
    put_le(out, crc32(data));
    put_le(out, static_cast<std::uint32_t>(data.size()));
    return out;
}

inline bytes zlib_of(const bytes& data) {
    bytes out{0x78, 0x01};
    append(out, stored_blocks(data));
    put_be32(out, adler32(data));
    return out;
}

// A PNG of `idat_size` bytes of pixel data in one IDAT chunk.
inline bytes png_of(const bytes& pixels) {
    bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const bytes& body) {
        put_be32(out, static_cast<std::uint32_t>(body.size()));
        const std::size_t from = out.size();
        out.insert(out.end(), type, type + 4);
        append(out, body);
        put_be32(out, crc32(out, from));
    };
    bytes header;
    put_be32(header, 16);
    put_be32(header, static_cast<std::uint32_t>(pixels.size() / 16 + 1));
    header.insert(header.end(), {8, 0, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", zlib_of(pixels));
    chunk("IEND", {});
    return out;
}

// A ZIP archive's local entries, stored (method 0) or as stored deflate
// blocks (method 8) with the CRC in a data descriptor after the data.
inline bytes zip_of(const std::vector<bytes>& files, bool deflated) {
    bytes out;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const bytes data = deflated ? stored_blocks(files[i]) : files[i];
        const std::string name = "f" + std::to_string(i);
        put_le(out, 0x04034B50);
        put_le(out, 20, 2);
        put_le(out, deflated ? 8 : 0, 2);
        put_le(out, deflated ? 8 : 0, 2);
        put_le(out, 0, 4);
        put_le(out, deflated ? 0 : crc32(files[i]));
        put_le(out, deflated ? 0 : static_cast<std::uint32_t>(data.size()));
        put_le(out, deflated ? 0 : static_cast<std::uint32_t>(files[i].size()));
        put_le(out, static_cast<std::uint32_t>(name.size()), 2);
        put_le(out, 0, 2);
        out.insert(out.end(), name.begin(), name.end());
        append(out, data);
        if (deflated) {
            put_le(out, 0x08074B50);
            put_le(out, crc32(files[i]));
            put_le(out, static_cast<std::uint32_t>(data.size()));
            put_le(out, static_cast<std::uint32_t>(files[i].size()));
        }
    }
    put_le(out, 0x02014B50); // where the central directory would begin
    return out;
}

// Prose as a DOS editor saved it: CR LF line ends, a few code page 437
// letters, and a final Ctrl-Z.
inline bytes dos_text(std::size_t lines, unsigned seed, bool ctrl_z = true) {
    static const char* const k_words[] = {
        "the", "file",   "was",    "coded",           "long",  "ago",
        "and", "nobody", "knows",  "which",           "word",  "opens",
        "it",  "now",    "f\x81r", "gr\x94\xE1\x65r", "letter"};
    std::mt19937 random(seed);
    std::string text;
    for (std::size_t l = 0; l < lines; ++l) {
        for (int w = 0; w < 9; ++w) {
            text += w == 0 ? "" : " ";
            text += k_words[random() % std::size(k_words)];
        }
        text += ".\r\n";
    }
    bytes out(text.begin(), text.end());
    if (ctrl_z) {
        out.push_back(0x1A);
    }
    return out;
}

// A dBase III table of names and amounts: the header with its field
// descriptors (NUL-padded), the records, and the end-of-file mark.
inline bytes dbase_table(std::size_t records, unsigned seed) {
    struct field {
        const char* name;
        char type;
        std::uint8_t length;
    };
    const field fields[] = {{"NAME", 'C', 16}, {"CITY", 'C', 12}, {"AMOUNT", 'N', 8}};
    const std::uint32_t record = 1 + 16 + 12 + 8;
    const std::uint32_t header = 32 + 32 * 3 + 1;
    bytes out{0x03, 94, 7, 14};
    put_le(out, static_cast<std::uint32_t>(records));
    put_le(out, header, 2);
    put_le(out, record, 2);
    out.resize(32);
    for (const field& f : fields) {
        bytes d(32);
        std::copy(f.name, f.name + std::char_traits<char>::length(f.name), d.begin());
        d[11] = static_cast<std::uint8_t>(f.type);
        d[16] = f.length;
        append(out, d);
    }
    out.push_back(0x0D);
    static const char* const k_names[] = {"MILLER", "SMITH", "JONES", "BAKER", "WRIGHT"};
    static const char* const k_cities[] = {"SALEM", "OXFORD", "BRISTOL", "MADISON"};
    std::mt19937 random(seed);
    for (std::size_t r = 0; r < records; ++r) {
        std::string rec = " ";
        std::string name = k_names[random() % 5];
        std::string city = k_cities[random() % 4];
        const auto cents = static_cast<unsigned>(random() % 100000);
        std::string amount = std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) +
                             std::to_string(cents % 10);
        rec += name + std::string(16 - name.size(), ' ');
        rec += city + std::string(12 - city.size(), ' ');
        rec += std::string(8 - amount.size(), ' ') + amount;
        out.insert(out.end(), rec.begin(), rec.end());
    }
    out.push_back(0x1A);
    return out;
}

// A WordPerfect 5.1 document: the 16-byte prefix, a packet area of zeros,
// then text with soft (CR) and hard (LF) returns and a bold pair.
inline bytes wordperfect_document(std::size_t paragraphs, unsigned seed) {
    bytes out{0xFF, 'W', 'P', 'C'};
    put_le(out, 0x100);
    append(out, {1, 0x0A, 0, 1, 0, 0, 0, 0});
    out.resize(0x100);
    const bytes words = dos_text(paragraphs * 3, seed, false);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::uint8_t b = words[i];
        if (b == '\r') {
            continue;
        }
        out.push_back(b == '\n' ? (i % 3 == 0 ? 0x0A : 0x0D) : b >= 0x80 ? 'e' : b);
        if (i % 97 == 0) {
            append(out, {0xC3, 0x0C, 0xC3});
        }
    }
    return out;
}

// An ARJ archive of one stored file: the main header and the file's, each
// with the CRC-32 of its basic part, then the data and the end mark.
inline bytes arj_archive(const bytes& data) {
    auto header = [](const bytes& basic) {
        bytes h{0x60, 0xEA};
        put_le(h, static_cast<std::uint32_t>(basic.size()), 2);
        append(h, basic);
        put_le(h, crc32(basic));
        append(h, {0, 0}); // no extended header
        return h;
    };
    bytes archive{30, 11, 1, 0, 0x10, 0, 2, 0};
    put_le(archive, 0x1B0B6C2A);
    put_le(archive, 0x1B0B6C2A);
    put_le(archive, 0);
    put_le(archive, 0);
    archive.resize(30);
    append(archive, {'N', 'O', 'T', 'E', 'S', '.', 'A', 'R', 'J', 0, 0});
    bytes file{30, 11, 1, 0, 0, 0, 0, 0};
    put_le(file, 0x1B0B6C2A);
    put_le(file, static_cast<std::uint32_t>(data.size()));
    put_le(file, static_cast<std::uint32_t>(data.size()));
    put_le(file, crc32(data));
    file.resize(30);
    append(file, {'R', 'E', 'A', 'D', 'M', 'E', '.', 'T', 'X', 'T', 0, 0});
    bytes out = header(archive);
    append(out, header(file));
    append(out, data);
    append(out, {0x60, 0xEA, 0, 0});
    return out;
}

// Pixels of a DOS paint program's picture: bands of a few low palette
// indices, with runs and specks, row by row.
inline std::vector<bytes> picture_rows(std::size_t width, std::size_t height, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<bytes> rows;
    for (std::size_t y = 0; y < height; ++y) {
        bytes row;
        while (row.size() < width) {
            const auto value = static_cast<std::uint8_t>(1 + (y / 8 + random() % 3) % 6);
            row.insert(row.end(), std::min<std::size_t>(1 + random() % 9, width - row.size()),
                       value);
        }
        rows.push_back(row);
    }
    return rows;
}

// A 256-colour PCX picture (version 5): the 128-byte header, each line
// packed in runs of up to 63, and the palette after its 0x0C mark.
inline bytes pcx_picture(std::size_t width, std::size_t height, unsigned seed) {
    const std::size_t line = width + (width & 1U);
    bytes out{0x0A, 5, 1, 8, 0, 0, 0, 0};
    put_le(out, static_cast<std::uint32_t>(width - 1), 2);
    put_le(out, static_cast<std::uint32_t>(height - 1), 2);
    put_le(out, 300, 2);
    put_le(out, 300, 2);
    out.resize(65);
    out.push_back(1); // planes
    put_le(out, static_cast<std::uint32_t>(line), 2);
    put_le(out, 1, 2);
    out.resize(128);
    for (bytes row : picture_rows(width, height, seed)) {
        row.resize(line);
        for (std::size_t i = 0; i < row.size();) {
            std::size_t j = i;
            while (j < row.size() && j - i < 63 && row[j] == row[i]) {
                ++j;
            }
            if (j - i > 1 || row[i] >= 0xC0) {
                out.push_back(static_cast<std::uint8_t>(0xC0 | (j - i)));
            }
            out.push_back(row[i]);
            i = j;
        }
    }
    out.push_back(0x0C);
    for (std::size_t c = 0; c < 256; ++c) {
        append(out, {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c / 2),
                     static_cast<std::uint8_t>(255 - c)});
    }
    return out;
}

// A 256-colour BMP picture (Windows 3.x): the file header, the 40-byte
// information header, a grey palette whose fourth bytes are zero, and the
// rows bottom up, each padded with zeros to four bytes.
inline bytes bmp_picture(std::size_t width, std::size_t height, unsigned seed) {
    const std::size_t stride = (width + 3) / 4 * 4;
    const auto offset = static_cast<std::uint32_t>(14 + 40 + 4 * 256);
    const auto pixels = static_cast<std::uint32_t>(stride * height);
    bytes out{'B', 'M'};
    put_le(out, offset + pixels);
    put_le(out, 0);
    put_le(out, offset);
    for (const std::uint32_t v :
         {40U, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
          1U | 8U << 16U, 0U, pixels, 2835U, 2835U, 256U, 0U}) {
        put_le(out, v);
    }
    for (std::size_t c = 0; c < 256; ++c) {
        const auto v = static_cast<std::uint8_t>(c);
        append(out, {v, v, v, 0});
    }
    const auto rows = picture_rows(width, height, seed);
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        append(out, *row);
        out.resize(out.size() + stride - width);
    }
    return out;
}

// An ARC archive of one member, squeezed (method 4) or crunched (8): the
// 29-byte header, then the squeezed member's Huffman tree (every node's
// children a later node or a leaf, -1 to -257) or the crunched member's
// code size, 12, and `data` as its packed bytes; the end mark.
inline bytes arc_archive(const bytes& data, bool squeezed) {
    bytes packed;
    if (squeezed) {
        put_le(packed, 256, 2);
        for (std::uint32_t child = 1; child < 513; ++child) {
            const std::uint32_t value = child < 256 ? child : 0x10000U - (child - 256 + 1);
            put_le(packed, value, 2);
        }
    } else {
        packed.push_back(12);
    }
    append(packed, data);
    bytes out{0x1A, static_cast<std::uint8_t>(squeezed ? 4 : 8)};
    const std::string name = squeezed ? "PICTURE.PCX" : "LETTER.TXT";
    out.insert(out.end(), name.begin(), name.end());
    out.resize(15);
    put_le(out, static_cast<std::uint32_t>(packed.size()));
    put_le(out, 0x1B0B, 2);                                   // date
    put_le(out, 0x6C2A, 2);                                   // time
    put_le(out, 0, 2);                                        // CRC-16, unchecked
    put_le(out, static_cast<std::uint32_t>(data.size() * 2)); // original size
    append(out, packed);
    append(out, {0x1A, 0});
    return out;
}

// A small DOS COM program: instructions of the kinds such programs are
// made of (INT 21h calls, pushes and pops, calls, jumps, loads with their
// addresses and counts), with its messages among them, each ended by a "$"
// for INT 21h's function 9.
inline bytes com_program(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    auto byte = [&] { return static_cast<std::uint8_t>(random()); };
    auto op = [&](std::size_t kind) -> bytes {
        switch (kind) {
        case 0:
            return {0xB4, 0x09, 0xBA, byte(), static_cast<std::uint8_t>(1 + random() % 0x1F),
                    0xCD, 0x21};
        case 1:
            return {0xB8, 0x00, 0x4C, 0xCD, 0x21};
        case 2:
            return {0x8B, 0xEC};
        case 3:
            return {0x50, 0x53, 0x51, 0x52};
        case 4:
            return {0x5A, 0x59, 0x5B, 0x58};
        case 5:
            return {0xE8, byte(), static_cast<std::uint8_t>(random() % 2 == 0 ? 0x00 : 0xFF)};
        case 6:
            return {static_cast<std::uint8_t>(0x74 + random() % 2), byte()};
        case 7:
            return {0x3C, byte()};
        case 8:
            return {0x8A, 0x04};
        case 9:
            return {0x88, 0x05};
        case 10:
            return {static_cast<std::uint8_t>(0x40 + random() % 16)};
        case 11:
            return {0xE2, static_cast<std::uint8_t>(0x80 | random())};
        case 12:
            return {0xB9, byte(), static_cast<std::uint8_t>(random() % 4)};
        case 13:
            return {0x33, 0xC0};
        case 14:
            return {0x8E, 0xD8};
        case 15:
            return {0xCD, static_cast<std::uint8_t>(random() % 2 == 0 ? 0x10 : 0x16)};
        case 16:
            return {0xA1, byte(), byte()};
        default:
            return {0x89, 0x46, byte()};
        }
    };
    static const char* const k_messages[] = {"Insert disk in drive A:\r\n$", "File not found\r\n$",
                                             "Press any key...$"};
    bytes out{0xFA, 0xFC};
    while (out.size() < size) {
        append(out, op(random() % 18));
        if (random() % 25 == 0) {
            const std::string m = k_messages[random() % std::size(k_messages)];
            out.insert(out.end(), m.begin(), m.end());
        }
    }
    out.resize(size);
    return out;
}

} // namespace fixtures
