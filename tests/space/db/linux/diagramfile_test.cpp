// The saved layouts file as a project may hold it on Linux: a pipe in its
// place, and a link that leads out of the project. Neither is read.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/path.h"
#include "space/db/diagramfile.h"
#include "tests/app/tempdir.h"

namespace fs = std::filesystem;

namespace {

TEST(DiagramFileOnLinux, a_pipe_or_a_link_out_of_the_project_is_refused_with_the_file_named) {
    TempDir project;
    TempDir elsewhere;
    const fs::path folder = project.path / ".tessaloo";
    fs::create_directories(folder);
    const fs::path secret = elsewhere.path / "secret.txt";
    std::ofstream(secret) << "tessaloo db diagram 1\ndb shop\nt 1 2 public.orders\n";

    const struct {
        const char* what;
        void (*plant)(const fs::path& file, const fs::path& secret);
        const char* words;
    } cases[] = {
        {"pipe", [](const fs::path& file, const fs::path&) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         "not a regular file"},
        {"link out", [](const fs::path& file, const fs::path& target) { fs::create_symlink(target, file); },
         "leads outside the project"},
    };
    const std::string project_text = core::path_to_utf8(project.path);
    for (const auto& c : cases) {
        const fs::path file = core::path_from_utf8(db::diagram_file_path(project_text));
        fs::remove(file);
        c.plant(file, secret);
        // A pipe nobody writes to would hold a reader for ever; the read ends.
        const db::DiagramFileRead::Result result = db::read_diagram_file(project_text);
        EXPECT_TRUE(result.saved.empty()) << c.what;
        ASSERT_TRUE(result.notice.has_value()) << c.what;
        EXPECT_TRUE(result.notice->starts_with(db::diagram_file_path(project_text) + ": ")) << *result.notice;
        EXPECT_NE(result.notice->find(c.words), std::string::npos) << *result.notice;
    }
}

}  // namespace
