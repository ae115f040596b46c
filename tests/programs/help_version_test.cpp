// --help and --version as the only argument answer on standard output with
// status 0; with anything else beside them the command line is the usual one.
#include "program_fixture.h"

namespace {

// Puts each command line to both programs and compares exit status, standard output and standard
// error with the expected text. One helper picks the coder or the decoder by a flag, so both are
// held to the same rules. The tests cover the answer itself, the answer when its output cannot be
// written, and near misses that must end in the ordinary usage error.
class HelpVersion : public ProgramTest {
  protected:
    process_result run(bool coder, const std::vector<std::string>& args,
                       const std::string& stdout_path = "") const {
        const program_set& programs = tested_programs();
        return run_process(command_for(programs, coder ? programs.qvcode : programs.qvdecode, args),
                           "/dev/null", stdout_path);
    }
};

TEST_F(HelpVersion, OnlyArgumentAnswersOnStandardOutput) {
    for (const bool coder : {true, false}) {
        const std::string name = coder ? "qvcode" : "qvdecode";
        SCOPED_TRACE(name);
        const auto help = run(coder, {"--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        // Only the start, the usage block and the last line are pinned, so text between them can
        // change without breaking the test.
        EXPECT_TRUE(
            help.out.starts_with("Usage: " + name + " OPTION SOURCE DESTINATION PASSWORD\n"))
            << help.out;
        EXPECT_NE(help.out.find(k_usage_lines + "         F or f 'Code'   Coding\n"),
                  std::string::npos)
            << "all three methods: " << help.out;
        const std::string manual = tested_programs().windows
                                       ? "The manual: the README that comes with " + name + ".exe\n"
                                       : "The manual page: man " + name + "\n";
        EXPECT_TRUE(help.out.ends_with(manual)) << help.out;

        const auto version = run(coder, {"--version"});
        EXPECT_EQ(version.status, 0);
        // QV_VERSION must be a string literal: it joins its neighbours at compile time.
        EXPECT_EQ(version.out, name + " " QV_VERSION "\n");
        EXPECT_EQ(version.err, "");
    }
}

TEST_F(HelpVersion, AnswerThatCannotBeWrittenIsAFailure) {
    if (tested_programs().windows) {
        GTEST_SKIP() << "no /dev/full under wine";
    }
    for (const char* argument : {"--help", "--version"}) {
        SCOPED_TRACE(argument);
        // /dev/full opens normally but refuses every write for lack of space, so status 1 shows
        // that the program noticed the lost output.
        EXPECT_EQ(run(true, {argument}, "/dev/full").status, 1);
        EXPECT_EQ(run(false, {argument}, "/dev/full").status, 1);
    }
}

TEST_F(HelpVersion, BesideOtherArgumentsTheCommandLineIsTheUsualOne) {
    struct usual_case {
        std::vector<std::string> args;
        const char* message;
    };
    // Two or three arguments fail on their count; four pass it, and then --help is rejected as the
    // option. The last three rows are lone arguments that miss the exact spelling.
    const usual_case cases[] = {
        {{"--help", "a"}, "Incorrect number of parameters"},
        {{"--version", "a", "b"}, "Incorrect number of parameters"},
        {{"--help", "a", "b", "c"}, "Incorrect syntax for parameter 1"},
        {{"--version", "a", "b", "c"}, "Incorrect syntax for parameter 1"},
        {{"-h"}, "Incorrect number of parameters"},
        {{"--HELP"}, "Incorrect number of parameters"},
        {{"--help="}, "Incorrect number of parameters"},
    };
    for (const auto& c : cases) {
        for (const bool coder : {true, false}) {
            // The argument count tells apart rows that start with the same word.
            SCOPED_TRACE(std::string(coder ? "qvcode " : "qvdecode ") + c.args[0] + " " +
                         std::to_string(c.args.size()));
            const auto r = run(coder, c.args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err,
                      k_usage_lines + (coder ? "qvcode: " : "qvdecode: ") + c.message + "\n");
        }
    }
}

} // namespace
