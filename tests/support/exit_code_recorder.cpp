// A Windows program that runs another on its console and keeps its exit code,
// for the tests that end a Windows program with Ctrl-C under wine:
//   exit_code_recorder FILE PROGRAM [ARGUMENTS...]
// runs PROGRAM with the rest of its own command line as it stands, waits for
// it, writes its exit code in decimal to FILE and returns it. The shell's $?
// cannot be trusted there: what it reads is the exit of wine's launcher, which
// the wine server kills when its Linux process lags its Windows exit, as on a
// loaded machine, and the shell then reads 137.
#include <cwctype>
#include <fstream>
#include <string>

#include <windows.h>

namespace {

// Ctrl-C is the program's to handle, not this one's. A handler rather than
// SetConsoleCtrlHandler(nullptr, TRUE), whose "ignore" the program inherits.
BOOL WINAPI leave_to_the_program(DWORD) {
    return TRUE;
}

// Where the word after `at` starts in a command line, by the rules Windows'
// programs split their command line with: quotes group, backslashes before a
// quote escape it.
const wchar_t* after_word(const wchar_t* at) {
    bool quoted = false;
    for (; *at != L'\0' && (quoted || !std::iswspace(*at)); ++at) {
        if (*at == L'\\') {
            while (at[1] == L'\\') {
                ++at;
            }
            if (at[1] == L'"') {
                ++at;
            }
        } else if (*at == L'"') {
            quoted = !quoted;
        }
    }
    while (*at != L'\0' && std::iswspace(*at)) {
        ++at;
    }
    return at;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    (void)::SetConsoleCtrlHandler(leave_to_the_program, TRUE);
    const wchar_t* line = ::GetCommandLineW();
    while (*line != L'\0' && std::iswspace(*line)) {
        ++line;
    }
    std::wstring rest = after_word(after_word(line));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(nullptr, rest.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &process) == 0) {
        return 3;
    }
    ::CloseHandle(process.hThread);
    DWORD code = 0;
    if (::WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0 ||
        ::GetExitCodeProcess(process.hProcess, &code) == 0) {
        return 4;
    }
    std::ofstream(argv[1]) << code << "\n";
    return static_cast<int>(code);
}
