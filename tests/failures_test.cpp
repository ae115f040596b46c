// Every way a run can fail, with its text, its exit status and what is on
// disk afterwards, through real faults.
#include "program_fixture.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class Failures : public CpuSetTest {
  protected:
    // A coded file of `n` bytes of data, coded with "pw".
    void make_coded(const char* option, std::size_t n = 1000) {
        write_file(path("src"), pattern(n));
        ASSERT_NE(qvcode({option, path("src"), path("coded"), "pw"}).status, 1);
    }
    const bytes k_precious = {'k', 'e', 'e', 'p', ' ', 'm', 'e'};
};

TEST_P(Failures, CommandLineFaultsShowTheUsageAndTouchNothing) {
    struct usage_case {
        std::vector<std::string> args;
        const char* message;
    };
    const usage_case cases[] = {
        {{}, "Incorrect number of parameters"},
        {{"X", "a", "b"}, "Incorrect number of parameters"},
        {{"Q", "a", "b"}, "Incorrect number of parameters"},
        {{"X", "a", "b", "c", "d"}, "Incorrect number of parameters"},
        {{"Q", "a", "b", "c"}, "Incorrect syntax for parameter 1"},
        {{"", "a", "b", "c"}, "Incorrect syntax for parameter 1"},
        {{"-X", "a", "b", "c"}, "Incorrect syntax for parameter 1"},
    };
    for (const auto& c : cases) {
        for (const bool coder : {true, false}) {
            SCOPED_TRACE(std::string(coder ? "qvcode " : "qvdecode ") + c.message);
            auto args = c.args;
            for (auto& a : args) {
                a = a.size() == 1 && a != "X" && a != "Q" ? path(a) : a;
            }
            write_file(path("b"), k_precious);
            const auto r = coder ? qvcode(args) : qvdecode(args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err,
                      k_usage_lines + (coder ? "qvcode: " : "qvdecode: ") + c.message + "\n");
            EXPECT_EQ(read_file(path("b")), k_precious);
        }
    }
}

struct open_case {
    const char* what;
    std::string source;
    std::string destination;
    const char* message;
};

TEST_P(Failures, CoderOpeningFaults) {
    write_file(path("src"), pattern(100));
    fs::create_directory(path("folder"));
    const open_case cases[] = {
        {"missing source", path("nothing"), path("dst"), "Error in opening source file"},
        {"source is a folder", path("folder"), path("dst"), "Error in opening source file"},
        {"destination folder missing", path("src"), path("gone/dst"),
         "Error in opening destination file"},
        {"destination is a folder", path("src"), path("folder"),
         "Error in opening destination file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = qvcode({"X", c.source, c.destination, "pw"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("qvcode: ") + c.message + "\n");
        EXPECT_FALSE(exists(path("dst")));
    }
    write_file(path("dst"), k_precious);
    EXPECT_EQ(qvcode({"S", path("nothing"), path("dst"), "pw"}).status, 1);
    EXPECT_EQ(read_file(path("dst")), k_precious) << "an existing destination stays as it was";
}

TEST_P(Failures, FullDiskIsAWriteFailure) {
    write_file(path("src"), pattern(100000));
    for (const char* option : {"X", "S", "F"}) {
        const auto r = qvcode({option, path("src"), "/dev/full", "pw"});
        EXPECT_EQ(r.status, 1) << option;
        EXPECT_EQ(r.err, "qvcode: Error in writing to destination file\n");
    }
    make_coded("X");
    const auto r = qvdecode({"X", path("coded"), "/dev/full", "pw"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qvdecode: Error in writing to destination file\n");
}

TEST_P(Failures, SameFileByAnyNameIsRefusedAndLeftAlone) {
    make_coded("S");
    const bytes coded = read_file(path("coded"));
    ASSERT_EQ(::link(path("coded").c_str(), path("hard").c_str()), 0);
    ASSERT_EQ(::symlink(path("coded").c_str(), path("soft").c_str()), 0);
    for (const auto& other :
         {path("coded"), path("hard"), path("soft"), dir_.string() + "/./coded"}) {
        SCOPED_TRACE(other);
        const auto c = qvcode({"S", path("coded"), other, "pw"});
        EXPECT_EQ(c.status, 1);
        EXPECT_EQ(c.err, "qvcode: Error in opening destination file\n");
        EXPECT_EQ(read_file(path("coded")), coded);
        const auto d = qvdecode({"S", path("coded"), other, "pw"});
        EXPECT_EQ(d.status, 1);
        EXPECT_EQ(d.err, "qvdecode: Error in opening destination file\n");
        EXPECT_EQ(read_file(path("coded")), coded);
    }
}

TEST_P(Failures, DecoderHeaderFaultsLeaveTheDestinationAsItWas) {
    make_coded("X");
    const bytes good = read_file(path("coded"));
    struct header_case {
        const char* what;
        std::size_t at; // 86: no patch
        std::uint8_t value;
        const char* option;
        const char* password;
        const char* message;
    };
    const header_case cases[] = {
        {"wrong password", 86, 0, "X", "pW", "Password wrong"},
        {"checksum byte", 85, 1, "X", "pw", "Password wrong"},
        {"marker", 75, 0x55, "X", "pw", "File not coded by TORVEX V 1.2"},
        {"major version", 76, 2, "X", "pw", "File coded with different vesion of TORVEX"},
        {"major version high byte", 77, 1, "X", "pw", "File coded with different vesion of TORVEX"},
        {"minor version", 78, 3, "X", "pw", "File coded with different vesion of TORVEX"},
        {"minor version high byte", 79, 1, "X", "pw", "File coded with different vesion of TORVEX"},
        {"method letter", 80, 'S', "X", "pw", "File not coded with 'Crypt'"},
        {"Crypt file decoded as Cipher", 86, 0, "S", "pw", "File not coded with 'Cipher'"},
        {"Crypt file decoded as Code", 86, 0, "F", "pw", "File not coded with 'Code'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bytes patched = good;
        if (c.at < patched.size()) {
            patched[c.at] = c.value;
        }
        write_file(path("patched"), patched);
        write_file(path("dst"), k_precious);
        auto r = qvdecode({c.option, path("patched"), path("dst"), c.password});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("qvdecode: ") + c.message + "\n");
        EXPECT_EQ(read_file(path("dst")), k_precious);

        r = qvdecode({c.option, path("patched"), path("fresh"), c.password});
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(exists(path("fresh"))) << "no destination is created";
    }
}

TEST_P(Failures, DecoderOpeningFaultsAndFilesThatAreNotCoded) {
    fs::create_directory(path("folder"));
    write_file(path("plain"), bytes(500, 'a'));
    write_file(path("dst"), k_precious);
    const open_case cases[] = {
        {"missing coded file", path("nothing"), path("dst"), "Error in opening source file"},
        {"coded file is a folder", path("folder"), path("dst"), "Error in opening source file"},
        {"an ordinary file", path("plain"), path("dst"), "Password wrong"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = qvdecode({"X", c.source, c.destination, "pw"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("qvdecode: ") + c.message + "\n");
        EXPECT_EQ(read_file(path("dst")), k_precious);
    }
    make_coded("X");
    const auto r = qvdecode({"X", path("coded"), path("gone/dst"), "pw"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qvdecode: Error in opening destination file\n");
}

TEST_P(Failures, TruncatedCodedFiles) {
    // An empty password has checksum 0, so a header cut before its checksum
    // bytes still passes the password check.
    write_file(path("src"), pattern(1000));
    ASSERT_EQ(qvcode({"X", path("src"), path("coded"), ""}).status, 2);
    ASSERT_EQ(qvcode({"F", path("src"), path("coded.F"), ""}).status, 8);
    const bytes good = read_file(path("coded"));
    struct cut_case {
        std::size_t keep;
        const char* message;
    };
    const cut_case cases[] = {
        {0, "File not coded by TORVEX V 1.2"},
        {50, "File not coded by TORVEX V 1.2"},
        {76, "File coded with different vesion of TORVEX"},
        {80, "File not coded with 'Crypt'"},
        {81, "Error in reading source file"},
        {85, "Error in reading source file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        write_file(path("cut"), bytes(good.begin(), good.begin() + static_cast<long>(c.keep)));
        const auto r = qvdecode({"X", path("cut"), path("dst"), ""});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("qvdecode: ") + c.message + "\n");
        EXPECT_FALSE(exists(path("dst")));
    }
    const bytes code = read_file(path("coded.F"));
    write_file(path("cut"), bytes(code.begin(), code.begin() + 83));
    EXPECT_EQ(qvdecode({"F", path("cut"), path("dst"), ""}).err,
              "qvdecode: Error in rading source file\n");

    write_file(path("cut"), bytes(good.begin(), good.begin() + 86));
    EXPECT_EQ(qvdecode({"X", path("cut"), path("dst"), ""}).status, 2) << "the header alone";
    EXPECT_EQ(read_file(path("dst")), bytes{});
}

INSTANTIATE_TEST_SUITE_P(CpuSets, Failures, ::testing::Bool(), cpu_set_name);

} // namespace
