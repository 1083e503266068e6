#include "style/output_sink_windows.hpp"

#include "style/unicode.hpp"

namespace drivlet {
namespace {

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

// On a console, UTF-16 shows every character whatever the code page; files
// and pipes get the UTF-8 bytes unchanged.
WriteSink sink_for(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode)) {
        return [handle](std::string_view bytes) -> std::optional<WriteFailure> {
            if (auto reason = write_console(handle, bytes)) {
                return WriteFailure(std::move(*reason));
            }
            return std::nullopt;
        };
    }
    return [handle](std::string_view bytes) -> std::optional<WriteFailure> {
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
            return WriteFailure("no standard output");
        }
        return write_file(handle, bytes);
    };
}

}  // namespace

std::string system_error_text(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0
                              ? utf16_to_utf8({reinterpret_cast<const char16_t*>(text), length})
                              : "system error " + std::to_string(code);
    ::LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

// The stream hands over whole strings, so a delivery never ends inside a
// UTF-8 sequence and each converts on its own.
std::optional<std::string> write_console(HANDLE console, std::string_view bytes,
                                         WriteConsoleCall write) {
    const std::u16string units = utf8_to_utf16(bytes);
    std::size_t done = 0;
    while (done < units.size()) {
        DWORD written = 0;
        if (!write(console, units.data() + done, static_cast<DWORD>(units.size() - done), &written,
                   nullptr)) {
            return system_error_text(::GetLastError());
        }
        // Success with nothing taken would repeat forever.
        if (written == 0) {
            return "the console accepted no characters";
        }
        done += written;
    }
    return std::nullopt;
}

WriteSink standard_output_sink() {
    return sink_for(STD_OUTPUT_HANDLE);
}

void write_standard_error(std::string_view bytes) {
    (void)sink_for(STD_ERROR_HANDLE)(bytes);
}

}  // namespace drivlet
