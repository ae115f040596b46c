#pragma once
// A fresh folder per test and the built programs' paths, for tests that run
// qvcode and qvdecode as a user would.
#include "process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using bytes = std::vector<std::uint8_t>;

inline const std::string k_usage_lines =
    "Syntax : [Options]  <Source Filename> <Destination Filename> <Password>\n"
    "Options: S or s 'Cipher' Coding\n"
    "         X or x 'Crypt'  Coding\n";

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static bytes pattern(std::size_t n, unsigned seed = 1);
    static void write_file(const std::string& path, const bytes& data);
    static bytes read_file(const std::string& path);
    static bool exists(const std::string& path);

    process_result qvcode(const std::vector<std::string>& args) const;
    process_result qvdecode(const std::vector<std::string>& args) const;
    // `argv` as the runs above start it: with one_cpu_, under taskset on a
    // single CPU the test may use, where the programs run on one thread.
    std::vector<std::string> command(std::vector<std::string> argv) const;

    std::filesystem::path dir_;
    bool one_cpu_ = false;
};

// Fault tests run once on all CPUs, where regular files are read ahead on a
// thread of their own, and once on one, where the loop reads them itself.
class CpuSetTest : public ProgramTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        one_cpu_ = GetParam();
    }
};
std::string cpu_set_name(const ::testing::TestParamInfo<bool>& info);
