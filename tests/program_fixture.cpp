#include "program_fixture.h"

#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

namespace fs = std::filesystem;

void ProgramTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("qv-" + std::to_string(::getpid()) + "-" +
                                        info->test_suite_name() + "-" + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

void ProgramTest::TearDown() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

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
    return fs::exists(fs::symlink_status(path, ignored));
}

process_result ProgramTest::qvcode(const std::vector<std::string>& args) {
    std::vector<std::string> argv{QVCODE};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv);
}

process_result ProgramTest::qvdecode(const std::vector<std::string>& args) {
    std::vector<std::string> argv{QVDECODE};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_process(argv);
}
