/*
 * Answers JSON-RPC messages, one per line, so that an agent can ask for a project's code map and
 * brief as tools. map_server_command cuts the incoming bytes into lines and hands each to
 * map_server_reply, which checks the message, picks the method and passes tool calls on to
 * call_tool. The map itself comes from code_map_answer, which reads the stored map file afresh on
 * each call and filters it by folder. No state is kept between messages, so a tool call is
 * answered even if no initialize came before it.
 */
#include "space/eco/mapserver.h"

#include <algorithm>
#include <filesystem>

#include "core/json.h"
#include "core/path.h"
#include "core/projectfile.h"
#include "space/eco/quietrun.h"
#include "space/eco/tokens.h"
#include "space/tasks/mapfile.h"

namespace eco {

namespace fs = std::filesystem;

namespace {

// The codes JSON-RPC 2.0 reserves for these failures; clients tell them apart by number, so the
// values must stay.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr std::size_t kMaxBriefBytes = 1u << 20;

using core::Json;

std::string reply(const Json& id, Json result) {
    Json out = Json::object();
    out.set("jsonrpc", Json::string("2.0"));
    out.set("id", id);
    out.set("result", std::move(result));
    return core::json_to_compact_text(out);
}

std::string error_reply(const Json& id, int code, std::string_view message) {
    Json error = Json::object();
    error.set("code", Json::number(std::int64_t{code}));
    error.set("message", Json::string(message));
    Json out = Json::object();
    out.set("jsonrpc", Json::string("2.0"));
    out.set("id", id);
    out.set("error", std::move(error));
    return core::json_to_compact_text(out);
}

// Wraps text in the content list that a tool call returns. A failed tool is still a successful
// JSON-RPC reply, marked by isError, so the agent gets the reason as text; the flag is left out on
// success.
Json tool_result(std::string_view text, bool is_error) {
    Json item = Json::object();
    item.set("type", Json::string("text"));
    item.set("text", Json::string(text));
    Json content = Json::array();
    content.push(std::move(item));
    Json result = Json::object();
    result.set("content", std::move(content));
    if (is_error) result.set("isError", Json::boolean(true));
    return result;
}

Json tool(std::string_view name, std::string_view description, bool takes_path) {
    Json schema = Json::object();
    schema.set("type", Json::string("object"));
    Json properties = Json::object();
    if (takes_path) {
        Json path = Json::object();
        path.set("type", Json::string("string"));
        path.set("description", Json::string("A folder of the project, relative to its root; \".\" for all of it"));
        properties.set("path", std::move(path));
    }
    // Set even when the tool takes no arguments, so the schema then carries an empty properties
    // object.
    schema.set("properties", std::move(properties));
    Json entry = Json::object();
    entry.set("name", Json::string(name));
    entry.set("description", Json::string(description));
    entry.set("inputSchema", std::move(schema));
    return entry;
}

// Compares whole path components, so "a/../b" is refused while a folder named "a..b" passes.
bool has_dot_dot(std::string_view folder) {
    for (const auto& part : core::path_from_utf8(folder)) if (part == "..") return true;
    return false;
}

// The character after the prefix must be a slash: with folder "src", "src/a.cpp" is inside but
// "src2/a.cpp" is not. An empty folder stands for the whole project.
bool inside(std::string_view path, std::string_view folder) {
    if (folder.empty()) return true;
    return path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

// The caller has already made sure that params is an object. The project is checked before the
// tool's name, so without a project any name gets the same answer.
Json call_tool(const MapServer& server, const Json* params) {
    const Json* name = params ? params->get("name") : nullptr;
    const std::string_view tool = name && name->is_string() ? name->as_string()->view() : std::string_view();
    if (!server.project) return tool_result("No tessaloo project was found here", true);
    if (tool == "project_brief") {
        const std::string path = core::path_to_utf8(core::path_from_utf8(*server.project) / ".tessaloo" / "brief.md");
        auto text = core::read_project_file(*server.project, path, kMaxBriefBytes);
        if (!text) return tool_result("The project brief is not written yet: switch Eco Mode on in tessaloo", true);
        return tool_result(*text, false);
    }
    if (tool != "code_map") return tool_result("There is no tool of that name", true);
    const Json* args = params->get("arguments");
    const Json* path = args ? args->get("path") : nullptr;
    // A missing path, or one that is not a string, means the whole project.
    const std::string folder = path && path->is_string() ? std::string(path->as_string()->view()) : std::string(".");
    std::string error;
    auto answer = code_map_answer(*server.project, folder, error);
    if (!answer) return tool_result(error, true);
    // Only a map that was really answered is entered, with the estimated tokens of the files it
    // covers beside the tokens of the answer itself. Without a clock the time is 0.
    append_ledger_line(*server.project, server.now ? server.now() : 0, "map", answer->covered_tokens,
                       text_tokens(answer->text));
    return tool_result(answer->text, false);
}

}  // namespace

std::optional<MapAnswer> code_map_answer(std::string_view project, std::string_view folder_text, std::string& error) {
    std::string folder(folder_text);
    std::ranges::replace(folder, '\\', '/');
    while (folder.starts_with("./")) folder.erase(0, 2);
    while (folder.ends_with('/')) folder.pop_back();
    if (folder == ".") folder.clear();
    // Must come before the join below, since joining an absolute path with the / operator would
    // throw the project's root away.
    if (core::path_from_utf8(folder).is_absolute() || has_dot_dot(folder)) {
        error = "The path must be a folder inside the project, without ..";
        return std::nullopt;
    }
    const std::string full = core::path_to_utf8(core::path_from_utf8(project) / core::path_from_utf8(folder));
    if (auto where = core::project_path(project, full); !where) {
        error = "The path leads outside the project";
        return std::nullopt;
    }
    const std::string map_path = tasks::map_file_path(project);
    auto text = core::read_project_file(project, map_path, tasks::kMaxMapFileBytes);
    if (!text) {
        error = std::string(kNoMapYet);
        return std::nullopt;
    }
    const tasks::BoardState map = tasks::read_code_map(*text);
    MapAnswer answer;
    std::size_t files = 0;
    std::string body;
    for (const tasks::BoardCard& card : map.cards) {
        // Only code cards whose key starts with "c:" are files here; the rest of the key is the
        // path relative to the project.
        if (card.card != tasks::CardType::Code || !card.key.starts_with("c:")) continue;
        const std::string_view path = std::string_view(card.key).substr(2);
        if (!inside(path, folder)) continue;
        ++files;
        body += std::string(path) + " (" + std::to_string(card.lines) + " lines";
        // Gathers this file's links to other "c:" keys, giving a line such as "src/a.cpp (120
        // lines; imports src/b.h, src/c.h)". All links are walked again for each listed file.
        std::string imports;
        for (const tasks::MapLink& link : map.imports)
            if (link.from == card.key && link.to.starts_with("c:")) imports += (imports.empty() ? "" : ", ") + link.to.substr(2);
        body += imports.empty() ? ")" : "; imports " + imports + ")";
        body += "\n";
        std::error_code size_error;
        // The error_code form does not throw when a file has gone since the map was written. Such
        // a file is still listed but adds nothing to the covered tokens.
        const auto size = fs::file_size(core::path_from_utf8(project) / core::path_from_utf8(path), size_error);
        // Four bytes count as one token, rounded up per file: 10 bytes give (10 + 3) / 4 = 3.
        if (!size_error) answer.covered_tokens += (size + 3) / 4;
    }
    // A map without cards counts as not made yet. A map with cards but none in the folder is a
    // valid answer with 0 files.
    if (map.cards.empty()) {
        error = std::string(kNoMapYet);
        return std::nullopt;
    }
    answer.text = (folder.empty() ? std::string("The project") : folder + "/") + ": " + std::to_string(files) +
                  " files in the code map\n" + body;
    return answer;
}

std::optional<std::string> map_server_reply(const MapServer& server, std::string_view line) {
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) return std::nullopt;
    auto message = core::json_parse(line);
    // The id could not be read, so the error carries a null one.
    if (!message) return error_reply(Json::null(), kParseError, "the message is not JSON");
    if (!message->is_object()) return error_reply(Json::null(), kInvalidRequest, "the message is not an object");
    const Json* id = message->get("id");
    const Json* method = message->get("method");
    if (!method || !method->is_string()) return error_reply(id ? *id : Json::null(), kInvalidRequest, "no method");
    // A message without an id must get no reply, whatever its method; below this line id is never
    // null.
    if (!id) return std::nullopt;  // a notification
    const std::string_view name = method->as_string()->view();
    if (name == "initialize") {
        Json result = Json::object();
        // The same version is answered whatever the client asked for, as its params are not read.
        result.set("protocolVersion", Json::string("2024-11-05"));
        Json capabilities = Json::object();
        capabilities.set("tools", Json::object());
        result.set("capabilities", std::move(capabilities));
        Json info = Json::object();
        info.set("name", Json::string("tessaloo"));
        info.set("version", Json::string(server.version));
        result.set("serverInfo", std::move(info));
        return reply(*id, std::move(result));
    }
    if (name == "ping") return reply(*id, Json::object());
    if (name == "tools/list") {
        Json tools = Json::array();
        tools.push(tool("code_map", "The project's files in a folder with their sizes and imports, from tessaloo's code map", true));
        tools.push(tool("project_brief", "The project's brief: its apps, routes and folders", false));
        Json result = Json::object();
        result.set("tools", std::move(tools));
        return reply(*id, std::move(result));
    }
    if (name == "tools/call") {
        const Json* params = message->get("params");
        if (!params || !params->is_object()) return error_reply(*id, kInvalidParams, "no tool named");
        return reply(*id, call_tool(server, params));
    }
    return error_reply(*id, kMethodNotFound, "no such method");
}

// read fills the buffer and returns the byte count, 0 meaning the end of input. write gets each
// reply whole, with its newline.
int map_server_command(const MapServer& server, const std::function<std::size_t(char*, std::size_t)>& read,
                       const std::function<void(std::string_view)>& write) {
    std::string line;
    bool too_long = false;
    char buffer[16384];
    // Ends one line: answers it if an answer is due, then resets both the text and the flag for
    // the next.
    auto finish = [&] {
        if (too_long) write(error_reply(Json::null(), kParseError, "the message is too long") + "\n");
        else if (auto answer = map_server_reply(server, line)) write(*answer + "\n");
        line.clear();
        too_long = false;
    };
    for (;;) {
        const std::size_t got = read(buffer, sizeof buffer);
        if (got == 0) break;
        // One read may hold several lines or only part of one; an unfinished piece stays in line
        // until later reads complete it.
        for (std::string_view chunk(buffer, got); !chunk.empty();) {
            const std::size_t end = chunk.find('\n');
            const std::string_view piece = chunk.substr(0, end);
            // Once set, the flag holds until the newline, so the rest of the line is dropped
            // without growing the buffer and the whole line gets a single error.
            if (!too_long && line.size() + piece.size() > kMaxServerLineBytes) too_long = true;
            if (!too_long) line += piece;
            if (end == std::string_view::npos) break;
            finish();
            chunk.remove_prefix(end + 1);
        }
    }
    // The last line may lack a newline and is still answered.
    if (!line.empty() || too_long) finish();
    return 0;
}

}  // namespace eco
