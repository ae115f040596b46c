#pragma once
// A fresh folder per test and the built programs' paths, for tests that run
// qvcode and qvdecode as a user would: the Linux build's, or the Windows
// build's under wine.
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

// Two programs and what starts them: nothing for Linux's own, wine (through
// tools/wine-run and the prefix) for the Windows ones.
struct program_set {
    std::vector<std::string> launcher;
    std::string qvcode;
    std::string qvdecode;
    bool windows = false;
};

// The programs the suite is built to test.
const program_set& tested_programs();
// The Linux build's programs, for checks across the two builds.
const program_set& linux_programs();

// A Linux path as `programs` name it: unchanged on Linux; for the Windows
// programs a drive path, wine showing the Linux root as drive Z:.
std::string path_for(const program_set& programs, const std::string& linux_path);

// A password's bytes as they are typed for `programs`: unchanged on Linux.
// Windows command lines are UTF-16, so there bytes that are not UTF-8 text
// are typed as their code page 437 glyphs, which the programs turn back into
// the same bytes, as the DOS keyboard gave them.
std::string typed_for(const program_set& programs, const std::string& password);

class ProgramTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static bytes pattern(std::size_t n, unsigned seed = 1);
    static void write_file(const std::string& path, const bytes& data);
    static bytes read_file(const std::string& path);
    static bool exists(const std::string& path);
    // The file's size, or 0 while it does not exist: for watching a run write.
    static std::uintmax_t size_now(const std::string& path);

    // Runs a program of the tested set; arguments that are absolute Linux
    // paths reach it as its own system names them.
    process_result qvcode(const std::vector<std::string>& args) const;
    process_result qvdecode(const std::vector<std::string>& args) const;
    // `argv` as the runs above start it: with one_cpu_, under taskset on a
    // single CPU the test may use, where the programs run on one thread.
    std::vector<std::string> command(std::vector<std::string> argv) const;
    // The command that runs `program` of `programs` with `args`, so: its
    // launcher, then the program and its arguments, under taskset as above.
    std::vector<std::string> command_for(const program_set& programs, const std::string& program,
                                         const std::vector<std::string>& args) const;

    std::filesystem::path dir_;
    bool one_cpu_ = false;
};

// Fault tests run once on all CPUs, where two threads take turns on the
// chunks of regular files, and once on one, where the loop does it all.
class CpuSetTest : public ProgramTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        one_cpu_ = GetParam();
    }
};
std::string cpu_set_name(const ::testing::TestParamInfo<bool>& info);
