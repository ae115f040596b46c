/*
 * Gives each test a scratch folder and runs the two programs, QVCODE and QVDECODE, as child
 * processes. SetUp makes the folder and TearDown removes it, while the file helpers write input
 * and read back what a program left. Both programs are started through command(), which ties them
 * to a single CPU when one_cpu_ is set, so that flag has to be set before the call.
 */
#include "program_fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include <sched.h>
#include <unistd.h>

namespace fs = std::filesystem;

void ProgramTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // A slash in the name would be taken as a folder level, so Suite/0-Name becomes Suite-0-Name.
    std::replace(name.begin(), name.end(), '/', '-'); // parameterised tests' names
    // The process ID keeps test runs going on at the same time apart. IDs are used again, so an
    // old folder of this name is removed first.
    dir_ = fs::temp_directory_path() / ("qv-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

void ProgramTest::TearDown() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

// The same seed gives the same bytes on every run, since the standard fixes the sequence of
// mt19937; the low eight bits of each number are kept.
bytes ProgramTest::pattern(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    bytes data(n);
    for (auto& b : data) {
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
    // The link itself is looked at and not its target, so a dangling link counts as existing. A
    // failed lookup counts as not existing.
    return fs::exists(fs::symlink_status(path, ignored));
}

process_result ProgramTest::qvcode(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{QVCODE};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(command(argv));
}

process_result ProgramTest::qvdecode(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{QVDECODE};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(command(argv));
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
        // If the process may use CPUs 4 and 5, this stops at 4. The bound keeps the index inside
        // the set, and if the affinity can't be read, CPU 0 is taken.
        while (cpu + 1 < CPU_SETSIZE && !CPU_ISSET(cpu, &set)) {
            ++cpu;
        }
    }
    // taskset replaces itself with the program, so the exit status is the program's own.
    argv.insert(argv.begin(), {"/usr/bin/taskset", "-c", std::to_string(cpu)});
    return argv;
}

// The result becomes part of the test's name, where googletest allows only letters, digits and
// underscores.
std::string cpu_set_name(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "OneCpu" : "AllCpus";
}
