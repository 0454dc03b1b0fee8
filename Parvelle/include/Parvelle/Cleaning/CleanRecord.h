#pragma once
// One clean the user sees, the newest-first stack of them for undo, and the
// counter that makes the tray mark pulse.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Cleaning/TextCleaning.h"

namespace Parvelle {

struct CleanRecord {
    enum class Source { popover, hotkey, cleanOnCopy };
    // The first two put the text back into a field; the last two did not.
    enum class WriteBack { accessibility, simulatedPaste, pasteboard, none };

    QUuid id;
    QDateTime date;
    std::string original;
    CleanResult result;
    Source source = Source::popover;
    WriteBack writeBack = WriteBack::none;
    // The options of the clean, with which its detail can be made again.
    CleanOptions options;
    // False once the cleaned text and the findings were let go (see
    // withoutDetail); the summary and the change flag always stay.
    bool hasDetail = true;

    const std::string& cleaned() const { return result.text; }
    const std::vector<Finding>& findings() const { return result.findings; }
    const CleanSummary& summary() const { return result.summary; }

    // A one-line preview of the original: line feeds become spaces, blanks
    // (Zs and tab) are trimmed at both ends, and a text of more than 60
    // user-perceived characters is cut to 60 followed by "...".
    std::string shortDescription() const;

    // A new record of a clean made now, with a fresh identifier.
    static CleanRecord make(std::string original, CleanResult result, Source source, WriteBack writeBack,
                            const CleanOptions& options = {});

    // The record without the cleaned text and the findings: what undo needs
    // (the original, how it went back) and what a status line says (the
    // summary). A record that is not on show keeps only this much.
    CleanRecord withoutDetail() const;
    // The record with its detail, made again from the original with the
    // record's options when it was let go.
    CleanRecord withDetail(const TextCleaning& cleaner) const;

    static QString label(Source source);

    bool operator==(const CleanRecord&) const = default;
};

template <> struct RawEnumTable<CleanRecord::Source> {
    static constexpr std::array<std::pair<CleanRecord::Source, std::string_view>, 3> cases{{
        {CleanRecord::Source::popover, "popover"},
        {CleanRecord::Source::hotkey, "hotkey"},
        {CleanRecord::Source::cleanOnCopy, "cleanOnCopy"},
    }};
};

template <> struct RawEnumTable<CleanRecord::WriteBack> {
    static constexpr std::array<std::pair<CleanRecord::WriteBack, std::string_view>, 4> cases{{
        {CleanRecord::WriteBack::accessibility, "accessibility"},
        {CleanRecord::WriteBack::simulatedPaste, "simulatedPaste"},
        {CleanRecord::WriteBack::pasteboard, "pasteboard"},
        {CleanRecord::WriteBack::none, "none"},
    }};
};

class UndoStack {
public:
    static constexpr int defaultCapacity = 10;

    // A capacity below 1 is taken as 1.
    explicit UndoStack(int capacity = defaultCapacity);

    // Puts the record in front and drops the oldest beyond the capacity. The
    // stack keeps each record without its detail (the cleaned text and the
    // findings): the application model holds the one on show in full, and
    // makes the detail of another again when undo brings it on show.
    void push(CleanRecord record);
    std::optional<CleanRecord> pop();
    std::optional<CleanRecord> latest() const;
    std::vector<CleanRecord> entries() const { return {records_.begin(), records_.end()}; }
    int count() const { return static_cast<int>(records_.size()); }
    bool isEmpty() const { return records_.empty(); }
    int capacity() const { return capacity_; }
    void clear() { records_.clear(); }

private:
    std::deque<CleanRecord> records_;  // newest first
    int capacity_;
};

// Counts the cleans that changed text outside the application; each step is one pulse.
class CleanPulse : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit CleanPulse(QObject* parent = nullptr) : QObject(parent) {}

    int count() const { return count_; }
    // Counts a record that changed the text and did not come from the paste box.
    bool record(const CleanRecord& record);

signals:
    void countChanged(int count);

private:
    int count_ = 0;
};

}  // namespace Parvelle
