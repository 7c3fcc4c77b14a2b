// A stand-in wsl.exe for the pack's tests: "-l -v" prints a recorded
// listing in UTF-16 as wsl.exe does, "--export" creates its file and fails
// with a message over three lines, anything else exits 3.
#include <string>
#include <string_view>

#include "plat/launch.h"

namespace {

std::string utf16(std::string_view ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "-l") {
        (void)plat::write_std(plat::StdStream::Output,
                              utf16("  NAME      STATE     VERSION\r\n* Ubuntu    Stopped   2\r\n  TESSALOO  Running   2\r\n"));
        return 0;
    }
    if (first == "--export" && argc > 3) {
        if (auto out = plat::open_for_writing(argv[3], false)) (void)out;
        (void)plat::write_std(plat::StdStream::Output, utf16("Export failed:\r\n    the disk\r\n is full\r\n"));
        return 1;
    }
    return 3;
}
