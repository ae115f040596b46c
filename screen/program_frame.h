#pragma once
// What both programs draw around a pass, apart from how they reach a system:
// their titles, the usage lines and the progress of the block loop. The page
// draws the same cells through it.
#include <array>
#include <cstdint>
#include <utility>

namespace mygrrou {

inline constexpr const char* k_coder_title = "Obrenvaldiske's File Coder Version 1.2a";
inline constexpr const char* k_decoder_title = "Obrenvaldiske's File Decoder V 1.2a";

// The usage lines and the rows they stand on.
inline constexpr std::array<std::pair<short, const char*>, 3> k_usage{{
    {8, "Syntax : [Options]  <Source Filename> <Destination Filename> <Password>"},
    {10, "Options: S or s 'Cipher' Coding"},
    {11, "         X or x 'Crypt'  Coding"},
}};

// A title centred on row 4, yellow on blue.
void draw_title(const char* title);

// The three usage lines, rows 8, 10 and 11.
void syntax();

// Draws the progress of each block in the order a block-by-block pass would:
// read bar, transform box, transform bar. Drawing that would change no cell
// is left out: a bar redrawn with the same count, a box drawn again.
class block_progress {
  public:
    // `word` follows "Amount " in the transform box; it must outlive this.
    block_progress(std::int64_t total, const char* word) : total_(total), word_(word) {}

    // After the block that brings the bytes read to `amountread`.
    void block_done(std::uint64_t amountread);

  private:
    std::int64_t total_;
    const char* word_;
    std::int64_t read_cells_ = 0;
    std::int64_t transform_cells_ = 0;
    bool box_drawn_ = false;
};

} // namespace mygrrou
