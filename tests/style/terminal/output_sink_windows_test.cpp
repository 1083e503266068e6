// Windows output to files, devices and consoles; error texts; the environment.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "style/terminal/environment.hpp"
#include "style/terminal/output_sink.hpp"
#include "style/terminal/output_sink_windows.hpp"
#include "style/terminal/output_stream.hpp"
#include "style/text/unicode.hpp"
#include "support/scoped_environment.hpp"

namespace drivlet {
namespace {

// Puts a file in place of standard output for the life of the object.
class RedirectedStdout {
  public:
    // Swaps the process's standard output handle; each test builds its stream only after the swap,
    // inside the scope.
    explicit RedirectedStdout(HANDLE file) : saved_(::GetStdHandle(STD_OUTPUT_HANDLE)) {
        ::SetStdHandle(STD_OUTPUT_HANDLE, file);
    }
    // Puts the old handle back but does not close the file; each test closes its own handle.
    ~RedirectedStdout() { ::SetStdHandle(STD_OUTPUT_HANDLE, saved_); }

  private:
    HANDLE saved_;
};

// Opens its own handle with wide sharing so it can read while the test still holds the file for
// writing. It does a single read of up to 4096 bytes; a failed open or read leaves got at 0, which
// gives an empty string.
std::string file_content(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    std::string content(4096, '\0');
    DWORD got = 0;
    ::ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &got, nullptr);
    ::CloseHandle(file);
    content.resize(got);
    return content;
}

TEST(StandardOutputSink, FileGetsTheUtf8BytesUnchangedLineByLine) {
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    ::GetTempFileNameW(folder, L"drv", 0, path);
    // With 0 as its number, GetTempFileNameW already created an empty file; CREATE_ALWAYS opens it
    // again, truncated, for writing.
    const HANDLE file =
        ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    {
        RedirectedStdout redirect(file);
        OutputStream out(standard_output_sink());
        out.write("caf\xC3\xA9 \xE2\x96\xA0");
        // No newline yet, so nothing has reached the file.
        EXPECT_EQ(file_content(path), "");
        out.write("\nnext");
        EXPECT_EQ(file_content(path), "caf\xC3\xA9 \xE2\x96\xA0\n");
        out.flush();
        EXPECT_FALSE(out.failed());
    }
    ::CloseHandle(file);
    // The tail reached the file at the explicit flush, before the handle was closed.
    EXPECT_EQ(file_content(path), "caf\xC3\xA9 \xE2\x96\xA0\nnext");  // no carriage return
    ::DeleteFileW(path);
}

TEST(StandardOutputSink, NoticesAFailedWrite) {
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    ::GetTempFileNameW(folder, L"drv", 0, path);
    // A handle opened for reading only refuses every write.
    const HANDLE file = ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    {
        RedirectedStdout redirect(file);
        OutputStream out(standard_output_sink());
        // The newline makes the stream deliver at once, and the read-only handle rejects that
        // delivery.
        EXPECT_FALSE(out.write("line\n"));
        EXPECT_TRUE(out.failed());
        EXPECT_FALSE(out.failure()->empty());
    }
    ::CloseHandle(file);
    ::DeleteFileW(path);
}

// Made-up consoles: how many units each call takes, and what it answers.
DWORD units_per_call = 0;
// Globals shared by the fake console functions; each test that uses them sets units_per_call and
// clears the screen first.
std::u16string console_screen;

// Stands in for the console write call: takes at most units_per_call UTF-16 units, appends them to
// console_screen and reports success, even when it took none.
BOOL WINAPI console_taking_some(HANDLE, const void* units, DWORD count, LPDWORD written, LPVOID) {
    *written = std::min(count, units_per_call);
    console_screen.append(static_cast<const char16_t*>(units), *written);
    return TRUE;
}

// Fails the first call as a handle that is not a console would, leaving ERROR_INVALID_HANDLE as
// the last error.
BOOL WINAPI console_refusing(HANDLE, const void*, DWORD, LPDWORD written, LPVOID) {
    *written = 0;
    ::SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

TEST(ConsoleWriter, GoesOnAfterPartialWritesAndStopsWhenNothingIsTaken) {
    units_per_call = 2;
    console_screen.clear();
    const ConsoleWrite whole =
        write_console(nullptr, "caf\xC3\xA9 \xE2\x96\xA0\n", console_taking_some);
    EXPECT_EQ(whole.failure, std::nullopt);
    EXPECT_FALSE(whole.refused_outright);
    EXPECT_EQ(console_screen, u"caf\u00E9 \u25A0\n");
    // Success with nothing written would otherwise repeat forever.
    units_per_call = 0;
    // With 0 units taken and success reported, write_console gives up with its own message;
    // refused_outright stays false because no call failed.
    const ConsoleWrite stuck = write_console(nullptr, "line\n", console_taking_some);
    EXPECT_EQ(stuck.failure, "the console accepted no characters");
    EXPECT_FALSE(stuck.refused_outright);
    // A device that is no console refuses the very first call.
    const ConsoleWrite refused = write_console(nullptr, "line\n", console_refusing);
    // The failure text is built from the last error that the refusing call set.
    EXPECT_EQ(refused.failure, system_error_text(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(refused.refused_outright);
}

TEST(ConsoleWriter, ErrorTextsAreUtf8WithoutLineEnds) {
    for (const DWORD code :
         {DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_DISK_FULL}, DWORD{ERROR_INVALID_HANDLE}}) {
        // Each code is one the system has a message for; the text must be non-empty, valid UTF-8,
        // and free of trailing line ends and a closing full stop.
        const std::string text = system_error_text(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_TRUE(is_valid_utf8(text)) << text;
        EXPECT_FALSE(text.ends_with('\n') || text.ends_with('\r') || text.ends_with('.')) << text;
    }
    // A code the system has no text for still gets one, in plain English.
    EXPECT_EQ(system_error_text(0x2000FFFF), "system error 536936447");
}

TEST(ConsoleWriter, ErrorTextsLoseTheirFullStopInAnyScript) {
    // Each pair is a raw message and what without_closing_stop must leave. Trailing spaces and
    // line ends go along with the stop, as the second row shows with a space, CR and LF after its
    // stop.
    const std::pair<std::string, std::string> rows[] = {
        {"Access is denied.\r\n", "Access is denied"},
        {"Zugriff verweigert. \r\n", "Zugriff verweigert"},
        // Japanese, Chinese in full width, Hindi, Arabic, Armenian, Amharic.
        {"\xE3\x82\xA2\xE3\x82\xAF\xE3\x82\xBB\xE3\x82\xB9\xE3\x80\x82\r\n",
         "\xE3\x82\xA2\xE3\x82\xAF\xE3\x82\xBB\xE3\x82\xB9"},
        {"\xE6\x8B\x92\xE7\xBB\x9D\xE3\x80\x82\xE3\x80\x80\r\n", "\xE6\x8B\x92\xE7\xBB\x9D"},
        {"\xE6\x8B\x92\xE7\xBB\x9D\xEF\xBC\x8E\n", "\xE6\x8B\x92\xE7\xBB\x9D"},
        {"\xE0\xA4\xAE\xE0\xA4\xA8\xE0\xA4\xBE \xE0\xA5\xA4\r\n",
         "\xE0\xA4\xAE\xE0\xA4\xA8\xE0\xA4\xBE"},
        {"\xD8\xB1\xD9\x81\xD8\xB6\xDB\x94\r\n", "\xD8\xB1\xD9\x81\xD8\xB6"},
        {"\xD5\xB4\xD5\xA5\xD6\x80\xD5\xAA\xD5\xBE\xD5\xA1\xD5\xAE \xD5\xA7\xD6\x89",
         "\xD5\xB4\xD5\xA5\xD6\x80\xD5\xAA\xD5\xBE\xD5\xA1\xD5\xAE \xD5\xA7"},
        {"\xE1\x8A\xA0\xE1\x8B\xAD\xE1\x8D\xA2\n", "\xE1\x8A\xA0\xE1\x8B\xAD"},
        // Only what ends the text goes; a stop inside it stays.
        {"v1.2 failed", "v1.2 failed"},
        {"\xE3\x80\x82x", "\xE3\x80\x82x"},
        {"", ""},
    };
    for (const auto& [message, expected] : rows) {
        EXPECT_EQ(without_closing_stop(message), expected) << message;
    }
}

// NUL is a character device like a console, but takes bytes.
TEST(StandardOutputSink, CharacterDeviceThatIsNoConsoleTakesTheBytes) {
    const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    // The test only means something if NUL is a character device, which the sink must tell apart
    // from a console; the assert stops the test otherwise.
    ASSERT_EQ(::GetFileType(nul), DWORD{FILE_TYPE_CHAR});
    {
        RedirectedStdout redirect(nul);
        OutputStream out(standard_output_sink());
        EXPECT_TRUE(out.write("caf\xC3\xA9\n"));
        EXPECT_TRUE(out.write("second line\n"));
        // The streamed text is read only when the check fails, which is when a failure is set.
        EXPECT_FALSE(out.failed()) << *out.failure();
    }
    ::CloseHandle(nul);
}

TEST(Environment, EmptyValuesAreValuesAndMissingOnesAreNot) {
    // The value is set to empty, not removed, and must read back as an empty string rather than
    // nullopt.
    testing::ScopedEnvironment empty("DRIVLET_TEST_EMPTY", "");
    testing::ScopedEnvironment missing("DRIVLET_TEST_MISSING", std::nullopt);
    // A 5000-character value must come back whole, not cut short.
    testing::ScopedEnvironment long_value("DRIVLET_TEST_LONG", std::string(5000, 'x'));
    EXPECT_EQ(read_environment_variable("DRIVLET_TEST_EMPTY"), "");
    EXPECT_EQ(read_environment_variable("DRIVLET_TEST_MISSING"), std::nullopt);
    EXPECT_EQ(read_environment_variable("DRIVLET_TEST_LONG"), std::string(5000, 'x'));
    ::SetEnvironmentVariableW(L"DRIVLET_TEST_MISSING", L"a\xD800z");
    EXPECT_EQ(read_environment_variable("DRIVLET_TEST_MISSING"), std::nullopt);
}

}  // namespace
}  // namespace drivlet
