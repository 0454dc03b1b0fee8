#pragma once
// Small documents and files for the batch tests: Word packages with text in
// named parts, files written into a temporary folder, and a store whose steps
// a test can hold or fail.

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include <ostream>

#include "Parvelle/Batch/DocumentCleaning.h"
#include "Parvelle/Batch/DocumentJob.h"
#include "Parvelle/Batch/DocumentModel.h"
#include "Parvelle/Copy/AppStrings.h"
#include "documents/Zip.h"

namespace BatchTest {

inline std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A Word package with one paragraph of text in each named part
// ("word/document.xml", "word/header1.xml", ...).
inline std::vector<std::uint8_t> docx(const std::vector<std::pair<std::string, std::string>>& parts) {
    std::vector<ParvelleDocuments::ZipEntry> entries;
    entries.push_back(ParvelleDocuments::ZipEntry{"[Content_Types].xml", bytes("<Types/>"),
                                                  ParvelleDocuments::ZipCompression::deflate, 0, 0x21, 0x01800000});
    for (const auto& [name, text] : parts) {
        const std::string xml =
            "<w:document><w:body><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:body></w:document>";
        entries.push_back(ParvelleDocuments::ZipEntry{name, bytes(xml), ParvelleDocuments::ZipCompression::deflate, 0,
                                                      0x21, 0x01800000});
    }
    return ParvelleDocuments::writeZip(entries);
}

inline void writeFile(const QString& path, const std::vector<std::uint8_t>& data) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    file.write(reinterpret_cast<const char*>(data.data()), static_cast<qint64>(data.size()));
}

inline void writeFile(const QString& path, const std::string& text) { writeFile(path, bytes(text)); }

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QByteArray("(unreadable)");
    return file.readAll();
}

// The file system store, with hooks that run on the worker thread before each
// step (a hook may block to hold the step, or throw to fail it).
class HookedStore : public Parvelle::DocumentFileStore {
public:
    std::function<void(const QString&)> beforeRead, beforeCreate, beforeWrite;
    // Answers in place of the file system's size when set.
    std::function<std::optional<std::int64_t>(const QString&)> sizeOf;
    mutable std::atomic<int> reads{0};

    std::vector<std::uint8_t> read(const QString& path) const override {
        ++reads;
        if (beforeRead) beforeRead(path);
        return real.read(path);
    }
    Parvelle::FileStamp write(std::span<const std::uint8_t> data, const QString& path,
                              const Parvelle::FileStamp& written) const override {
        if (beforeWrite) beforeWrite(path);
        return real.write(data, path, written);
    }
    Parvelle::FileStamp create(std::span<const std::uint8_t> data, const QString& path) const override {
        if (beforeCreate) beforeCreate(path);
        return real.create(data, path);
    }
    bool exists(const QString& path) const override { return real.exists(path); }
    std::optional<std::int64_t> size(const QString& path) const override { return sizeOf ? sizeOf(path) : real.size(path); }

private:
    Parvelle::FileSystemDocumentStore real;
};

// A Unix socket bound at a path, as a program listening there leaves it, for
// the life of the object.
class ListeningSocket {
public:
    explicit ListeningSocket(const QString& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (m_fd < 0 || static_cast<std::size_t>(name.size()) >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()));
        m_bound = ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(m_fd, 1) == 0;
    }
    ~ListeningSocket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;
    bool bound() const { return m_bound; }

private:
    int m_fd;
    bool m_bound = false;
};

}  // namespace BatchTest

namespace Parvelle {
// Readable failures: refusals by code and sentence, progress by its fields.
inline void PrintTo(const DocumentRefusal& refusal, std::ostream* os) {
    *os << kind(refusal) << ": " << AppStrings::Documents::refusal(refusal).toStdString();
}
inline void PrintTo(const BatchProgress& p, std::ostream* os) {
    *os << p.done << " of " << p.total << (p.isWriting ? " writing" : " reading");
}
inline void PrintTo(DocumentFileState state, std::ostream* os) { *os << rawValue(state); }
}  // namespace Parvelle
