// Every way a run can fail, with its text, its exit status and what is on
// disk afterwards, through real faults.
#include "program_fixture.h"

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs each test on a fresh folder from ProgramTest, once per CPU set. Most tests follow one
// pattern: put known files in place, run a program, then compare status, error text and files left
// behind. A failed run has status 1; a good one has 2, 4 or 8 by its option, so a test that needs
// a good run may simply ask for anything but 1.
class Failures : public CpuSetTest {
  protected:
    // A coded file of `n` bytes of data, coded with "pw".
    void make_coded(const char* option, std::size_t n = 1000) {
        write_file(path("src"), pattern(n));
        // A failed ASSERT returns from this helper only, and the calling test goes on. Note that
        // the helper also replaces src.
        ASSERT_NE(qvcode({option, path("src"), path("coded"), "pw"}).status, 1);
    }
    // Content for files a run must leave alone. It is not empty, so even an open that only
    // truncates the file would be noticed.
    const bytes k_precious = {'k', 'e', 'e', 'p', ' ', 'm', 'e'};
};

// The line after the message that says which file the system refused and
// why: the name as the program was given it, and the system's own words.
struct system_reason {
    const char* linux_words;
    const char* windows_words;
};
// Linux has the same words for a missing file and a missing folder, but Windows tells them apart,
// so a case must pick the constant that fits its path.
constexpr system_reason k_no_file = {"No such file or directory",
                                     "The system cannot find the file specified"};
constexpr system_reason k_no_folder = {"No such file or directory",
                                       "The system cannot find the path specified"};
// On Windows a folder opened as a file gets the same words as a file without permission; only
// Linux has a reason of its own for it.
constexpr system_reason k_a_folder = {"Is a directory", "Access is denied"};
constexpr system_reason k_denied = {"Permission denied", "Access is denied"};
constexpr system_reason k_full = {"No space left on device",
                                  "There is not enough space on the disk"};

// Builds the second line of the error output, for example "qvcode: /tmp/t/nothing: No such file or
// directory" for a missing source on Linux. The path goes through path_for because the line
// repeats the name in the form the program was given it.
std::string reason_line(const char* program, const std::string& file, const system_reason& r) {
    const program_set& programs = tested_programs();
    return std::string(program) + ": " + path_for(programs, file) + ": " +
           (programs.windows ? r.windows_words : r.linux_words) + "\n";
}

TEST_P(Failures, CommandLineFaultsShowTheUsageAndTouchNothing) {
    struct usage_case {
        std::vector<std::string> args;
        const char* message;
    };
    // The number of parameters is checked before the option: Q with two names has both faults and
    // must report the number. With four parameters, Q, an empty word and -X all fail as parameter
    // 1.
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
                // Single letters other than X and Q become paths in the test's folder, so "a"
                // turns into path("a"), while the options, the empty word and -X reach the program
                // as they are.
                a = a.size() == 1 && a != "X" && a != "Q" ? path(a) : a;
            }
            // b stands where the destination belongs, so a program that opened it before checking
            // its parameters would spoil this content.
            write_file(path("b"), k_precious);
            const auto r = coder ? qvcode(args) : qvdecode(args);
            EXPECT_EQ(r.status, 1);
            // Without a terminal nothing is drawn; the usage and the message both go to the error
            // output.
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err,
                      k_usage_lines + (coder ? "qvcode: " : "qvdecode: ") + c.message + "\n");
            EXPECT_EQ(read_file(path("b")), k_precious);
        }
    }
}

// One run with a file that cannot be used, shared by the coder's and the decoder's opening tests.
// The reason is looked at only when `refused` is not empty.
struct open_case {
    const char* what;
    std::string source;
    std::string destination;
    const char* message;
    std::string refused; // the file the reason line names; none without one
    system_reason reason;
};

TEST_P(Failures, CoderOpeningFaults) {
    write_file(path("src"), pattern(100));
    fs::create_directory(path("folder"));
    const open_case cases[] = {
        {"missing source", path("nothing"), path("dst"), "Error in opening source file",
         path("nothing"), k_no_file},
        {"source is a folder", path("folder"), path("dst"), "Error in opening source file",
         path("folder"), k_a_folder},
        {"destination folder missing", path("src"), path("gone/dst"),
         "Error in opening destination file", path("gone/dst"), k_no_folder},
        {"destination is a folder", path("src"), path("folder"),
         "Error in opening destination file", path("folder"), k_a_folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = qvcode({"X", c.source, c.destination, "pw"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("qvcode: ") + c.message + "\n" +
                             reason_line("qvcode", c.refused, c.reason));
        // For the two source faults this shows that the source is opened before any destination is
        // created.
        EXPECT_FALSE(exists(path("dst")));
    }
    // The same order matters more when the destination exists: opening it first would empty it
    // although there is nothing to code.
    write_file(path("dst"), k_precious);
    EXPECT_EQ(qvcode({"S", path("nothing"), path("dst"), "pw"}).status, 1);
    EXPECT_EQ(read_file(path("dst")), k_precious) << "an existing destination stays as it was";
}

// /dev/full can be opened but refuses each write for lack of space, so the failure has to come up
// as one of writing, not of opening.
TEST_P(Failures, FullDiskIsAWriteFailure) {
    write_file(path("src"), pattern(100000));
    // F is a third method the programs accept, though the usage lines list only S and X.
    for (const char* option : {"X", "S", "F"}) {
        const auto r = qvcode({option, path("src"), "/dev/full", "pw"});
        EXPECT_EQ(r.status, 1) << option;
        EXPECT_EQ(r.err, "qvcode: Error in writing to destination file\n" +
                             reason_line("qvcode", "/dev/full", k_full));
    }
    // The decoder checks the header before it writes, so only a properly coded source brings it as
    // far as the full disk.
    make_coded("X");
    const auto r = qvdecode({"X", path("coded"), "/dev/full", "pw"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qvdecode: Error in writing to destination file\n" +
                         reason_line("qvdecode", "/dev/full", k_full));
}

// The names differ but lead to one file, through a hard link, a symbolic link and a path with
// "/./" in it, so comparing the names as text would miss three of the four.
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
        // No reason line follows, as it is the program that refuses here and not the system.
        EXPECT_EQ(c.err, "qvcode: Error in opening destination file\n");
        // Source and destination are the same file, so opening it for writing before the check
        // would destroy the only copy of the data.
        EXPECT_EQ(read_file(path("coded")), coded);
        // Option and password fit the file, which leaves the shared file as the only ground for
        // refusing.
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
    // Each version number takes two bytes, low byte first, so a 1 in byte 77 adds 256 to the major
    // version; the high bytes have rows of their own so that a check of the low byte alone would
    // be caught. The messages are compared byte for byte with the error output, so their spelling
    // has to stay the same as the programs'.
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
        // Each case starts again from the good file, so patches do not add up.
        bytes patched = good;
        if (c.at < patched.size()) {
            patched[c.at] = c.value;
        }
        write_file(path("patched"), patched);
        // Written anew for each case, so a destination spoiled by one case cannot fail the next.
        write_file(path("dst"), k_precious);
        auto r = qvdecode({c.option, path("patched"), path("dst"), c.password});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, std::string("qvdecode: ") + c.message + "\n");
        EXPECT_EQ(read_file(path("dst")), k_precious);

        // The second run has the same fault but a destination that does not exist yet. The name
        // can serve all cases because none of them may create it.
        r = qvdecode({c.option, path("patched"), path("fresh"), c.password});
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(exists(path("fresh"))) << "no destination is created";
    }
}

TEST_P(Failures, DecoderOpeningFaultsAndFilesThatAreNotCoded) {
    fs::create_directory(path("folder"));
    // 500 bytes are more than the 86 of a header, so the file is not too short to be read as one.
    // It fails on the password because that is checked before the marker.
    write_file(path("plain"), bytes(500, 'a'));
    write_file(path("dst"), k_precious);
    const open_case cases[] = {
        {"missing coded file", path("nothing"), path("dst"), "Error in opening source file",
         path("nothing"), k_no_file},
        {"coded file is a folder", path("folder"), path("dst"), "Error in opening source file",
         path("folder"), k_a_folder},
        {"an ordinary file", path("plain"), path("dst"), "Password wrong", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = qvdecode({"X", c.source, c.destination, "pw"});
        EXPECT_EQ(r.status, 1);
        // An ordinary file opens and reads well, so there is no reason from the system and the
        // message stands alone.
        EXPECT_EQ(r.err,
                  std::string("qvdecode: ") + c.message + "\n" +
                      (c.refused.empty() ? "" : reason_line("qvdecode", c.refused, c.reason)));
        EXPECT_EQ(read_file(path("dst")), k_precious);
    }
    // The coded file has to be good here, since a header fault would end the run before the
    // destination is opened.
    make_coded("X");
    const auto r = qvdecode({"X", path("coded"), path("gone/dst"), "pw"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qvdecode: Error in opening destination file\n" +
                         reason_line("qvdecode", path("gone/dst"), k_no_folder));
}

TEST_P(Failures, TruncatedCodedFiles) {
    // An empty password has checksum 0, so a header cut before its checksum
    // bytes still passes the password check.
    write_file(path("src"), pattern(1000));
    // F is coded as well because its decoder has a message of its own for a short header, checked
    // after the loop.
    ASSERT_EQ(qvcode({"X", path("src"), path("coded"), ""}).status, 2);
    ASSERT_EQ(qvcode({"F", path("src"), path("coded.F"), ""}).status, 8);
    const bytes good = read_file(path("coded"));
    struct cut_case {
        std::size_t keep;
        const char* message;
    };
    // The lengths show the order of the checks. 0 and 50 end inside the marker; 76 keeps it, up to
    // byte 75, but has no version; 80 keeps the version in bytes 76 to 79 but not the method
    // letter. 81 has the letter too, so what is missing from there up to byte 85 is a read
    // failure.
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
        // A file that ends early is not an error of the system, so no reason line is expected.
        EXPECT_EQ(r.err, std::string("qvdecode: ") + c.message + "\n");
        EXPECT_FALSE(exists(path("dst")));
    }
    const bytes code = read_file(path("coded.F"));
    // 83 falls between the method letter and the end of the header, where X gives its read failure
    // too, but F words it differently.
    write_file(path("cut"), bytes(code.begin(), code.begin() + 83));
    EXPECT_EQ(qvdecode({"F", path("cut"), path("dst"), ""}).err,
              "qvdecode: Error in rading source file\n");

    // A complete header with no data behind it is a good file that decodes to nothing. This header
    // came from a file of 1000 bytes, so the decoder does not hold the data against the original
    // length.
    write_file(path("cut"), bytes(good.begin(), good.begin() + 86));
    EXPECT_EQ(qvdecode({"X", path("cut"), path("dst"), ""}).status, 2) << "the header alone";
    EXPECT_EQ(read_file(path("dst")), bytes{});
}

// Every file the system refuses, for both programs: the message's line as it
// always was, then one naming the file (safely, whatever bytes its name
// holds) and the system's reason; the status stays 1. Permissions hold back
// root, so a root test run starts the programs as nobody for them.
TEST_P(Failures, ReasonLineNamesTheFileTheSystemRefused) {
    write_file(path("src"), pattern(100));
    make_coded("S");
    fs::create_directory(path("folder"));
    write_file(path("locked"), k_precious);
    // Others get no rights at all, so nobody, who is neither the owner nor in the group, can
    // neither read nor write the file.
    fs::permissions(path("locked"), fs::perms::owner_read | fs::perms::group_read);
    // nobody has to get through this folder to start the copied program and reach the files in it,
    // but needs no right to write here.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    const bool windows = tested_programs().windows;
    struct refused_case {
        const char* what;
        // Tells which side of the run gets `refused`; the other side gets a file that works.
        bool source_refused;
        std::string refused; // the name the run is given
        system_reason reason;
        std::string shown; // the name as the line shows it
        // For rows that rest on Unix permissions or on control bytes in a name, skipped when the
        // programs under test are Windows ones.
        bool linux_only;
    };
    // Holds a newline, which would break the message into two lines, and an escape sequence that
    // clears a terminal if printed raw. The folder named with the newline does not exist, so the
    // open fails and the name has to be shown.
    const std::string control_name = path("new\nline") + "/\x1b[2Jout";
    // An empty `shown` means the name appears as the program was given it. In the last row the
    // doubled backslashes stand for real ones: the program must print the four characters \x0a in
    // place of the newline, within $'...'.
    const refused_case cases[] = {
        {"missing source", true, path("nothing"), k_no_file, "", false},
        {"unreadable source", true, path("locked"), k_denied, "", true},
        {"source is a folder", true, path("folder"), k_a_folder, "", false},
        {"destination in a missing folder", false, path("gone/dst"), k_no_folder, "", false},
        {"destination not writable", false, path("locked"), k_denied, "", true},
        {"destination is a folder", false, path("folder"), k_a_folder, "", false},
        {"full disk", false, "/dev/full", k_full, "", false},
        {"name with control bytes", false, control_name, k_no_folder,
         "$'" + path("new\\x0aline") + "/\\x1b[2Jout'", true},
    };
    for (const auto& c : cases) {
        if (c.linux_only && windows) {
            continue;
        }
        for (const bool coder : {true, false}) {
            const char* program = coder ? "qvcode" : "qvdecode";
            SCOPED_TRACE(std::string(program) + ", " + c.what);
            // The coder reads src and the decoder coded, both fit for option S, so the refused
            // file is the only thing that can go wrong.
            const std::string source = c.source_refused ? c.refused : path(coder ? "src" : "coded");
            const std::string destination = c.source_refused ? path("dst") : c.refused;
            std::string program_path =
                coder ? tested_programs().qvcode : tested_programs().qvdecode;
            // A missing file, a folder and a full disk stop root as well, so just the rows with
            // the locked file need another user.
            const bool as_nobody = ::geteuid() == 0 && c.refused == path("locked");
            if (as_nobody) {
                // nobody may not reach the build folder (one under /root): a
                // copy in the test's own folder stands in for the program.
                const std::string copy = path(std::string(program) + "-copy");
                // Two rows use the locked file, so the second finds the copy of the first already
                // there.
                fs::copy_file(program_path, copy, fs::copy_options::overwrite_existing);
                fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
                program_path = copy;
            }
            std::vector<std::string> argv =
                command_for(tested_programs(), program_path, {"S", source, destination, "pw"});
            // setpriv changes user and group to 65534 and drops the supplementary groups, which
            // might otherwise still open the locked file. The words go in front, so the program's
            // own arguments stay as they are.
            if (as_nobody) {
                // A sanitizer's suppressions file may be out of nobody's reach too.
                argv.insert(argv.begin(), {"/usr/bin/env", "-u", "TSAN_OPTIONS", "-u",
                                           "LSAN_OPTIONS", "/usr/bin/setpriv", "--reuid=65534",
                                           "--regid=65534", "--clear-groups"});
            }
            const auto r = run_process(argv);
            EXPECT_EQ(r.status, 1);
            // /dev/full is the one destination that opens, so its refusal comes with the first
            // write and under the other message.
            const char* message = c.source_refused ? "Error in opening source file"
                                  : c.refused == "/dev/full"
                                      ? "Error in writing to destination file"
                                      : "Error in opening destination file";
            const std::string shown =
                c.shown.empty() ? path_for(tested_programs(), c.refused) : c.shown;
            EXPECT_EQ(r.err, std::string(program) + ": " + message + "\n" + program + ": " + shown +
                                 ": " + (windows ? c.reason.windows_words : c.reason.linux_words) +
                                 "\n");
            EXPECT_FALSE(exists(path("dst")));
            // In two of the rows this file is the source or the destination itself; in the others
            // it just has to stay as it was.
            EXPECT_EQ(read_file(path("locked")), k_precious);
        }
    }
}

// Bool() gives false and true, which CpuSetTest::SetUp copies into one_cpu_, so each TEST_P above
// is listed twice, under names made by cpu_set_name.
INSTANTIATE_TEST_SUITE_P(CpuSets, Failures, ::testing::Bool(), cpu_set_name);

} // namespace
