// Prints the marks of an executable's PE header that Windows acts on when it
// loads the image: address randomisation, high-entropy addresses, no execution
// of data, and whether the relocations that randomisation needs are kept.
// Usage: image_flags PATH
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <fstream>

namespace {

const char* yes_no(bool value) { return value ? "yes" : "no"; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: image_flags PATH\n", stderr);
        return 2;
    }
    // Line feeds alone, as the expectations have them.
    _setmode(_fileno(stdout), _O_BINARY);
    std::ifstream file(argv[1], std::ios::binary);
    IMAGE_DOS_HEADER dos{};
    IMAGE_NT_HEADERS64 nt{};
    file.read(reinterpret_cast<char*>(&dos), sizeof dos);
    file.seekg(dos.e_lfanew);
    file.read(reinterpret_cast<char*>(&nt), sizeof nt);
    if (!file || dos.e_magic != IMAGE_DOS_SIGNATURE || nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        std::fputs("image_flags: not a 64-bit PE image\n", stderr);
        return 1;
    }
    const WORD marks = nt.OptionalHeader.DllCharacteristics;
    const IMAGE_DATA_DIRECTORY& relocations =
        nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC];
    std::printf("address randomisation: %s\n",
                yes_no((marks & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE) != 0));
    std::printf("high-entropy addresses: %s\n",
                yes_no((marks & IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA) != 0));
    std::printf("no execution of data: %s\n",
                yes_no((marks & IMAGE_DLLCHARACTERISTICS_NX_COMPAT) != 0));
    std::printf("relocations kept: %s\n",
                yes_no((nt.FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED) == 0 &&
                       relocations.Size > 0));
    return 0;
}
