#pragma once
// Runs the built qvinfo, and reads back the JSON objects it prints, one a
// line, each flat: strings, numbers, true, false and null, read strictly.
#include "program_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

struct json_value {
    enum kind { string, number, boolean, null } type = null;
    std::string text; // a string's text in UTF-8, or the literal
};
using json_object = std::map<std::string, json_value>;

// The object `line` holds, or none when it is not valid JSON of that kind.
std::optional<json_object> parse_json_object(const std::string& line);

// The objects of `lines`; a line that is not such an object fails the test.
std::vector<json_object> parse_json_lines(const std::string& lines);

// What qvinfo printed, line by line.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class QvinfoTest : public ProgramTest {
  protected:
    // With the Linux qvdecode on PATH, as where the programs are installed,
    // so that the commands name it by its name.
    static process_result qvinfo(const std::vector<std::string>& args) {
        return run_with_programs_on_path(QVINFO, args);
    }

    static process_result run_with_programs_on_path(const std::string& program,
                                                    const std::vector<std::string>& args) {
        const std::string programs =
            std::filesystem::path(linux_programs().qvdecode).parent_path().string();
        const char* search_path = std::getenv("PATH");
        std::vector<std::string> argv{
            "/usr/bin/env", "PATH=" + programs + ":" + (search_path ? search_path : ""), program};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_process(argv);
    }
};
