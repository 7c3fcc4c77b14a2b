#include "core/link.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "settings_fixture.h"

namespace {

// A project folder with a few files to click on.
class Project : public SettingsFolder {
public:
    Project() {
        std::filesystem::create_directories(core::path_from_utf8(file("src")));
        write("src/main.rs", "fn main() {}\n");
        write("a b.txt", "");
        write("notes.txt", "");
    }
    std::string joined(const std::string& relative) const {
        return core::path_to_utf8(core::path_from_utf8(dir()) / core::path_from_utf8(relative));
    }
};

std::string url_of(const std::optional<core::Link>& link) {
    if (!link) return "<none>";
    const auto* url = std::get_if<core::LinkUrl>(&*link);
    return url ? url->url : "<file>";
}

}  // namespace

TEST(FileUrlPath, drops_the_host_decodes_escapes_and_the_slash_before_a_drive) {
    struct Case {
        std::string_view after_scheme, path;
    };
    const Case cases[] = {
        {"/C:/Work/a%20b.txt", "C:/Work/a b.txt"},
        {"localhost/home/me/x", "/home/me/x"},
        {"host", ""},
        {"/caf%C3%A9", "/caf\xC3\xA9"},
        {"/bad%FF", "/bad\xEF\xBF\xBD"},
        {"/50%/%zz/%4", "/50%/%zz/%4"},
        {"/C", "/C"},
    };
    for (const auto& c : cases) EXPECT_EQ(core::file_url_path(c.after_scheme), c.path) << c.after_scheme;
}

TEST(LinkFromHref, takes_web_urls_as_they_stand_and_existing_file_urls) {
    Project project;
    EXPECT_EQ(url_of(core::link_from_href("HTTPS://Example.com/A", project.dir())), "HTTPS://Example.com/A");
    EXPECT_EQ(url_of(core::link_from_href("http://x", project.dir())), "http://x");
    EXPECT_FALSE(core::link_from_href("ftp://example.com", project.dir()));
    EXPECT_FALSE(core::link_from_href("", project.dir()));
    EXPECT_FALSE(core::link_from_href("mailto:me@example.com", project.dir()));
    EXPECT_FALSE(core::link_from_href("file://", project.dir()));

    // file:///C:/... on Windows, file:///tmp/... elsewhere.
    auto generic = core::path_from_utf8(project.joined("a b.txt")).generic_u8string();
    std::string url = "file://" + std::string(generic.front() == u8'/' ? "" : "/") + std::string(generic.begin(), generic.end());
    for (std::size_t at; (at = url.find(' ')) != std::string::npos;) url.replace(at, 1, "%20");
    auto link = core::link_from_href(url, project.dir());
    ASSERT_TRUE(link) << url;
    ASSERT_TRUE(std::holds_alternative<core::LinkFile>(*link));
    EXPECT_TRUE(std::filesystem::equivalent(core::path_from_utf8(std::get<core::LinkFile>(*link).path),
                                            core::path_from_utf8(project.joined("a b.txt"))));
    EXPECT_FALSE(std::get<core::LinkFile>(*link).line);
    EXPECT_FALSE(core::link_from_href("file://" + project.joined("missing.txt"), project.dir()));
}

TEST(LinkFromText, finds_the_url_and_drops_punctuation_around_it) {
    EXPECT_EQ(url_of(core::link_from_text("see (https://example.com/a).", "/")), "https://example.com/a");
    EXPECT_EQ(url_of(core::link_from_text("x http://a.b/c?d=1).'", "/")), "http://a.b/c?d=1");
    EXPECT_EQ(url_of(core::link_from_text("HTTPS://a.b", "/")), "<none>");  // the scheme is matched as written
}

TEST(LinkFromText, takes_an_existing_path_with_its_line) {
    Project project;
    struct Case {
        std::string text;
        std::optional<std::string> path;  // relative to the project
        std::optional<std::string> line;
    };
    const Case cases[] = {
        {"src/main.rs:42:7", "src/main.rs", "42"},
        {"src/main.rs:12", "src/main.rs", "12"},
        {"(src/main.rs:3),", "src/main.rs", "3"},
        {"\"notes.txt\",", "notes.txt", std::nullopt},
        {"notes.txt:", "notes.txt", std::nullopt},
        {"`notes.txt`", "notes.txt", std::nullopt},
        {"notes.txt:1:2:3", std::nullopt, std::nullopt},  // only two cuts: notes.txt:1 does not exist
        {"src", "src", std::nullopt},
        {"missing.rs:4", std::nullopt, std::nullopt},
        {"\"\"", std::nullopt, std::nullopt},
        {":12", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        auto link = core::link_from_text(c.text, project.dir());
        if (!c.path) {
            EXPECT_FALSE(link) << c.text;
            continue;
        }
        ASSERT_TRUE(link) << c.text;
        ASSERT_TRUE(std::holds_alternative<core::LinkFile>(*link)) << c.text;
        EXPECT_EQ(std::get<core::LinkFile>(*link).path, project.joined(*c.path)) << c.text;
        EXPECT_EQ(std::get<core::LinkFile>(*link).line, c.line) << c.text;
    }
    // An absolute path replaces the base.
    auto absolute = core::link_from_text(project.joined("notes.txt") + ":9", "/nowhere");
    ASSERT_TRUE(absolute);
    EXPECT_EQ(std::get<core::LinkFile>(*absolute).path, project.joined("notes.txt"));
}

TEST(LinkDebugText, quotes_and_escapes_the_fields) {
    EXPECT_EQ(core::link_debug_text(core::LinkFile{"C:\\a.rs", "12"}), "File(\"C:\\\\a.rs\", Some(\"12\"))");
    EXPECT_EQ(core::link_debug_text(core::LinkFile{"/x", std::nullopt}), "File(\"/x\", None)");
    EXPECT_EQ(core::link_debug_text(core::LinkUrl{"https://a/\"q\""}), "Url(\"https://a/\\\"q\\\"\")");
}

TEST(EditorCommand, splits_the_setting_and_refuses_command_processor_characters) {
    using Kind = core::EditorCommandKind;
    struct Case {
        std::optional<std::string_view> editor;
        core::LinkFile file;
        Kind kind;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"code -g", {"D:\\proj\\a.rs", "42"}, Kind::Run, {"code", "-g", "D:\\proj\\a.rs:42"}},
        {"  vim\t", {"/p/a b.rs", std::nullopt}, Kind::Run, {"vim", "/p/a b.rs"}},
        {std::nullopt, {"/p/a.rs", "1"}, Kind::NoEditor, {}},
        {"", {"/p/a.rs", "1"}, Kind::NoEditor, {}},
        {" \t ", {"/p/a.rs", "1"}, Kind::NoEditor, {}},
        {"code -g", {"D:\\100%\\a.rs", std::nullopt}, Kind::Refused, {}},
        {"code -g", {"D:\\a&b.rs", std::nullopt}, Kind::Refused, {}},
        {"code -g", {"/p/a|b", std::nullopt}, Kind::Refused, {}},
        {"code >log", {"/p/a.rs", std::nullopt}, Kind::Refused, {}},
        {"code ^x", {"/p/a.rs", std::nullopt}, Kind::Refused, {}},
        {"code <in", {"/p/a.rs", std::nullopt}, Kind::Refused, {}},
    };
    for (const auto& c : cases) {
        core::EditorCommand command = core::editor_command(c.file, c.editor);
        EXPECT_EQ(command.kind, c.kind) << c.file.path;
        if (c.kind == Kind::Run) {
            EXPECT_EQ(command.words, c.words) << c.file.path;
        }
    }
}
