#pragma once
// Helpers of the voice import tests: private temporary folders, files, and
// Python (Debian's /usr/bin/python3) as the reference for fixtures and formats.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "VoiceEngine/ImportPipeline.h"

namespace VoiceTest {

namespace fs = std::filesystem;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "voice-import-test-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

inline void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs Python code with arguments (sys.argv[1:]) and returns its standard output.
inline std::string python(const std::string& code, const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv = {"-c", code};
    argv.insert(argv.end(), args.begin(), args.end());
    return VoiceEngine::VoiceImporter::run("/usr/bin/python3", argv,
                                           VoiceEngine::VoiceImportError::unreadable("python"));
}

inline bool hasPython() { return fs::exists("/usr/bin/python3"); }

}  // namespace VoiceTest
