#pragma once
// Helpers of the voice import tests: private temporary folders, files, and
// Python (Debian's /usr/bin/python3) as the reference for fixtures and formats.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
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

// The progress reports of a reader, in order.
struct ProgressLog {
    std::vector<std::pair<std::int64_t, double>> reports;

    VoiceEngine::VoiceImportProgress callback() {
        return [this](std::int64_t messages, double fraction) { reports.emplace_back(messages, fraction); };
    }
    // Neither the count nor the share ever goes back, and the share stays within 0 to 1.
    bool steady() const {
        for (std::size_t i = 0; i < reports.size(); ++i) {
            const auto [messages, fraction] = reports[i];
            if (fraction < 0 || fraction > 1) return false;
            if (i > 0 && (messages < reports[i - 1].first || fraction < reports[i - 1].second)) return false;
        }
        return true;
    }
};

}  // namespace VoiceTest
