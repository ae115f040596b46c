#include "process.h"

#include "command_line.h"
#include "wtf8.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>
#include <winternl.h>

namespace platform {
namespace {

std::vector<std::string> g_values;
std::vector<char*> g_pointers;
// Where each argument stands in the command line, for the wipe.
std::vector<std::pair<std::size_t, std::size_t>> g_places;
std::size_t g_line_length = 0;
// The C runtime's own split, from the ANSI command line: never used, but it
// holds the password too.
int g_runtime_count = 0;
char** g_runtime_values = nullptr;

// Overwrites a C string where it stands.
void wipe_c_string(char* text) {
    if (text != nullptr) {
        std::memset(text, 0, std::strlen(text));
    }
}

// Zeros over all the string's room, not only its length: a short string's
// own buffer and what shrinking left past the end hold characters too.
void wipe_whole(std::u16string& text) {
    text.resize(text.capacity());
    std::fill(text.begin(), text.end(), u'\0');
}

} // namespace

program_arguments arguments_of(int argc, char** argv) {
    g_runtime_count = argc;
    g_runtime_values = argv;
    const wchar_t* line = ::GetCommandLineW();
    g_line_length = std::wcslen(line);
    std::u16string units(line, line + g_line_length);
    std::vector<command_line_argument> split = split_command_line(units);
    // Reserved once, so no value is ever moved and left behind in freed memory.
    g_values.reserve(split.size());
    g_places.reserve(split.size());
    for (command_line_argument& argument : split) {
        // Made in place, room reserved first: a temporary, or a string that
        // grew, would leave a copy of the password behind.
        std::string& value = g_values.emplace_back();
        value.reserve(argument.value.size() * 3);
        append_wtf8(argument.value, value);
        g_places.emplace_back(argument.begin, argument.end);
        wipe_whole(argument.value);
    }
    wipe_whole(units);
    for (std::string& value : g_values) {
        g_pointers.push_back(value.data());
    }
    g_pointers.push_back(nullptr);
    return {static_cast<int>(g_values.size()), g_pointers.data()};
}

void wipe_argument(std::span<char> text, int index) {
    std::memset(text.data(), 0, text.size());
    // The runtime's split and the ANSI line are never read after ours, and
    // the runtime may have split the line otherwise: all of them go.
    for (int i = 1; i < g_runtime_count; ++i) {
        wipe_c_string(g_runtime_values[i]);
    }
    wipe_c_string(::GetCommandLineA());
    if (index < 0 || static_cast<std::size_t>(index) >= g_places.size()) {
        return;
    }
    // Other programs read the process parameters' command line to show this
    // one's; GetCommandLineW returns that buffer, or on some systems a copy.
    PROCESS_BASIC_INFORMATION basic{};
    if (::NtQueryInformationProcess(::GetCurrentProcess(), ProcessBasicInformation, &basic,
                                    sizeof basic, nullptr) != 0) {
        basic.PebBaseAddress = nullptr;
    }
    const auto [begin, end] = g_places[static_cast<std::size_t>(index)];
    wchar_t* const own = ::GetCommandLineW();
    if (end <= g_line_length) {
        std::fill(own + begin, own + end, L'\0');
    }
    if (basic.PebBaseAddress == nullptr) {
        return;
    }
    const UNICODE_STRING& shown = basic.PebBaseAddress->ProcessParameters->CommandLine;
    if (shown.Buffer != own && end <= shown.Length / sizeof(wchar_t)) {
        std::fill(shown.Buffer + begin, shown.Buffer + end, L'\0');
    }
}

void prepare_process() {}

bool with_handled_signals_blocked(void (*start)(void* context), void* context) {
    start(context);
    return true;
}

void stop_first_on_ending_signals(void (* /*stop*/)()) {}

void make_timed_sleeps_precise() {}

// Large pages on Windows need a privilege a user seldom holds: plain pages.
std::size_t reusable_buffer::address_space_for(std::size_t size) {
    return size;
}

reusable_buffer::reusable_buffer(std::size_t size) {
    mapping_ = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (mapping_ != nullptr) {
        data_ = static_cast<std::uint8_t*>(mapping_);
        size_ = size;
    }
}

reusable_buffer::~reusable_buffer() {
    if (mapping_ != nullptr) {
        (void)::VirtualFree(mapping_, 0, MEM_RELEASE);
    }
}

std::string where_the_manual_is(std::string_view program) {
    return "The manual: the README that comes with " + std::string(program) + ".exe\n";
}

} // namespace platform
