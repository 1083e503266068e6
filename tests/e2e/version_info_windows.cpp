// Prints what Windows reads from an executable's version resource: the fixed
// file version, then the FileVersion, ProductVersion, ProductName,
// OriginalFilename and LegalCopyright texts, one a line; then what its
// application manifest asks for, and the version it gives the program.
// Usage: version_info PATH
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Converts NUL-terminated wide text to UTF-8 in two calls. The first passes no buffer and gets the
// size with the terminator counted. The string is sized one less, and the second call writes into
// it. A failed measure gives size 0, so the result is empty.
std::string utf8(const wchar_t* text) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: version_info PATH\n", stderr);
        return 2;
    }
    // Line feeds alone, as the expectations have them.
    _setmode(_fileno(stdout), _O_BINARY);
    // Copies each byte of the argument into one wide character as it stands; there is no code-page
    // conversion.
    const std::wstring path(argv[1], argv[1] + std::strlen(argv[1]));
    DWORD ignored = 0;
    // A size of 0 means there is no version resource to read; `ignored` only receives a value the
    // API requires.
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<unsigned char> block(size);
    // Checking size first means GetFileVersionInfoW is never called with the empty block.
    if (size == 0 || !::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) {
        std::fputs("version_info: no version resource\n", stderr);
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query gives the fixed-size part of the block. If it is missing, the program exits
    // with 1 and prints nothing.
    if (!::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
        return 1;
    }
    // The high and low words of the MS half hold the first two numbers, and the LS half holds the
    // last two. For example, 0x00010002 and 0x00030004 print 1.2.3.4.
    std::printf("%lu.%lu.%lu.%lu\n", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    for (const wchar_t* name : {L"FileVersion", L"ProductVersion", L"ProductName",
                                L"OriginalFilename", L"LegalCopyright"}) {
        // Only the one string block named in the query is read. A text that is missing there
        // prints "(no NAME)" and the loop goes on, so five lines always follow the fixed version.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        wchar_t* value = nullptr;
        if (!::VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&value),
                              &length)) {
            std::printf("(no %s)\n", utf8(name).c_str());
            continue;
        }
        std::printf("%s\n", utf8(value).c_str());
    }
    // The image is opened only as data, so its code is not run. A failure at any of the three
    // steps prints "no manifest" and still exits 0.
    const HMODULE image = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    const HRSRC found =
        image ? ::FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) : nullptr;
    const HGLOBAL loaded = found ? ::LoadResource(image, found) : nullptr;
    if (loaded == nullptr) {
        std::puts("no manifest");
        return 0;
    }
    // The resource is taken as exactly SizeofResource bytes, since it need not end in a NUL.
    const std::string manifest(static_cast<const char*>(::LockResource(loaded)),
                               ::SizeofResource(image, found));
    int systems = 0;
    // Each pass searches from one past the last hit, so every opening tag is counted once.
    for (std::size_t at = manifest.find("<supportedOS "); at != std::string::npos;
         at = manifest.find("<supportedOS ", at + 1)) {
        ++systems;
    }
    // The version of the assembly's identity, which must be the file's.
    const std::size_t identity = manifest.find("<assemblyIdentity ");
    // The search starts at the identity tag, so a version attribute elsewhere in the manifest is
    // not taken. A missing tag carries npos through.
    const std::size_t version_at =
        identity == std::string::npos ? identity : manifest.find("version=\"", identity);
    const std::string version =
        version_at == std::string::npos
            ? "?"
            : manifest.substr(version_at + 9, manifest.find('"', version_at + 9) - version_at - 9);
    // Only the exact attribute text `level="asInvoker"` is reported; any other level prints "?".
    std::printf("manifest: %s, version %s, %d supported systems\n",
                manifest.find("level=\"asInvoker\"") != std::string::npos ? "asInvoker" : "?",
                version.c_str(), systems);
    return 0;
}
