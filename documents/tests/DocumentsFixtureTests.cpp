#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "documents/Documents.h"

extern char** environ;

using namespace ParvelleDocuments;

namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a program with an argument list (no shell) and returns its exit status.
int run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/parvelle-docs-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace

TEST(LibreOfficeFixture, ReportsEachPartAndCleansIntoAValidPackage) {
    const auto source = readFile(PARVELLE_DOCUMENTS_TEST_DATA "/libreoffice-zwsp.docx");
    ASSERT_FALSE(source.empty());
    const auto analysis = analyzeDocument(source, "fixture.docx", {});
    std::map<std::string, std::int64_t> removedByPart;
    for (const auto& p : analysis.parts) removedByPart[p.name] = p.summary.removed;
    EXPECT_EQ(removedByPart, (std::map<std::string, std::int64_t>{{"word/document.xml", 1},
                                                                  {"word/header1.xml", 1},
                                                                  {"word/footnotes.xml", 1},
                                                                  {"word/comments.xml", 1}}));
    EXPECT_EQ(analysis.result.summary.removed, 4);

    const auto cleaned = cleanDocument(source, "fixture.docx", {}, DocumentExtras::none());
    EXPECT_EQ(cleaned.changedNodes, 4);
    EXPECT_EQ(std::set<std::string>(cleaned.changedParts.begin(), cleaned.changedParts.end()),
              (std::set<std::string>{"word/document.xml", "word/header1.xml", "word/footnotes.xml", "word/comments.xml"}));
    EXPECT_EQ(cleaned.result.text.find("\u200B"), std::string::npos);

    // Every untouched entry is identical in data and metadata; entry order is kept.
    const auto before = readZip(source, {});
    const auto after = readZip(cleaned.bytes, {});
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].name, after[i].name);
        EXPECT_EQ(before[i].dosTime, after[i].dosTime);
        EXPECT_EQ(before[i].dosDate, after[i].dosDate);
        EXPECT_EQ(before[i].externalAttr, after[i].externalAttr);
        EXPECT_EQ(before[i].compression, after[i].compression);
        const bool changed = std::find(cleaned.changedParts.begin(), cleaned.changedParts.end(), before[i].name) !=
                             cleaned.changedParts.end();
        if (!changed) {
            EXPECT_EQ(before[i].data, after[i].data) << before[i].name;
        }
    }

    // The package passes unzip's own test, and every rewritten part is well-formed XML.
    TempDir dir;
    const std::string out = dir.file("fixture (cleaned).docx");
    {
        std::ofstream f(out, std::ios::binary);
        f.write(reinterpret_cast<const char*>(cleaned.bytes.data()), static_cast<std::streamsize>(cleaned.bytes.size()));
    }
    EXPECT_EQ(run({"unzip", "-tq", out}), 0);
    std::vector<std::string> check = {std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", "-c",
                                      "import sys, xml.dom.minidom\nfor p in sys.argv[1:]: xml.dom.minidom.parse(p)"};
    int written = 0;
    for (const auto& e : after) {
        if (std::find(cleaned.changedParts.begin(), cleaned.changedParts.end(), e.name) == cleaned.changedParts.end()) continue;
        const std::string path = dir.file("part" + std::to_string(written++) + ".xml");
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(e.data.data()), static_cast<std::streamsize>(e.data.size()));
        check.push_back(path);
    }
    EXPECT_EQ(written, 4);
    EXPECT_EQ(run(check), 0);
}
