// What only Windows has: pipes read to their end through the handle's broken
// pipe, a closed pipe as a failed write, names that differ only in case, and
// the NUL device.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

namespace fs = std::filesystem;
using bytes = std::vector<std::uint8_t>;

// The descriptor takes over the handle, so closing the descriptor closes the handle too. The tests
// therefore call CloseHandle only on the end they have not wrapped. Without _O_BINARY the C
// runtime would translate line ends.
int descriptor_of(HANDLE handle, int mode) {
    return ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), mode | _O_BINARY);
}

TEST(FilesOnWindows, PipeIsReadToItsEndWhenItsWriterCloses) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_NE(::CreatePipe(&read_end, &write_end, nullptr, 4096), 0);
    bytes data(100000);
    for (std::size_t i = 0; i < data.size(); ++i) {
        // The values repeat every 256 bytes and the pieces of 7000 are no multiple of that, so a
        // piece lost or repeated would shift the pattern and show.
        data[i] = static_cast<std::uint8_t>(i * 7);
    }
    // The writer needs its own thread: the data is far larger than the 4096 bytes asked for the
    // pipe, so writing may block until the other side reads. Fourteen pieces of 7000 and one of
    // 2000 make up the 100000 bytes. Closing the write end is what lets read_fully return; while
    // it is open, the reader waits for more.
    std::thread writer([&] {
        for (std::size_t at = 0; at < data.size(); at += 7000) {
            DWORD put = 0;
            const auto n = static_cast<DWORD>(std::min<std::size_t>(7000, data.size() - at));
            ::WriteFile(write_end, data.data() + at, n, &put, nullptr);
        }
        ::CloseHandle(write_end);
    });
    platform::unique_fd fd(descriptor_of(read_end, _O_RDONLY));
    const auto facts = platform::describe_open_file(fd.get());
    ASSERT_TRUE(facts.has_value());
    EXPECT_FALSE(facts->length.has_value()) << "a pipe is read until its end";
    EXPECT_FALSE(platform::is_regular_file(fd.get()));
    // Twice the room needed, so the read can end only by the pipe's closing and not by a full
    // buffer.
    bytes back(data.size() * 2);
    const platform::transfer got = platform::read_fully(fd.get(), back);
    writer.join();
    EXPECT_FALSE(got.failed) << "the writer going away is the end, not a failure";
    back.resize(got.count);
    EXPECT_EQ(back, data);
}

TEST(FilesOnWindows, PipeWithoutReaderIsAFailedWrite) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    ASSERT_NE(::CreatePipe(&read_end, &write_end, nullptr, 0), 0);
    ::CloseHandle(read_end);
    // The read end is already closed here, so the write meets a broken pipe at once and does not
    // wait for a reader.
    platform::unique_fd fd(descriptor_of(write_end, _O_WRONLY));
    EXPECT_TRUE(platform::write_fully(fd.get(), bytes(1000, 1)).failed);
}

TEST(FilesOnWindows, NamesDifferingInCaseAreTheSameFile) {
    const fs::path dir = fs::temp_directory_path() / "qv-files-case";
    fs::create_directories(dir);
    const std::string lower = (dir / "coded.qvc").string();
    platform::unique_fd written(platform::open_for_writing(lower.c_str()));
    ASSERT_TRUE(written);
    written.close();
    platform::unique_fd fd(platform::open_for_reading(lower.c_str()));
    // The name in capitals was never created; it leads to the file only because Windows looks
    // names up without regard to case.
    EXPECT_TRUE(platform::names_same_file(fd.get(), (dir / "CODED.QVC").string().c_str()));
    // Closed before the folder goes, because a deleted file can keep its entry until its last
    // handle closes, and the folder would then not be empty.
    fd.close();
    fs::remove_all(dir);
}

// wine keeps a file that a Windows program deletes until its last handle
// closes, and reports no deletion pending meanwhile (its FileStandardInfo
// leaves DeletePending false); Windows itself reports it at once.
bool runs_under_wine() {
    // Every Windows process has ntdll loaded, so the module is found; only wine's own exports this
    // function.
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TEST(FilesOnWindows, FileDeletedWhileWrittenHasNoNameLeft) {
    if (runs_under_wine()) {
        GTEST_SKIP() << "wine reports no pending deletion";
    }
    const fs::path name = fs::temp_directory_path() / "qv-files-deleted";
    platform::unique_fd fd(platform::open_for_writing(name.string().c_str()));
    ASSERT_TRUE(fd);
    EXPECT_FALSE(platform::write_fully(fd.get(), bytes(1000, 7)).failed);
    // Asked before the deletion too, so that the false below can come only from the deletion.
    EXPECT_TRUE(platform::has_name(fd.get()));
    // Windows permits this only if every open handle shares delete access, so open_for_writing has
    // to grant it. The file vanishes when fd closes, which leaves nothing to clean up.
    ASSERT_NE(::DeleteFileW(name.wstring().c_str()), 0)
        << "deleting a file being written is allowed";
    EXPECT_FALSE(platform::has_name(fd.get()));
}

TEST(FilesOnWindows, NulDeviceTakesEverythingAndHasNoLength) {
    platform::unique_fd fd(platform::open_for_writing("NUL"));
    ASSERT_TRUE(fd);
    EXPECT_FALSE(platform::write_fully(fd.get(), bytes(100000, 1)).failed);
    const auto facts = platform::describe_open_file(fd.get());
    ASSERT_TRUE(facts.has_value());
    EXPECT_FALSE(facts->length.has_value());
    // The device must not be mistaken for a file deleted while it was written.
    EXPECT_TRUE(platform::has_name(fd.get()));
    EXPECT_TRUE(fd.close());
}

} // namespace
