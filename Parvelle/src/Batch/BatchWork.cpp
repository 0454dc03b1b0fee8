#include "BatchWork.h"

#include <algorithm>
#include <exception>
#include <new>

#include "Parvelle/Batch/BatchCleaner.h"
#include "Parvelle/Batch/DocumentModel.h"

namespace Parvelle::BatchWork {

std::string readableReason(const std::string& text) {
    auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && isSpace(static_cast<unsigned char>(text[end - 1]))) --end;
    if (end > begin && text[end - 1] == '.') --end;
    return text.substr(begin, end - begin);
}

namespace {

// The reason of whatever was thrown.
std::string reasonOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "there is not enough memory to read it";
    } catch (const std::exception& e) {
        return readableReason(e.what());
    } catch (...) {
        return "an unexpected error occurred";
    }
}

// The size gate and the read; the bytes, or the refusal.
std::variant<std::vector<std::uint8_t>, DocumentRefusal> readSource(const DocumentFileStore& store, const QString& path) {
    try {
        if (const auto size = store.size(path); size && *size > maxDocumentFileBytes)
            return DocumentRefusal{DocumentRefusal::TooLarge{*size, maxDocumentFileBytes}};
        auto bytes = store.read(path);
        // A file that grew past the limit since its size was taken was read only
        // that far: it is refused as too large, with the larger size known.
        if (const auto read = static_cast<std::int64_t>(bytes.size()); read > maxDocumentFileBytes)
            return DocumentRefusal{
                DocumentRefusal::TooLarge{std::max(read, store.size(path).value_or(0)), maxDocumentFileBytes}};
        return bytes;
    } catch (const DocumentRefusal& refusal) {
        return refusal;
    } catch (...) {
        return DocumentRefusal{DocumentRefusal::Unreadable{reasonOf(std::current_exception())}};
    }
}

template <class Result, class Work>
Result run(const DocumentFileStore& store, const QString& path, Work&& work) {
    auto bytes = readSource(store, path);
    if (auto* refusal = std::get_if<DocumentRefusal>(&bytes)) return *refusal;
    try {
        return work(std::get<std::vector<std::uint8_t>>(bytes));
    } catch (const DocumentRefusal& refusal) {
        return refusal;
    } catch (...) {
        return DocumentRefusal{DocumentRefusal::Unreadable{reasonOf(std::current_exception())}};
    }
}

}  // namespace

AnalysisResult analyze(const DocumentCleaning& cleaner, const DocumentFileStore& store, const QString& path,
                       const std::string& fileName, const CleanOptions& options) {
    return run<AnalysisResult>(store, path, [&](const std::vector<std::uint8_t>& data) {
        return std::make_shared<const DocumentReport>(cleaner.analyze(data, fileName, options));
    });
}

CleanResultBytes clean(const DocumentCleaning& cleaner, const DocumentFileStore& store, const QString& path,
                       const std::string& fileName, const CleanOptions& options) {
    return run<CleanResultBytes>(store, path, [&](const std::vector<std::uint8_t>& data) {
        return std::make_shared<CleanedDocumentBytes>(cleaner.clean(data, fileName, options));
    });
}

WriteResult write(const DocumentFileStore& store, const std::vector<std::uint8_t>& bytes, const QString& source,
                  std::optional<QString> previous, std::optional<FileStamp> previousStamp) {
    const auto exists = [&store](const QString& p) { return store.exists(p); };
    // A name that another program takes between the choice and the write, and an
    // earlier copy found changed as it is about to be replaced, are passed over;
    // each pass sees one more name taken, so this ends.
    for (int pass = 0; pass <= 2 * DocumentOutputName::maxAttempts + 1; ++pass) {
        std::optional<QString> destination;
        try {
            destination = DocumentOutputName::destination(source, previous, exists);
            if (!destination) return DocumentRefusal{DocumentRefusal::NoFreeName{}};
            // Only the copy this job wrote before is replaced; every other name is new.
            const bool replacing = previous && *destination == *previous && store.exists(*destination);
            if (replacing && !previousStamp) {
                previous.reset();  // nothing says what was written there: keep it
                continue;
            }
            FileStamp stamp = replacing ? store.write(bytes, *destination, *previousStamp) : store.create(bytes, *destination);
            return WrittenCopy{*destination, std::move(stamp)};
        } catch (const DocumentRefusal& refusal) {
            return refusal;
        } catch (const DocumentFileError& error) {
            if (error.reason() == DocumentFileError::Reason::other)
                return DocumentRefusal{DocumentRefusal::CouldNotWrite{readableReason(error.what())}};
            if (previous && destination && *destination == *previous) previous.reset();
        } catch (...) {
            return DocumentRefusal{DocumentRefusal::CouldNotWrite{reasonOf(std::current_exception())}};
        }
    }
    return DocumentRefusal{DocumentRefusal::NoFreeName{}};
}

}  // namespace Parvelle::BatchWork
