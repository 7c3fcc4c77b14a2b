#pragma once
// How a project reaches its own Postgres: the connection URL of a row, the
// row's sealed password, Postgres URLs read and masked, and the project's
// .env read and added to (with .gitignore when git does not ignore .env).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/file.h"

namespace pg {

struct PgUrl {
    std::string user;
    std::string password;
    std::string host;
    std::string database;
    std::uint16_t port = 5432;
    bool operator==(const PgUrl&) const = default;
};

// "postgresql://postgres:{password}@127.0.0.1:{port}/{database}". The
// password is the row's own (letters and digits) and the database passes
// valid_database_name, so nothing needs encoding.
std::string connection_url(std::string_view password, std::uint16_t port, std::string_view database);

// A "postgresql://" or "postgres://" URL, its query and fragment ignored and
// nothing percent-decoded; no port gives 5432; a port past 65535 gives nothing.
std::optional<PgUrl> parse_pg_url(std::string_view text);
// The URL with its password shown as six bullets.
std::string mask_password(std::string_view url);

// The row's password: the data folder's "password" file, unsealed for this
// user; nothing when it is missing, sealed by someone else or not UTF-8.
std::optional<std::string> read_pg_password(std::string_view data_folder);

// The value `key` has in a .env-style text: the first line "KEY=value"
// ("export " before it allowed), blanks, one pair of quotes and a " #"
// comment taken off.
std::optional<std::string> env_value_in(std::string_view text, std::string_view key);
// The same for the project's .env, read through the project reader; nothing
// when it is missing or cannot be read.
std::optional<std::string> env_value(std::string_view project, std::string_view key);

enum class EnvState : std::uint8_t {
    NoUrlIgnored = 0,     // no DATABASE_URL, and git ignores .env
    NoUrlNotIgnored = 1,  // no DATABASE_URL, and .env may reach the repository
    SameUrl = 2,
    OtherUrl = 3,
};
struct EnvCheck {
    EnvState state = EnvState::NoUrlIgnored;
    bool exists = false;
};

// Where .env stands for `url`. Without a DATABASE_URL, `git check-ignore`
// decides; git missing, failing or not in a repository counts as not
// ignored, so that the user is warned rather than left with a secret that
// may be committed.
EnvCheck check_env(std::string_view project, std::string_view url);

// Appends `line` and a line feed, first a line feed when the file has text
// that does not end with one; the file is made when missing, with `access`.
// The file is rewritten whole through the atomic writer, never written
// through a pipe or past the project reader's size limit. The error is
// "{path}: {system's words}".
std::expected<void, std::string> append_line(std::string_view file, std::string_view line,
                                             core::NewFileAccess access = core::NewFileAccess::usual);

// What add_to_env changed besides the line itself.
struct EnvWritten {
    // A .env that other users could read was made readable by its owner
    // only before the password went into it.
    bool made_private = false;
};

// Adds "DATABASE_URL={url}" to the project's .env (nothing when it has one),
// after ".env" to .gitignore when `also_gitignore` and no line of it, trimmed,
// is ".env" yet. A .env that is there but cannot be read is never written
// to; one that others may read is made private first (or, when it cannot
// be, not written to).
std::expected<EnvWritten, std::string> add_to_env(std::string_view project, std::string_view url,
                                                  bool also_gitignore);

}  // namespace pg
