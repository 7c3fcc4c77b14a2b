#include "plat/clipboard.h"

#include <png.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "plat/launch.h"
#include "plat/linux/sdl.h"

namespace plat {

namespace {

// More than any picture of max_picture_side squared could need as PNG.
constexpr std::size_t kMaxClipboardBytes = 1ull << 30;
// A clipboard owner that never answers would hold xclip, and the paste,
// for ever: past this the tool is ended and the paste finds nothing.
constexpr auto kClipboardDeadline = std::chrono::seconds(5);

// The clipboard's content of one type as the xclip tool hands it over;
// nothing when the tool is missing, fails or the type is not offered.
std::optional<std::string> xclip_output(std::string_view target) {
    auto pipe = make_pipe();
    auto null_device = open_null_device();
    if (!pipe || !null_device) return std::nullopt;
    LaunchPlan plan;
    plan.program = "xclip";
    plan.args = {"-selection", "clipboard", "-o", "-t", std::string(target)};
    plan.search_path = true;
    auto child = start_process(plan, ChildStreams{&*null_device, &pipe->write, &*null_device});
    pipe->write.close();
    if (!child) return std::nullopt;
    // The watchdog ends the tool only before it is waited for, so it never
    // signals a process id the system may have handed on.
    std::mutex mutex;
    std::condition_variable read_all;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!read_all.wait_for(lock, kClipboardDeadline, [&] { return finished; })) child->terminate();
    });
    std::string bytes;
    bool too_large = false;
    char buffer[65536];
    while (true) {
        auto got = read_stream(pipe->read, buffer, sizeof buffer);
        if (!got || *got == 0) break;
        if (bytes.size() + *got > kMaxClipboardBytes) {
            too_large = true;
            child->terminate();
            break;
        }
        bytes.append(buffer, *got);
    }
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    read_all.notify_one();
    watchdog.join();
    auto status = child->wait();
    if (too_large) return std::nullopt;
    if (!status || *status != 0) return std::nullopt;
    return bytes;
}

bool offers(std::string_view target) {
    std::optional<std::string> targets = xclip_output("TARGETS");
    if (!targets) return false;
    std::string_view rest = *targets;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line == target) return true;
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return false;
}

int hex_digit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// The local path of a file URI ("file:///a%20b" or "file://localhost/a").
std::optional<std::string> path_of_file_uri(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (!uri.starts_with(scheme)) return std::nullopt;
    uri.remove_prefix(scheme.size());
    if (uri.starts_with("localhost/")) uri.remove_prefix(9);
    if (!uri.starts_with('/')) return std::nullopt;
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && hex_digit(uri[i + 1]) >= 0 && hex_digit(uri[i + 2]) >= 0) {
            path += static_cast<char>(hex_digit(uri[i + 1]) * 16 + hex_digit(uri[i + 2]));
            i += 2;
        } else {
            path += uri[i];
        }
    }
    if (path.find('\0') != std::string::npos) return std::nullopt;
    return path;
}

}  // namespace

std::optional<std::string> clipboard_text(WindowHandle) {
    if (!sdl::ensure_video() || !SDL_HasClipboardText()) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text) return std::nullopt;
    std::string copy(text);
    SDL_free(text);
    return copy;
}

void set_clipboard_text(WindowHandle, std::string_view text) {
    if (!sdl::ensure_video()) return;
    SDL_SetClipboardText(std::string(text).c_str());
}

// Copied files and pictures come from the X11 clipboard through xclip: a
// file manager offers "text/uri-list", a picture "image/png".
std::vector<std::string> clipboard_files(WindowHandle) {
    std::vector<std::string> files;
    if (!offers("text/uri-list")) return files;
    std::optional<std::string> list = xclip_output("text/uri-list");
    if (!list) return files;
    std::string_view rest = *list;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && line.front() != '#') {
            if (auto path = path_of_file_uri(line)) files.push_back(std::move(*path));
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return files;
}

std::optional<Picture> clipboard_picture(WindowHandle) {
    if (!offers("image/png")) return std::nullopt;
    std::optional<std::string> bytes = xclip_output("image/png");
    if (!bytes) return std::nullopt;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes->data(), bytes->size())) return std::nullopt;
    if (image.width == 0 || image.height == 0 || image.width > std::uint32_t(max_picture_side) ||
        image.height > std::uint32_t(max_picture_side)) {
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    Picture picture{image.width, image.height, {}};
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

}  // namespace plat
