#pragma once
// A real PostgreSQL server for tests: initdb in a temporary folder, started
// with pg_ctl on a free loopback port, stopped and removed when the test
// program ends. Under root the server programs run as the package's
// `postgres` user (initdb refuses root). Logins: the superuser `postgres`
// and `scram_user` by SCRAM-SHA-256, `md5_user` by MD5, `plain_user` by a
// password in plain text (pg_hba.conf below),
// in plain text or over TLS with a certificate for the name localhost.
//
// A program that cannot start one (the Windows build under wine) reaches a
// server that a Linux run left running: run the same Linux test program
// with TESSALOO_TEST_PG_KEEP=<file> and it leaves its server up, with the
// databases its tests made, and writes "port password folder" to the file;
// give the port, password and folder to the other program as
// TESSALOO_TEST_PG_PORT, TESSALOO_TEST_PG_PASSWORD and TESSALOO_TEST_PG_FOLDER
// (and TESSALOO_TEST_PG_TLS=1 when the line ends with "tls"). Stop it
// afterwards with pg_ctl -D <folder>/data stop.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "plat/loopback.h"
#include "plat/paths.h"
#include "plat/random.h"

namespace testpg {

inline constexpr std::string_view scram_user = "scram_user";
inline constexpr std::string_view scram_password = "scr@m pass/word";
inline constexpr std::string_view md5_user = "md5_user";
inline constexpr std::string_view md5_password = "md5:pass%word";
inline constexpr std::string_view plain_user = "plain_user";
inline constexpr std::string_view plain_password = "plain pass";

// An address part with every byte outside the unreserved set %-encoded.
inline std::string encoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

class Server {
public:
    std::uint16_t port = 0;
    std::string password;  // the superuser's
    std::filesystem::path folder;
    std::filesystem::path bin;  // the server programs; empty for a server started elsewhere
    bool owned = false;
    bool tls = false;  // the server offers TLS; root_cert() is its certificate

    std::filesystem::path root_cert() const { return folder / "root.crt"; }
    // A certificate of nobody's: trusting only it, the server's is refused.
    std::filesystem::path other_cert() const { return folder / "other.crt"; }

    ~Server() {
        if (!owned || std::getenv("TESSALOO_TEST_PG_KEEP") != nullptr) return;
        (void)run(as_postgres() + quoted(bin / "pg_ctl") + " -D " + quoted(folder / "data") + " -m immediate -w stop");
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string url(std::string_view user, std::string_view user_password, std::string_view database = "postgres",
                    std::string_view settings = "sslmode=disable", std::string_view host = "127.0.0.1") const {
        std::string out = "postgres://" + encoded(user) + ":" + encoded(user_password) + "@" + std::string(host) + ":" +
                          std::to_string(port) + "/" + encoded(database);
        if (!settings.empty()) out += "?" + std::string(settings);
        return out;
    }
    std::string superuser_url(std::string_view database = "postgres") const {
        return url("postgres", password, database);
    }

    // psql's unaligned output of `sql` as the superuser: fields split by
    // 0x1f, rows by 0x1e, NULL written as <NULL>. Nothing where psql cannot run.
    std::optional<std::string> psql(const std::string& sql, std::string_view database = "postgres") const {
        if (bin.empty()) return std::nullopt;
        const std::filesystem::path script = folder / ("psql-" + random_name() + ".sql");
        const std::filesystem::path output = folder / ("psql-" + random_name() + ".out");
        {
            std::ofstream(script) << sql;
        }
        const int rc = run("PGPASSWORD=" + quoted(password) + " " + quoted(bin / "psql") +
                           " -X -q -A -t -v ON_ERROR_STOP=1 -P null='<NULL>' -F \"$(printf '\\037')\" -R "
                           "\"$(printf '\\036')\" -h 127.0.0.1 -p " +
                           std::to_string(port) + " -U postgres -d " + std::string(database) + " -f " +
                           quoted(script) + " > " + quoted(output) + " 2>&1");
        std::ifstream in(output);
        std::stringstream text;
        text << in.rdbuf();
        std::error_code ignored;
        std::filesystem::remove(script, ignored);
        std::filesystem::remove(output, ignored);
        if (rc != 0) return std::nullopt;
        std::string out = text.str();
        while (!out.empty() && (out.back() == '\n' || out.back() == '\x1e')) out.pop_back();
        return out;
    }

    static int run(const std::string& command) { return std::system(command.c_str()); }
    static std::string quoted(const std::filesystem::path& path) { return quoted(path.string()); }
    static std::string quoted(const std::string& text) {
        std::string out = "'";
        for (char c : text) {
            if (c == '\'') out += "'\\''";
            else out.push_back(c);
        }
        return out + "'";
    }
    static std::string random_name() {
        std::uint8_t bytes[8];
        plat::fill_random(bytes);
        static constexpr char kHex[] = "0123456789abcdef";
        std::string out;
        for (std::uint8_t b : bytes) {
            out.push_back(kHex[b >> 4]);
            out.push_back(kHex[b & 15]);
        }
        return out;
    }
    static bool is_root() { return std::system("test \"$(id -u)\" = 0") == 0; }
    static std::string as_postgres() { return is_root() ? "runuser -u postgres -- " : ""; }
};

// Starts the server; nothing with the reason when it cannot.
inline std::unique_ptr<Server> start_server(std::string& reason) {
    auto server = std::make_unique<Server>();
    if (const char* port = std::getenv("TESSALOO_TEST_PG_PORT")) {
        const char* password = std::getenv("TESSALOO_TEST_PG_PASSWORD");
        server->port = static_cast<std::uint16_t>(std::atoi(port));
        server->password = password != nullptr ? password : "";
        server->tls = std::getenv("TESSALOO_TEST_PG_TLS") != nullptr;
        if (const char* folder = std::getenv("TESSALOO_TEST_PG_FOLDER")) server->folder = folder;
        return server;
    }
    if (plat::program_file_name("x") != "x") {
        reason = "no PostgreSQL server here: set TESSALOO_TEST_PG_PORT and TESSALOO_TEST_PG_PASSWORD to a server "
                 "that a Linux test run kept (TESSALOO_TEST_PG_KEEP)";
        return nullptr;
    }
    std::filesystem::path bin;
    for (const char* version : {"15", "16", "17", "14"}) {
        const std::filesystem::path candidate = std::filesystem::path("/usr/lib/postgresql") / version / "bin";
        if (std::filesystem::exists(candidate / "initdb") && std::filesystem::exists(candidate / "pg_ctl")) {
            bin = candidate;
            break;
        }
    }
    if (bin.empty()) {
        reason = "no PostgreSQL server programs in /usr/lib/postgresql/*/bin (tools/setup installs postgresql)";
        return nullptr;
    }
    server->bin = bin;
    server->folder = std::filesystem::temp_directory_path() / ("tessaloo-pg-" + Server::random_name());
    std::filesystem::create_directories(server->folder);
    server->password = Server::random_name();
    {
        std::ofstream(server->folder / "pwfile") << server->password << "\n";
    }
    if (Server::is_root() &&
        Server::run("chown -R postgres " + Server::quoted(server->folder) + " && chmod 700 " +
                    Server::quoted(server->folder)) != 0) {
        reason = "the folder could not be given to the postgres user";
        return nullptr;
    }
    const std::string log = Server::quoted(server->folder / "setup.log");
    if (Server::run(Server::as_postgres() + Server::quoted(bin / "initdb") + " -D " +
                    Server::quoted(server->folder / "data") + " -U postgres --pwfile=" +
                    Server::quoted(server->folder / "pwfile") +
                    " -A scram-sha-256 -E UTF8 --locale=C --no-sync > " + log + " 2>&1") != 0) {
        reason = "initdb failed; see " + (server->folder / "setup.log").string();
        return nullptr;
    }
    {
        std::ofstream hba(server->folder / "data" / "pg_hba.conf");
        hba << "host all plain_user 127.0.0.1/32 password\n"
               "host all md5_user 127.0.0.1/32 md5\n"
               "host all md5_user ::1/128 md5\n"
               "host all all 127.0.0.1/32 scram-sha-256\n"
               "host all all ::1/128 scram-sha-256\n";
    }
    // TLS with a certificate of its own for the name localhost, when the
    // openssl program is here to make one.
    const std::filesystem::path cert = server->folder / "data" / "server.crt";
    const std::filesystem::path key = server->folder / "data" / "server.key";
    server->tls = Server::run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext "
                              "subjectAltName=DNS:localhost -keyout " + Server::quoted(key) + " -out " +
                              Server::quoted(cert) + " >> " + log + " 2>&1") == 0;
    server->tls = server->tls &&
                  Server::run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -keyout " +
                              Server::quoted(server->folder / "other.key") + " -out " +
                              Server::quoted(server->other_cert()) + " >> " + log + " 2>&1") == 0;
    if (server->tls) {
        std::filesystem::copy_file(cert, server->folder / "root.crt");
        if (Server::is_root()) (void)Server::run("chown postgres " + Server::quoted(key) + " " + Server::quoted(cert));
        (void)Server::run("chmod 600 " + Server::quoted(key));
        std::ofstream(server->folder / "data" / "postgresql.auto.conf", std::ios::app)
            << "ssl = on\nssl_cert_file = 'server.crt'\nssl_key_file = 'server.key'\n";
    }
    // A free port: the system picks one, and it is let go just before the server takes it.
    {
        auto probe = plat::TcpListener::open(0);
        if (!probe) {
            reason = "no free loopback port: " + probe.error();
            return nullptr;
        }
        server->port = probe->port();
    }
    const std::string options = "-p " + std::to_string(server->port) + " -k " + server->folder.string() +
                                " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=40";
    if (Server::run(Server::as_postgres() + Server::quoted(bin / "pg_ctl") + " -D " +
                    Server::quoted(server->folder / "data") + " -l " + Server::quoted(server->folder / "server.log") +
                    " -w -t 60 -o " + Server::quoted(options) + " start >> " + log + " 2>&1") != 0) {
        reason = "the server did not start; see " + (server->folder / "server.log").string();
        return nullptr;
    }
    server->owned = true;
    const std::string roles = "SET password_encryption = 'md5';\n"
                              "CREATE ROLE " + std::string(md5_user) + " LOGIN SUPERUSER PASSWORD '" +
                              std::string(md5_password) + "';\n"
                              "SET password_encryption = 'scram-sha-256';\n"
                              "CREATE ROLE " + std::string(scram_user) + " LOGIN SUPERUSER PASSWORD '" +
                              std::string(scram_password) + "';\n"
                              "CREATE ROLE " + std::string(plain_user) + " LOGIN PASSWORD '" +
                              std::string(plain_password) + "';\n";
    if (!server->psql(roles)) {
        reason = "the test roles could not be made";
        return nullptr;
    }
    if (const char* keep = std::getenv("TESSALOO_TEST_PG_KEEP"))
        std::ofstream(keep) << server->port << " " << server->password << " " << server->folder.string()
                            << (server->tls ? " tls" : "") << "\n";
    return server;
}

// The test program's one server, started at the first call.
inline const Server* shared_server(std::string& reason) {
    static std::string why;
    static const std::unique_ptr<Server> server = start_server(why);
    reason = why;
    return server.get();
}

}  // namespace testpg
