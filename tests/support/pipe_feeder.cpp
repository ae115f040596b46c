// A Windows program that feeds a file into a named pipe as another program
// would, for the tests that give the Windows programs a pipe as source:
//   pipe_feeder PIPE FILE READY [GO [CLIENT_LINE]]
// creates the pipe PIPE, makes the file READY once a reader can connect,
// writes FILE's bytes to the first reader, then (given GO, "-" for none)
// keeps the pipe open until the file GO exists, and closes it. Given
// CLIENT_LINE, it first writes there, in UTF-8, the reader's command line as
// other programs see it (its process parameters).
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>
#include <winternl.h>

namespace {

std::wstring command_line_of(DWORD pid) {
    HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    PROCESS_BASIC_INFORMATION basic{};
    PEB peb{};
    RTL_USER_PROCESS_PARAMETERS parameters{};
    std::wstring line;
    if (process != nullptr &&
        ::NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic,
                                    nullptr) == 0 &&
        ::ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, nullptr) != 0 &&
        ::ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters,
                            nullptr) != 0) {
        line.resize(parameters.CommandLine.Length / sizeof(wchar_t));
        if (::ReadProcessMemory(process, parameters.CommandLine.Buffer, line.data(),
                                parameters.CommandLine.Length, nullptr) == 0) {
            line.clear();
        }
    }
    if (process != nullptr) {
        ::CloseHandle(process);
    }
    return line;
}

void write_utf8(const char* path, const std::wstring& text) {
    std::string bytes(text.size() * 3, '\0');
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                              static_cast<int>(bytes.size()), nullptr, nullptr);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        return 2;
    }
    const std::string go = argc > 4 ? argv[4] : "-";
    HANDLE pipe = ::CreateNamedPipeA(argv[1], PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                     65536, 65536, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        return 3;
    }
    std::ofstream(argv[3]) << "ready\n";
    if (::ConnectNamedPipe(pipe, nullptr) == 0 && ::GetLastError() != ERROR_PIPE_CONNECTED) {
        return 4;
    }
    if (argc > 5) {
        ULONG client = 0;
        ::GetNamedPipeClientProcessId(pipe, &client);
        write_utf8(argv[5], command_line_of(client));
    }
    std::ifstream in(argv[2], std::ios::binary);
    const std::vector<char> data{std::istreambuf_iterator<char>(in), {}};
    std::size_t done = 0;
    while (done < data.size()) {
        DWORD put = 0;
        const auto n = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 7000));
        if (::WriteFile(pipe, data.data() + done, n, &put, nullptr) == 0) {
            return 5;
        }
        done += put;
    }
    while (go != "-" && ::GetFileAttributesA(go.c_str()) == INVALID_FILE_ATTRIBUTES) {
        ::Sleep(10);
    }
    ::FlushFileBuffers(pipe);
    ::CloseHandle(pipe);
    return 0;
}
