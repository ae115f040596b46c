/*
 * Chooses which build's programs a test runs and turns the test's arguments into the command line
 * that starts them. qvcode and qvdecode go through command_for, which adds the launcher and
 * translates paths, then through command, which may pin the run to one CPU, and end in
 * run_process. SetUp gives each test its own folder in dir_, and TearDown removes it.
 */
#include "program_fixture.h"

#include "platform/wtf8.h"
#include "screen/cp437.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include <sched.h>
#include <unistd.h>

namespace fs = std::filesystem;

const program_set& linux_programs() {
    static const program_set programs{{}, QVCODE, QVDECODE, false};
    return programs;
}

#ifdef QV_WINDOWS_QVCODE
const program_set& tested_programs() {
    static const program_set programs{
        {QV_WINE_RUN, QV_WINE_PREFIX}, QV_WINDOWS_QVCODE, QV_WINDOWS_QVDECODE, true};
    return programs;
}
#else
const program_set& tested_programs() {
    return linux_programs();
}
#endif

// For the Windows programs /tmp/a/b becomes Z:\tmp\a\b; options and relative names have no leading
// slash and pass unchanged.
std::string path_for(const program_set& programs, const std::string& linux_path) {
    if (!programs.windows || !linux_path.starts_with("/")) {
        return linux_path;
    }
    std::string windows = "Z:" + linux_path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

std::string typed_for(const program_set& programs, const std::string& password) {
    // One byte that breaks the decoding sends the whole password through the glyph table, its
    // ASCII characters too.
    if (!programs.windows || platform::from_wtf8(password).has_value()) {
        return password;
    }
    std::string typed;
    for (const char c : password) {
        typed += screen::cp437_utf8(static_cast<std::uint8_t>(c));
    }
    return typed;
}

void ProgramTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    std::replace(name.begin(), name.end(), '/', '-'); // parameterised tests' names
    // The process id separates test processes running side by side; a leftover folder of the same
    // name is removed first.
    dir_ = fs::temp_directory_path() / ("qv-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

void ProgramTest::TearDown() {
    // Given an error code, remove_all reports a failure there instead of throwing, so a failed
    // cleanup does not fail the test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

bytes ProgramTest::pattern(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    bytes data(n);
    for (auto& b : data) {
        // Keeps the low 8 bits of each draw. The standard fixes mt19937's sequence, so a seed
        // gives the same bytes everywhere.
        b = static_cast<std::uint8_t>(random());
    }
    return data;
}

void ProgramTest::write_file(const std::string& path, const bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
}

bytes ProgramTest::read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool ProgramTest::exists(const std::string& path) {
    std::error_code ignored;
    // Looks at the link itself, so a dangling symbolic link counts as existing.
    return fs::exists(fs::symlink_status(path, ignored));
}

std::uintmax_t ProgramTest::size_now(const std::string& path) {
    std::error_code ec;
    const auto n = fs::file_size(path, ec);
    return ec ? 0 : n;
}

process_result ProgramTest::qvcode(const std::vector<std::string>& args) const {
    return run_process(command_for(tested_programs(), tested_programs().qvcode, args));
}

process_result ProgramTest::qvdecode(const std::vector<std::string>& args) const {
    return run_process(command_for(tested_programs(), tested_programs().qvdecode, args));
}

std::vector<std::string> ProgramTest::command(std::vector<std::string> argv) const {
    if (!one_cpu_) {
        return argv;
    }
    // The first CPU this process may use: CPU 0 need not be one of them.
    cpu_set_t set;
    CPU_ZERO(&set);
    std::size_t cpu = 0;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        // With CPUs 2 to 5 allowed, this stops at 2. The bound keeps cpu inside the set; if the
        // call above fails, cpu stays 0.
        while (cpu + 1 < CPU_SETSIZE && !CPU_ISSET(cpu, &set)) {
            ++cpu;
        }
    }
    argv.insert(argv.begin(), {"/usr/bin/taskset", "-c", std::to_string(cpu)});
    return argv;
}

std::vector<std::string> ProgramTest::command_for(const program_set& programs,
                                                  const std::string& program,
                                                  const std::vector<std::string>& args) const {
    std::vector<std::string> argv = programs.launcher;
    argv.push_back(program);
    for (const auto& a : args) {
        // Only the arguments are translated; the launcher and the program go in as the set names
        // them.
        argv.push_back(path_for(programs, a));
    }
    return command(argv);
}

std::string cpu_set_name(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "OneCpu" : "AllCpus";
}
