// Random bytes as a request head sent to the site server, answered for a
// folder of a few files with links that lead out of it. Whatever comes, a
// request that is let through names only plain segments, a refusal is a 4xx
// answer, a redirect's location is the request's own path with a slash (no
// control character can end its header line) and a file that is served lies
// inside the folder.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "core/path.h"
#include "core/realpath.h"
#include "space/services/site.h"

namespace {

namespace fs = std::filesystem;

struct SiteFolder {
    fs::path root;
    fs::path real_root;

    SiteFolder() {
        root = fs::temp_directory_path() / ("tessaloo-site-fuzz-" + std::to_string(std::random_device{}()));
        fs::create_directories(root / "about");
        fs::create_directories(root / ".git");
        for (const char* name : {"index.html", "style.css", "about/index.html", ".env", ".git/config"})
            std::ofstream(root / name) << name;
        std::error_code error;
        fs::create_directory_symlink("/", root / "out", error);
        fs::create_directory_symlink("..", root / "up", error);
        fs::create_symlink("/etc/hostname", root / "host.txt", error);
        fs::create_symlink(".env", root / "plain.txt", error);  // a plain name for a hidden file
        real_root = fs::canonical(root);
    }
    ~SiteFolder() {
        std::error_code error;
        fs::remove_all(root, error);
    }
};

const SiteFolder& site_folder() {
    static const SiteFolder folder;
    return folder;
}

bool plain_segment(std::string_view segment) {
    return !segment.empty() && segment != "." && segment != ".." &&
           segment.find_first_of(std::string_view("/:\\\0", 4)) == std::string_view::npos;
}

constexpr std::string_view kPrefix = "s";

bool has_control(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

void check_parse(std::string_view head) {
    auto request = services::parse_site_request(head);
    if (!request) {
        if (!request.error().status.starts_with('4') || request.error().content_type.empty()) std::abort();
        return;
    }
    if (!request->raw_path.starts_with('/') || has_control(request->raw_path)) std::abort();
    for (const std::string& segment : request->segments)
        if (!plain_segment(segment)) std::abort();
}

void check_answer(std::string_view head) {
    const SiteFolder& folder = site_folder();
    // The seeds ask under this prefix, so the fuzzer reaches the files.
    const services::SiteAnswer answer = services::answer_site_request(head, core::path_to_utf8(folder.root), kPrefix);
    if (answer.status == "200 OK") {
        std::error_code error;
        const fs::path real = fs::canonical(answer.file, error);
        if (error || !fs::is_regular_file(real) || !core::path_is_inside(real, folder.real_root)) std::abort();
        // Nothing hidden is served: no name on the way starts with ".".
        for (const fs::path& part : fs::relative(real, folder.real_root, error))
            if (core::path_to_utf8(part).starts_with('.')) std::abort();
    } else if (answer.status == "301 Moved Permanently") {
        auto request = services::parse_site_request(head);
        if (!request || answer.body != request->raw_path + "/" || has_control(answer.body)) std::abort();
    } else if (!answer.status.starts_with('4')) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view head(reinterpret_cast<const char*>(data), size);
    check_parse(head);
    check_answer(head);
    (void)services::is_local_host(head);
    return 0;
}
