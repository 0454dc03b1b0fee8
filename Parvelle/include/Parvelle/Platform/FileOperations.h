#pragma once
// File work on whole folder trees: existence, removal, a copy that keeps
// permissions and symbolic links, and a rename within one file system.
// Every operation reports failure with a reason instead of throwing.

#include <QString>
#include <optional>
#include <vector>

namespace Parvelle {

class FileOperations {
public:
    // One entry of a folder tree: its path relative to the folder and what it is.
    struct Entry {
        enum class Kind { file, folder, link, other };
        QString path;
        Kind kind = Kind::other;
        bool operator==(const Entry&) const = default;
    };

    virtual ~FileOperations() = default;
    // True for anything at the path, a dangling symbolic link included.
    virtual bool exists(const QString& path) const = 0;
    // Removes a file, a link or a whole folder tree; links are removed, never
    // followed. Nothing at the path counts as done.
    virtual bool removeAll(const QString& path, QString* error) = 0;
    // Copies the folder tree at `from` to the new path `to` (which must not
    // exist): files with their contents and permissions, folders with theirs,
    // symbolic links as links with the same target.
    virtual bool copyTree(const QString& from, const QString& to, QString* error) = 0;
    // rename(2): within one file system, never across.
    virtual bool move(const QString& from, const QString& to, QString* error) = 0;
    // Creates the folder and the folders above it that are missing.
    virtual bool makeFolder(const QString& path, QString* error) = 0;
    // Every entry below the folder (the folder itself left out), links listed
    // and never followed; none when the path is not a folder or any part of
    // the tree cannot be read.
    virtual std::optional<std::vector<Entry>> entries(const QString& folder) const = 0;
};

// The local file system through POSIX calls.
class LocalFileOperations : public FileOperations {
public:
    bool exists(const QString& path) const override;
    bool removeAll(const QString& path, QString* error) override;
    bool copyTree(const QString& from, const QString& to, QString* error) override;
    bool move(const QString& from, const QString& to, QString* error) override;
    bool makeFolder(const QString& path, QString* error) override;
    std::optional<std::vector<Entry>> entries(const QString& folder) const override;
};

}  // namespace Parvelle
