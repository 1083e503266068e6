// Standard output and error on Windows: consoles in UTF-16, the rest in UTF-8.
#include "style/terminal/output_sink_windows.hpp"

#include <array>

#include "style/text/unicode.hpp"

namespace drivlet {
namespace {

// What may close a system message, in the scripts whose full stops differ
// from ours, and the blanks and line ends after it.
constexpr std::array<std::string_view, 13> MESSAGE_ENDINGS = {
    "\n",
    "\r",
    " ",
    "\xE3\x80\x80",  // ideographic space
    ".",
    "\xE3\x80\x82",  // ideographic full stop
    "\xEF\xBC\x8E",  // full-width full stop
    "\xEF\xBD\xA1",  // half-width ideographic full stop
    "\xEF\xB9\x92",  // small full stop
    "\xD6\x89",      // Armenian full stop
    "\xDB\x94",      // Arabic full stop
    "\xE0\xA5\xA4",  // Devanagari danda
    "\xE1\x8D\xA2",  // Ethiopic full stop
};

bool reader_gone(DWORD error) {
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
           error == ERROR_PIPE_NOT_CONNECTED;
}

std::optional<WriteFailure> write_file(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
            // A reader that went away (`drivlet | more` quit early) ends the
            // run quietly, as it does on the other systems.
            const DWORD error = ::GetLastError();
            return WriteFailure(system_error_text(error), reader_gone(error));
        }
        // A full pipe in non-blocking mode takes nothing and says so: wait
        // a moment rather than spin, and go on.
        if (written == 0) {
            ::Sleep(1);
        }
        bytes.remove_prefix(written);
    }
    return std::nullopt;
}

// A character device is a console or something else that takes bytes (NUL,
// a serial port). Its mode cannot tell them apart: a console opened for
// writing only (`drivlet > CON`) refuses to have its mode read. The first
// write does: only a console takes WriteConsoleW.
class CharacterDeviceSink {
  public:
    explicit CharacterDeviceSink(HANDLE device) : device_(device) {}

    std::optional<WriteFailure> operator()(std::string_view bytes) {
        if (bytes.empty()) {
            return std::nullopt;
        }
        if (!console_.value_or(true)) {
            return write_file(device_, bytes);
        }
        ConsoleWrite result;
        if (!standard_console().write([&] { result = write_console(device_, bytes); })) {
            // Ctrl+C put the console's mode back: the run is ending, quietly.
            return WriteFailure("interrupted", true);
        }
        if (!console_ && result.refused_outright) {
            console_ = false;
            return write_file(device_, bytes);
        }
        console_ = true;
        if (result.failure) {
            return WriteFailure(std::move(*result.failure));
        }
        return std::nullopt;
    }

  private:
    HANDLE device_;
    std::optional<bool> console_;
};

WriteSink sink_for(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return [](std::string_view) -> std::optional<WriteFailure> {
            return WriteFailure("no standard output");
        };
    }
    // On a console, UTF-16 shows every character whatever the code page;
    // files and pipes get the UTF-8 bytes unchanged.
    if (::GetFileType(handle) == FILE_TYPE_CHAR) {
        return CharacterDeviceSink(handle);
    }
    return [handle](std::string_view bytes) { return write_file(handle, bytes); };
}

}  // namespace

std::string without_closing_stop(std::string message) {
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (const std::string_view ending : MESSAGE_ENDINGS) {
            if (message.ends_with(ending)) {
                message.resize(message.size() - ending.size());
                trimmed = true;
            }
        }
    }
    return message;
}

std::string system_error_text(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0
                              ? utf16_to_utf8({reinterpret_cast<const char16_t*>(text), length})
                              : "system error " + std::to_string(code);
    ::LocalFree(text);
    return without_closing_stop(std::move(message));
}

// The stream hands over whole strings, so a delivery never ends inside a
// UTF-8 sequence and each converts on its own.
ConsoleWrite write_console(HANDLE console, std::string_view bytes, WriteConsoleCall write) {
    const std::u16string units = utf8_to_utf16(bytes);
    std::size_t done = 0;
    bool first_call = true;
    while (done < units.size()) {
        DWORD written = 0;
        if (!write(console, units.data() + done, static_cast<DWORD>(units.size() - done), &written,
                   nullptr)) {
            return {.failure = system_error_text(::GetLastError()), .refused_outright = first_call};
        }
        // Success with nothing taken would repeat forever.
        if (written == 0) {
            return {.failure = "the console accepted no characters"};
        }
        done += written;
        first_call = false;
    }
    return {};
}

ConsoleGuard& standard_console() {
    // Never destroyed: a break may hold its lock while the process ends.
    static ConsoleGuard* const console = new ConsoleGuard({
        .get_mode =
            [](std::uint32_t& mode) {
                DWORD current = 0;
                const bool readable =
                    ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &current) != 0;
                mode = current;
                return readable;
            },
        .set_mode =
            [](std::uint32_t mode) {
                return ::SetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), mode) != 0;
            },
    });
    return *console;
}

WriteSink standard_output_sink() {
    return sink_for(STD_OUTPUT_HANDLE);
}

void write_standard_error(std::string_view bytes) {
    (void)sink_for(STD_ERROR_HANDLE)(bytes);
}

}  // namespace drivlet
