/*
 * Reads real packages from the test-data directory, analyzes and cleans them, and checks the
 * per-part counts as well as the soundness of the written copy. readFile loads the bytes. run
 * starts an external program with an argument list. TempDir holds a scratch directory for the
 * copy. expectSoundCopy compares the copy's entries with the source in order, then writes the
 * package and its rewritten parts to disk so that unzip and python3 can check them. Those checks
 * only pass where unzip, and python3 at /usr/bin or on PATH, can be spawned.
 */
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

// Declared here so posix_spawnp can hand the test's own environment to the child program.
extern char** environ;

using namespace ParvelleDocuments;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened yields no bytes, which the tests
// turn into a failure with ASSERT_FALSE(source.empty()).
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a program with an argument list (no shell) and returns its exit status.
int run(std::vector<std::string> args) {
    // The pointers point into the strings of args, which is taken by value and lives until the
    // child has been spawned; the list ends with nullptr as exec-style calls require.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output goes to /dev/null so the tools' listings stay out of the test
    // log; standard error is left as it is.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // -1 can never be an exit status, so a program that could not be started, or that ended on a
    // signal, fails any EXPECT_EQ(..., 0).
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Makes a fresh directory from a mkdtemp template and removes it with all its contents on
// destruction, so each call of expectSoundCopy leaves no files behind.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/parvelle-docs-XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    // Builds the path of a file inside the scratch directory; the file itself is not created.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// A cleaned package passes unzip's own test, every rewritten part is well-formed
// XML, and every other entry is identical in data and metadata, in the same order.
void expectSoundCopy(const std::vector<std::uint8_t>& source, const CleanedDocument& cleaned) {
    // The entries come in archive order, so comparing them index by index also checks that the
    // clean kept the order of the entries.
    const auto before = readZip(source, {});
    const auto after = readZip(cleaned.bytes, {});
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].name, after[i].name);
        EXPECT_EQ(before[i].dosTime, after[i].dosTime);
        EXPECT_EQ(before[i].dosDate, after[i].dosDate);
        EXPECT_EQ(before[i].externalAttr, after[i].externalAttr);
        EXPECT_EQ(before[i].compression, after[i].compression);
        // Only the data of a rewritten part may differ; its name, DOS time and date, external
        // attributes and compression method must still match the source.
        const bool changed = std::find(cleaned.changedParts.begin(), cleaned.changedParts.end(), before[i].name) !=
                             cleaned.changedParts.end();
        if (!changed) {
            EXPECT_EQ(before[i].data, after[i].data) << before[i].name;
        }
    }
    TempDir dir;
    // The space and the parentheses reach unzip as one argument, because run passes its arguments
    // without a shell.
    const std::string out = dir.file("fixture (cleaned).docx");
    {
        std::ofstream f(out, std::ios::binary);
        f.write(reinterpret_cast<const char*>(cleaned.bytes.data()), static_cast<std::streamsize>(cleaned.bytes.size()));
    }
    // With -t unzip tests every entry and with -q it stays quiet; exit status 0 means it found no
    // error in the copy.
    EXPECT_EQ(run({"unzip", "-tq", out}), 0);
    // The one-line script parses each path given after it with minidom; a parse error raises an
    // exception, and python3 then exits with a nonzero status.
    std::vector<std::string> check = {std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3", "-c",
                                      "import sys, xml.dom.minidom\nfor p in sys.argv[1:]: xml.dom.minidom.parse(p)"};
    std::size_t written = 0;
    for (const auto& e : after) {
        // Only rewritten parts are written out for parsing; every other entry was already compared
        // byte for byte with the source.
        if (std::find(cleaned.changedParts.begin(), cleaned.changedParts.end(), e.name) == cleaned.changedParts.end()) continue;
        // Numbered file names avoid the slashes and clashes that entry names such as
        // word/document.xml would bring.
        const std::string path = dir.file("part" + std::to_string(written++) + ".xml");
        std::ofstream f(path, std::ios::binary);
        f.write(reinterpret_cast<const char*>(e.data.data()), static_cast<std::streamsize>(e.data.size()));
        check.push_back(path);
    }
    // Each name in changedParts must be found among the copy's entries, so the count of files
    // written equals the size of that list.
    EXPECT_EQ(written, cleaned.changedParts.size());
    EXPECT_EQ(run(check), 0);
}

// Every part gets a key, even one with nothing removed, so the expected maps in the tests also fix
// which text parts the analysis returns.
std::map<std::string, std::int64_t> removedByPart(const std::vector<DocumentPart>& parts) {
    std::map<std::string, std::int64_t> removed;
    for (const auto& p : parts) removed[p.name] = p.summary.removed;
    return removed;
}

// Returns the first entry with that name, or the text "(missing)" so that a failing assertion
// shows the part was absent.
std::string partXml(const std::vector<std::uint8_t>& package, const std::string& name) {
    for (const auto& e : readZip(package, {}))
        if (e.name == name) return std::string(e.data.begin(), e.data.end());
    return "(missing)";
}

}  // namespace

TEST(LibreOfficeFixture, ReportsEachPartAndCleansIntoAValidPackage) {
    const auto source = readFile(PARVELLE_DOCUMENTS_TEST_DATA "/libreoffice-zwsp.docx");
    ASSERT_FALSE(source.empty());
    const auto analysis = analyzeDocument(source, "fixture.docx", {});
    // The fixture has one zero-width space in each of four text parts, so each of those parts
    // removes 1.
    EXPECT_EQ(removedByPart(analysis.parts), (std::map<std::string, std::int64_t>{{"word/document.xml", 1},
                                                                                  {"word/header1.xml", 1},
                                                                                  {"word/footnotes.xml", 1},
                                                                                  {"word/comments.xml", 1}}));
    // The document's total is the sum of the four parts: 1 + 1 + 1 + 1 = 4.
    EXPECT_EQ(analysis.result.summary.removed, 4);

    const auto cleaned = cleanDocument(source, "fixture.docx", {}, DocumentExtras::none());
    EXPECT_EQ(cleaned.changedNodes, 4);
    EXPECT_EQ(std::set<std::string>(cleaned.changedParts.begin(), cleaned.changedParts.end()),
              (std::set<std::string>{"word/document.xml", "word/header1.xml", "word/footnotes.xml", "word/comments.xml"}));
    // The joined cleaned text of the copy must hold no zero-width space at all.
    EXPECT_EQ(cleaned.result.text.find("\u200B"), std::string::npos);
    expectSoundCopy(source, cleaned);
}

// LibreOffice (as Word) writes a soft hyphen as <w:softHyphen/> between the text
// elements of a run, and keeps deleted text of a tracked change in w:delText:
// each soft hyphen is a finding of its part, and the copy holds none of them, nor
// the zero-width space inside the tracked deletion; the non-breaking hyphen stays.
TEST(LibreOfficeFixture, SoftHyphenElementsAndATrackedDeletion) {
    const auto source = readFile(PARVELLE_DOCUMENTS_TEST_DATA "/libreoffice-softhyphen.docx");
    ASSERT_FALSE(source.empty());
    const auto analysis = analyzeDocument(source, "report.docx", {});
    // 5 + 2 + 1 = 8 characters are removed in all; seven of them are soft hyphens and the eighth
    // is the zero-width space in the tracked deletion.
    EXPECT_EQ(removedByPart(analysis.parts), (std::map<std::string, std::int64_t>{{"word/document.xml", 5},
                                                                                  {"word/header1.xml", 2},
                                                                                  {"word/footnotes.xml", 1}}));
    std::int64_t softHyphens = 0;
    for (const auto& f : analysis.result.findings) softHyphens += f.cp == 0xAD ? 1 : 0;
    EXPECT_EQ(softHyphens, 7);

    const auto cleaned = cleanDocument(source, "report.docx", {}, DocumentExtras::none());
    // The clean removes the same 8 characters: the 7 soft hyphens and the zero-width space.
    EXPECT_EQ(cleaned.result.summary.removed, 8);
    EXPECT_EQ(std::set<std::string>(cleaned.changedParts.begin(), cleaned.changedParts.end()),
              (std::set<std::string>{"word/document.xml", "word/header1.xml", "word/footnotes.xml"}));
    for (const char* part : {"word/document.xml", "word/header1.xml", "word/footnotes.xml"}) {
        const std::string xml = partXml(cleaned.bytes, part);
        EXPECT_EQ(xml.find("softHyphen"), std::string::npos) << part;
        EXPECT_EQ(xml.find("\u200B"), std::string::npos) << part;
    }
    const std::string body = partXml(cleaned.bytes, "word/document.xml");
    // The deleted text of the tracked change stays, keeping its space and its xml:space attribute,
    // with only the hidden character taken out.
    EXPECT_NE(body.find("<w:delText xml:space=\"preserve\">older </w:delText>"), std::string::npos) << body;
    // The non-breaking hyphen element stays between its two text elements.
    EXPECT_NE(body.find("<w:t>well</w:t><w:noBreakHyphen/><w:t>known.</w:t>"), std::string::npos) << body;
    // The text reads as before, less the hidden characters (the non-breaking
    // hyphen is markup, not text); nothing is left to find.
    EXPECT_EQ(cleaned.parts[0].cleanedText, "The comprehensive plan is older wellknown.Second paragraph.");
    // The copy analyzed again gives a summary equal to a default-constructed one.
    EXPECT_EQ(analyzeDocument(cleaned.bytes, "report.docx", {}).result.summary, ParvelleEngine::CleanSummary{});
    expectSoundCopy(source, cleaned);
}
