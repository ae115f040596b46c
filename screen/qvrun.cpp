#include "qvrun.h"

#include "mygrrou.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "platform/textscreen.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstring>
#include <string>

#include <unistd.h>

namespace qvrun {
namespace {

constexpr std::array<std::pair<short, const char*>, 3> k_usage{{
    {8, "Syntax : [Options]  <Source Filename> <Destination Filename> <Password>"},
    {10, "Options: S or s 'Cipher' Coding"},
    {11, "         X or x 'Crypt'  Coding"},
}};

// Several blocks move in one read and one write; each is still transformed
// and drawn as a block of its own.
constexpr std::size_t k_blocks_per_chunk = 8;
std::array<std::uint8_t, codec::k_block_size * k_blocks_per_chunk> g_chunk;

// Draws the progress of each block in the order a block-by-block pass would:
// read bar, transform box, transform bar. Drawing that would change no cell
// is left out: a bar redrawn with the same count, a box drawn again.
class progress {
  public:
    progress(std::int64_t total, const char* word) : total_(total), word_(word) {}

    void block_done(std::uint64_t amountread) {
        const std::int64_t cells = mygrrou::bar_cells(amountread, total_);
        if (cells != read_cells_) {
            mygrrou::putstatus(amountread, total_, 14);
            read_cells_ = cells;
        }
        if (!box_drawn_) {
            mygrrou::status(word_, 16);
            box_drawn_ = true;
        }
        if (cells != transform_cells_) {
            mygrrou::putstatus(amountread, total_, 18);
            transform_cells_ = cells;
        }
    }

  private:
    std::int64_t total_;
    const char* word_;
    std::int64_t read_cells_ = 0;
    std::int64_t transform_cells_ = 0;
    bool box_drawn_ = false;
};

void write_line(std::string_view program_name, std::string_view text) {
    std::string line;
    line.reserve(program_name.size() + text.size() + 3);
    if (!program_name.empty()) {
        line.append(program_name).append(": ");
    }
    line.append(text).append("\n");
    (void)platform::write_fully(STDERR_FILENO,
                                {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
}

// The message on the error line; without a terminal, on standard error as
// "program: message", after the usage lines for a command-line fault.
void report(std::string_view program_name, std::string_view message, bool with_usage,
            bool on_terminal) {
    const std::string text(message);
    mygrrou::error(text.c_str());
    if (on_terminal) {
        return;
    }
    if (with_usage) {
        for (const auto& [row, line] : k_usage) {
            write_line({}, line);
        }
    }
    write_line(program_name, message);
}

// The password is not needed after its key is taken; overwriting it in place
// takes it out of the process list for the rest of the run.
void wipe_argument(char* argument) {
    std::memset(argument, 0, std::strlen(argument));
}

// The three usage lines, rows 8, 10 and 11.
void syntax() {
    for (const auto& [row, text] : k_usage) {
        mygrrou::qvcenter(text, row, mygrrou::k_background, mygrrou::k_text_colour);
    }
}

} // namespace

int run(const program& prog, int argc, char** argv) {
    // A closed pipe as destination is a failed write, not a silent death.
    (void)std::signal(SIGPIPE, SIG_IGN);
    const bool on_terminal = platform::start_terminal_output(STDOUT_FILENO);
    platform::_clearscreen(0);
    platform::_displaycursor(0);
    mygrrou::makeborder();
    prog.title();

    const codec::method_record* method = nullptr;
    failure failed;
    bool usage = false;
    if (argc != 5) {
        failed = k_wrong_parameter_count;
        usage = true;
    } else if (method = codec::find_method(argv[1][0]); method == nullptr) {
        failed = k_wrong_option;
        usage = true;
    } else {
        const auto password = codec::make_password_key(argv[4]);
        wipe_argument(argv[4]);
        platform::show_pending_frame(); // opening a FIFO can wait for its writer
        failed = prog.pass(*method, argv[2], argv[3], password);
    }
    if (failed) {
        if (usage) {
            syntax();
        }
        report(prog.name, *failed, usage, on_terminal);
    }
    platform::_settextposition(24, 1);
    platform::_displaycursor(1);
    platform::finish_terminal_output();
    return failed ? 1 : method->exit_status;
}

failure transfer_blocks(int source, int destination, std::optional<std::uint64_t> length,
                        const codec::method_key& key, codec::block_transform transform,
                        const char* word) {
    // Without a length, the bars are measured against an unknown total and
    // stay empty until the end, where they fill.
    const std::int64_t total = length ? static_cast<std::int64_t>(*length) : -1;
    const platform::waiting_hook source_waits = waiting_hook_for(source);
    const platform::waiting_hook destination_waits = waiting_hook_for(destination);
    // From a pipe a block goes on as soon as it is there, as it always has.
    const std::size_t chunk_size = source_waits == nullptr ? g_chunk.size() : codec::k_block_size;
    mygrrou::status("Read", 12);
    progress bars(total, word);
    std::uint64_t amountread = 0;
    while (!length || amountread < *length) {
        const std::uint64_t left = length ? *length - amountread : chunk_size;
        const std::span<std::uint8_t> chunk = std::span(g_chunk).first(
            static_cast<std::size_t>(std::min<std::uint64_t>(left, chunk_size)));
        const platform::transfer got = platform::read_fully(source, chunk, source_waits);
        const std::span<std::uint8_t> data = chunk.first(got.count);
        for (std::size_t at = 0; at < data.size(); at += codec::k_block_size) {
            const auto block = data.subspan(at, std::min(codec::k_block_size, data.size() - at));
            transform(key, block, block);
        }
        const platform::transfer put = platform::write_fully(destination, data, destination_waits);
        // A block is drawn once read; when a write fails, the blocks up to the
        // one it failed in have been.
        const std::size_t drawn = put.failed ? std::min(put.count + 1, data.size()) : data.size();
        for (std::size_t at = 0; at < drawn; at += codec::k_block_size) {
            bars.block_done(amountread + std::min(at + codec::k_block_size, data.size()));
        }
        amountread += data.size();
        if (put.failed) {
            return k_writing_failed;
        }
        if (got.failed) {
            return k_reading_failed;
        }
        if (data.size() < chunk.size()) {
            if (length) {
                return k_reading_failed; // the source ended before its length
            }
            break;
        }
    }
    if (!length && amountread > 0) {
        mygrrou::putstatus(amountread, static_cast<std::int64_t>(amountread), 14);
        mygrrou::putstatus(amountread, static_cast<std::int64_t>(amountread), 18);
    }
    return std::nullopt;
}

platform::waiting_hook waiting_hook_for(int fd) {
    return platform::is_regular_file(fd) ? nullptr : platform::show_pending_frame;
}

failure open_source(const char* name, source_file& source) {
    source.fd = platform::unique_fd(platform::open_for_reading(name));
    if (!source.fd) {
        return k_opening_source_failed;
    }
    const auto facts = platform::describe_open_file(source.fd.get());
    if (!facts || facts->is_directory) {
        return k_opening_source_failed;
    }
    source.length = facts->length;
    return std::nullopt;
}

failure open_destination(const source_file& source, const char* name,
                         destination_file& destination) {
    if (platform::names_same_file(source.fd.get(), name)) {
        return k_opening_destination_failed;
    }
    destination.fd = platform::unique_fd(platform::open_for_writing(name));
    if (!destination.fd) {
        return k_opening_destination_failed;
    }
    destination.named = platform::has_name(destination.fd.get());
    return std::nullopt;
}

failure close_files(source_file& source, destination_file& destination) {
    source.fd.close();
    const bool removed = destination.named && !platform::has_name(destination.fd.get());
    if (!destination.fd.close() || removed) {
        return k_writing_failed;
    }
    return std::nullopt;
}

} // namespace qvrun
