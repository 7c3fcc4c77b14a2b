#include "core/file.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/path.h"

namespace core {

namespace fs = std::filesystem;

std::expected<std::string, FileError> read_file(std::string_view path) {
    fs::path target = path_from_utf8(path);
    std::error_code ec;
    if (!fs::exists(target, ec)) {
        if (ec) return std::unexpected(FileError{false, ec.message()});
        return std::unexpected(FileError{true, "No such file or directory"});
    }
    if (fs::is_directory(target, ec)) return std::unexpected(FileError{false, "Is a directory"});
    std::ifstream in(target, std::ios::binary);
    if (!in) return std::unexpected(FileError{false, std::make_error_code(std::errc::permission_denied).message()});
    std::string bytes;
    auto size = fs::file_size(target, ec);
    if (!ec) bytes.reserve(static_cast<std::size_t>(size));
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected(FileError{false, std::make_error_code(std::errc::io_error).message()});
    return bytes;
}

std::expected<void, std::string> write_file_atomic(std::string_view path, std::string_view bytes) {
    fs::path target = path_from_utf8(path);
    std::error_code ec;
    if (target.has_parent_path()) {
        fs::create_directories(target.parent_path(), ec);
        if (ec) return std::unexpected(ec.message());
    }
    fs::path temporary = path_from_utf8(std::string(path) + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (out) out.flush();
        if (!out) {
            out.close();
            fs::remove(temporary, ec);
            return std::unexpected(std::make_error_code(std::errc::io_error).message());
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        std::string message = ec.message();
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return std::unexpected(message);
    }
    return {};
}

}  // namespace core
