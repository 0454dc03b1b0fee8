/*
 * Keeps one clean as a record: the original text, the result, where the clean came from, how it
 * was written back and the options used, stamped with a fresh id and time. withoutDetail drops the
 * findings and cleaned text but keeps the summary, and withDetail rebuilds them by cleaning the
 * original again with the saved options. UndoStack holds slim records newest first up to its
 * capacity. CleanPulse counts the cleans that changed text and did not come from the paste box.
 */
#include "Parvelle/Cleaning/CleanRecord.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "common/Unicode.h"

namespace Parvelle {

namespace {

// Only tab and Unicode space separators (Zs) count as blank; newlines are turned into spaces
// before trimming.
bool isBlank(char32_t c) { return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

}  // namespace

CleanRecord CleanRecord::make(std::string original, CleanResult result, Source source, WriteBack writeBack,
                              const CleanOptions& options) {
    CleanRecord record;
    record.id = QUuid::createUuid();
    record.date = QDateTime::currentDateTime();
    record.original = std::move(original);
    record.result = std::move(result);
    record.source = source;
    record.writeBack = writeBack;
    record.options = options;
    return record;
}

// result.text and findings stay empty, and hasDetail false tells withDetail to rebuild them.
CleanRecord CleanRecord::withoutDetail() const {
    CleanRecord slim;
    slim.id = id;
    slim.date = date;
    slim.original = original;
    slim.result.summary = result.summary;
    slim.result.didChangeText = result.didChangeText;
    slim.source = source;
    slim.writeBack = writeBack;
    slim.options = options;
    slim.hasDetail = false;
    return slim;
}

// The rebuilt detail matches the original clean only if the cleaner gives the same result for the
// same original and options.
CleanRecord CleanRecord::withDetail(const TextCleaning& cleaner) const {
    if (hasDetail) return *this;
    CleanRecord full = *this;
    full.result = cleaner.clean(original, options);
    full.hasDetail = true;
    return full;
}

std::string CleanRecord::shortDescription() const {
    std::u32string cps = Common::toCodePoints(original);
    // Only \n becomes a space; other line-break characters are left as they are.
    for (char32_t& c : cps) {
        if (c == U'\n') c = U' ';
    }
    std::size_t begin = 0;
    std::size_t end = cps.size();
    while (begin < end && isBlank(cps[begin])) ++begin;
    while (end > begin && isBlank(cps[end - 1])) --end;
    std::string trimmed = Common::fromCodePoints(std::u32string_view(cps).substr(begin, end - begin));

    // The limit counts grapheme clusters, not bytes or code points. Text of exactly 60 clusters is
    // returned whole, while 61 clusters become the first 60 plus "...".
    constexpr int limit = 60;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(trimmed);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> graphemes(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // If no break iterator can be made, the trimmed text comes back untruncated.
    if (U_FAILURE(status) || !graphemes) return trimmed;
    graphemes->setText(text);
    int32_t cut = -1;
    int clusters = 0;
    for (int32_t pos = graphemes->next(); pos != icu::BreakIterator::DONE; pos = graphemes->next()) {
        ++clusters;
        if (clusters == limit) cut = pos;
        if (clusters > limit) {
            std::string out;
            text.tempSubString(0, cut).toUTF8String(out);
            return out + "...";
        }
    }
    return trimmed;
}

QString CleanRecord::label(Source source) {
    switch (source) {
    case Source::popover: return QStringLiteral("Paste box");
    case Source::hotkey: return QStringLiteral("Hotkey");
    case Source::cleanOnCopy: return QStringLiteral("Clean on copy");
    }
    return {};
}

// A capacity below 1 is clamped to 1.
UndoStack::UndoStack(int capacity) : capacity_(capacity < 1 ? 1 : capacity) {}

void UndoStack::push(CleanRecord record) {
    // Records are stored slim, with the newest at the front and the oldest dropped from the back
    // once capacity is exceeded.
    records_.push_front(record.hasDetail ? record.withoutDetail() : std::move(record));
    while (static_cast<int>(records_.size()) > capacity_) records_.pop_back();
}

std::optional<CleanRecord> UndoStack::pop() {
    if (records_.empty()) return std::nullopt;
    CleanRecord front = std::move(records_.front());
    records_.pop_front();
    return front;
}

std::optional<CleanRecord> UndoStack::latest() const {
    if (records_.empty()) return std::nullopt;
    return records_.front();
}

bool CleanPulse::record(const CleanRecord& record) {
    // Only cleans that changed text and came from the hotkey or clean-on-copy bump the count.
    if (!record.result.didChangeText || record.source == CleanRecord::Source::popover) return false;
    ++count_;
    emit countChanged(count_);
    return true;
}

}  // namespace Parvelle
