#include "space/pg/url.h"

#include <charconv>
#include <chrono>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/path.h"
#include "core/projectfile.h"
#include "core/text.h"
#include "core/utf8.h"
#include "plat/captured.h"
#include "plat/fileio.h"
#include "plat/search_path.h"
#include "plat/seal.h"

namespace pg {

namespace {

// A sealed password is a few dozen bytes; anything far past that is not one.
constexpr std::size_t kMaxPasswordFile = 64 * 1024;
constexpr std::chrono::seconds kGitLimit{10};

std::string joined(std::string_view folder, std::string_view name) {
    return core::path_to_utf8(core::path_from_utf8(folder) / core::path_from_utf8(name));
}

// Where a project file really lies when a link inside the project leads to
// it, so that a rewrite lands on the file and keeps the user's link; the
// path itself for a file not there yet.
std::string real_project_file(std::string_view project, const std::string& path) {
    auto real = core::project_path(project, path);
    return real ? core::path_to_utf8(*real) : path;
}

// Whether one of the text's lines, trimmed, is `wanted`.
bool has_line(std::string_view text, std::string_view wanted) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (core::trim(text.substr(0, end)) == wanted) return true;
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return false;
}

}  // namespace

std::string connection_url(std::string_view password, std::uint16_t port, std::string_view database) {
    return "postgresql://postgres:" + std::string(password) + "@127.0.0.1:" + std::to_string(port) + "/" +
           std::string(database);
}

std::optional<PgUrl> parse_pg_url(std::string_view text) {
    text = core::trim(text);
    std::string_view rest;
    if (text.starts_with("postgresql://"))
        rest = text.substr(13);
    else if (text.starts_with("postgres://"))
        rest = text.substr(11);
    else
        return std::nullopt;
    rest = rest.substr(0, rest.find_first_of("#?"));
    PgUrl url;
    std::string_view host_part = rest;
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) {
        const std::string_view info = rest.substr(0, at);
        host_part = rest.substr(at + 1);
        const std::size_t colon = info.find(':');
        url.user = std::string(info.substr(0, colon));
        if (colon != std::string_view::npos) url.password = std::string(info.substr(colon + 1));
    }
    const std::size_t slash = host_part.find('/');
    if (slash != std::string_view::npos) url.database = std::string(host_part.substr(slash + 1));
    const std::string_view address = host_part.substr(0, slash);
    url.host = std::string(address);
    const std::size_t colon = address.rfind(':');
    if (colon != std::string_view::npos && (colon == 0 || address[colon - 1] != ':')) {
        const std::string_view digits = address.substr(colon + 1);
        const bool all_digits =
            !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
        if (all_digits) {
            std::uint32_t port = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
            if (ec != std::errc() || port > 65535) return std::nullopt;
            url.port = static_cast<std::uint16_t>(port);
            url.host = std::string(address.substr(0, colon));
        }
    }
    return url;
}

std::string mask_password(std::string_view url) {
    std::string out(url);
    const auto parsed = parse_pg_url(url);
    if (!parsed || parsed->password.empty()) return out;
    const std::string needle = ":" + parsed->password + "@";
    if (const std::size_t at = out.find(needle); at != std::string::npos)
        out.replace(at, needle.size(), ":\u2022\u2022\u2022\u2022\u2022\u2022@");
    return out;
}

std::optional<std::string> read_pg_password(std::string_view data_folder) {
    auto sealed = plat::read_regular_file(core::path_from_utf8(joined(data_folder, "password")), kMaxPasswordFile);
    if (!sealed) return std::nullopt;
    auto opened = plat::seal_data(*sealed, false);
    if (!opened || core::valid_utf8(*opened) != *opened) return std::nullopt;
    return opened;
}

std::optional<std::string> env_value_in(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        line = core::trim(line);
        if (line.starts_with("export ")) line.remove_prefix(7);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || line.starts_with('#')) continue;
        if (core::trim(line.substr(0, equals)) != key) continue;
        std::string_view value = core::trim(line.substr(equals + 1));
        value = core::trim(value.substr(0, value.find(" #")));
        while (!value.empty() && (value.front() == '"' || value.front() == '\'')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == '"' || value.back() == '\'')) value.remove_suffix(1);
        return std::string(value);
    }
    return std::nullopt;
}

std::optional<std::string> env_value(std::string_view project, std::string_view key) {
    auto text = core::read_project_file(project, joined(project, ".env"));
    if (!text) return std::nullopt;
    return env_value_in(*text, key);
}

EnvCheck check_env(std::string_view project, std::string_view url) {
    EnvCheck check;
    if (auto value = env_value(project, "DATABASE_URL")) {
        check.state = *value == url ? EnvState::SameUrl : EnvState::OtherUrl;
        check.exists = true;
        return check;
    }
    check.state = EnvState::NoUrlNotIgnored;
    if (auto git = plat::find_program_on_path("git")) {
        plat::CapturePlan plan;
        plan.program = *git;
        plan.args = {"-C", std::string(project), "check-ignore", "-q", ".env"};
        auto run = plat::run_captured(plan, kGitLimit);
        if (run && !run->timed_out && run->exit_code == 0) check.state = EnvState::NoUrlIgnored;
    }
    std::error_code ec;
    check.exists = std::filesystem::exists(core::path_from_utf8(joined(project, ".env")), ec);
    return check;
}

std::expected<void, std::string> append_line(std::string_view file, std::string_view line,
                                             core::NewFileAccess access) {
    const std::filesystem::path path = core::path_from_utf8(file);
    std::string text;
    auto read = core::read_file(file, core::kMaxProjectFileBytes);
    if (read) {
        text = std::move(*read);
    } else if (!read.error().missing) {
        return std::unexpected(std::string(file) + ": " +
                               (read.error().message.empty() ? "it cannot be read" : read.error().message));
    }
    // The file joins a folder that is there; none is made for it.
    std::error_code ec;
    const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    if (!std::filesystem::is_directory(folder, ec))
        return std::unexpected(std::string(file) + ": " + std::generic_category().message(ENOENT));
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += line;
    text += '\n';
    // Rewritten whole beside and renamed over: a present file keeps its mode,
    // a new one gets the access asked for.
    if (auto written = core::write_file_atomic(file, text, access); !written) {
        if (written.error().starts_with(file)) return written;
        return std::unexpected(std::string(file) + ": " + written.error());
    }
    return {};
}

std::expected<EnvWritten, std::string> add_to_env(std::string_view project, std::string_view url,
                                                  bool also_gitignore) {
    const std::string env = joined(project, ".env");
    if (auto refusal = core::project_file_refusal(project, env))
        return std::unexpected(env + ": " + refusal->message);
    EnvWritten written;
    if (env_value(project, "DATABASE_URL")) return written;
    if (also_gitignore) {
        if (auto refusal = core::project_file_refusal(project, joined(project, ".gitignore")))
            return std::unexpected(joined(project, ".gitignore") + ": " + refusal->message);
        const std::string gitignore = real_project_file(project, joined(project, ".gitignore"));
        auto present = core::read_file(gitignore, core::kMaxProjectFileBytes);
        if (!present || !has_line(*present, ".env"))
            if (auto added = append_line(gitignore, ".env", core::NewFileAccess::usual); !added)
                return std::unexpected(added.error());
    }
    // It holds the superuser's password: only its owner may read it. A
    // present file is narrowed before the line goes in, so the password is
    // never in a file others can read; the rewrite keeps that mode.
    const std::string real_env = real_project_file(project, env);
    std::error_code ec;
    if (std::filesystem::exists(core::path_from_utf8(real_env), ec)) {
        auto narrowed = plat::make_file_private(core::path_from_utf8(real_env));
        if (!narrowed) return std::unexpected(real_env + ": " + narrowed.error());
        written.made_private = *narrowed;
    }
    if (auto appended = append_line(real_env, "DATABASE_URL=" + std::string(url), core::NewFileAccess::secret);
        !appended)
        return std::unexpected(appended.error());
    return written;
}

}  // namespace pg
