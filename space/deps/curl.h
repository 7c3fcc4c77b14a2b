#pragma once
// Many small downloads in one curl run: every request's address and output
// file go into one configuration file, curl fetches up to eight at a time,
// and each answer lands in its own file. A missing file is no answer.

#include <chrono>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace deps {

struct CurlRequest {
    std::string url;
    std::string output;  // absolute path inside the work folder
};

struct CurlCommand {
    std::string program;
    std::vector<std::string> args;
};

// A whole batch, however many transfers it holds, ends after this.
inline constexpr std::chrono::seconds kCurlBatchLimit{60};
inline constexpr int kCurlParallel = 8;

// The system's curl ("curl.exe" from the system folder on Windows, "curl"
// from PATH elsewhere) with the options every transfer takes: silent, no body
// on an HTTP error, redirects followed, 8 s to connect, 20 s in all.
std::expected<CurlCommand, std::string> curl_command();

// Whether a text can stand between the quotes of a curl configuration line:
// no double quote, no backslash, no control character.
bool fits_curl_config(std::string_view text);

// The lines of "curl.cfg" for the requests, in order; requests whose address
// or output cannot be quoted there are left out (they get no answer).
std::string curl_config(const std::vector<CurlRequest>& requests);

// Success says only that curl ran; failed transfers show as missing files.
// `options` go to every transfer of the batch.
std::expected<void, std::string> run_curl_batch(const std::string& work_folder, const std::vector<CurlRequest>& requests,
                                                std::span<const std::string> options = {});

// Runs one prepared curl command, waiting at most the batch limit; the error
// only when curl could not start.
std::expected<void, std::string> run_curl(const CurlCommand& command);

}  // namespace deps
