/*
 * Supplies the user-facing text for the cleaning options: a full label, a short name and an
 * explanation for each CleanOptionKey, plus a heading and blurb for each Group. keys() is the one
 * table assigning keys to groups, and group() searches that table in reverse, so membership only
 * needs editing there. switchName() goes from a Flag back to the short name of the first key whose
 * flagOf() matches. prepassOnlyKeys() hands out one fixed set that is shared by every caller.
 */
#include "Parvelle/Copy/CleanOptionCopy.h"

#include <algorithm>

namespace Parvelle::CleanOptionCopy {

using K = CleanOptionKey;

// Full option label. There is no default case, so an enumerator added without a case here, or an
// out-of-range value cast to the enum, falls through to the empty QString below instead of
// failing.
QString label(CleanOptionKey key) {
    switch (key) {
    case K::aggressive: return QStringLiteral("Strip joiners even when they matter");
    case K::spaces: return QStringLiteral("Convert exotic spaces");
    case K::newlines: return QStringLiteral("Normalise line endings");
    case K::bidi: return QStringLiteral("Remove bidi marks (LRM/RLM)");
    case K::controls: return QStringLiteral("Remove control characters");
    case K::pua: return QStringLiteral("Remove private-use characters");
    case K::punct: return QStringLiteral("Plain-text punctuation");
    case K::confusables: return QStringLiteral("Fix look-alike letters");
    case K::nfc: return QStringLiteral("Normalise to NFC");
    case K::nfkc: return QStringLiteral("Normalise to NFKC (stronger)");
    case K::gutters: return QStringLiteral("Strip terminal quote bars");
    case K::trailing: return QStringLiteral("Strip trailing whitespace");
    case K::collapse: return QStringLiteral("Collapse repeated spaces");
    }
    return {};
}

// Compact name for an option, and also the text that switchName() returns. It uses the same switch
// shape and empty-string fallback as label().
QString short_(CleanOptionKey key) {
    switch (key) {
    case K::aggressive: return QStringLiteral("Joiners");
    case K::spaces: return QStringLiteral("Exotic spaces");
    case K::newlines: return QStringLiteral("Line endings");
    case K::bidi: return QStringLiteral("Bidi marks");
    case K::controls: return QStringLiteral("Control characters");
    case K::pua: return QStringLiteral("Private-use");
    case K::punct: return QStringLiteral("Punctuation");
    case K::confusables: return QStringLiteral("Look-alike letters");
    case K::nfc: return QStringLiteral("NFC");
    case K::nfkc: return QStringLiteral("NFKC");
    case K::gutters: return QStringLiteral("Quote bars");
    case K::trailing: return QStringLiteral("Trailing whitespace");
    case K::collapse: return QStringLiteral("Repeated spaces");
    }
    return {};
}

QString why(CleanOptionKey key) {
    switch (key) {
    case K::aggressive:
        return QStringLiteral("Removes every zero-width joiner and variation selector, including the ones holding "
                              "\U0001F468\u200D\U0001F469\u200D\U0001F467 together and the ones Persian, Hindi and "
                              "flag sequences need. Only use this when you want plain letters and nothing else.");
    case K::spaces:
        return QStringLiteral("Non-breaking, thin, and ideographic spaces become a plain space. Off because NBSP is often deliberate.");
    case K::newlines:
        return QStringLiteral("CRLF, CR, NEL, and Unicode line/paragraph separators become a plain newline.");
    case K::bidi:
        return QStringLiteral("We already remove bidi overrides, and marks in left-to-right prose. This one also removes the marks sitting next to Hebrew or Arabic, where they do real layout work.");
    case K::controls: return QStringLiteral("C0 and C1 controls other than tab and newline.");
    case K::pua:
        return QStringLiteral("Breaks icon fonts and some brand glyphs, which is exactly where these normally live.");
    case K::punct:
        return QStringLiteral("Em dash, curly quotes, ellipsis and minus sign become ASCII. Often used as an \"AI tell\", but also just good typography.");
    case K::confusables:
        return QStringLiteral("Cyrillic \u0430 in \"\u0430pple\" becomes Latin a. Only acts inside words that mix scripts, so ordinary Russian or Greek text is untouched. Off by default because it rewrites letters.");
    case K::nfc:
        return QStringLiteral("Composed vs. decomposed accents (\u00E9 as one character or two) can encode bits. NFC picks one form.");
    case K::nfkc:
        return QStringLiteral("Also folds fullwidth, superscript and ligature forms. Changes more than you might expect, and supersedes NFC.");
    case K::gutters:
        return QStringLiteral("The bar a terminal draws down the left of a quoted line is copied as text. Off because a directory tree or a drawn box can start a line with the same bar.");
    case K::trailing:
        return QStringLiteral("Spaces parked at the end of a line can encode a hidden message (the SNOW technique).");
    case K::collapse:
        return QStringLiteral("Double spaces between words can carry binary data. Off because it changes fixed-width layouts.");
    }
    return {};
}

// Group titles. Like the key switches, a value outside the enumerators yields an empty string.
QString heading(Group group) {
    switch (group) {
    case Group::typography: return QStringLiteral("Typography: rewrites characters you can see");
    case Group::whitespace: return QStringLiteral("Whitespace");
    case Group::normalisation: return QStringLiteral("Normalisation");
    case Group::lookalikes: return QStringLiteral("Look-alike letters");
    case Group::deep: return QStringLiteral("Deep cleaning: rare, technical");
    }
    return {};
}

// Short paragraph that goes under heading() for the same group.
QString blurb(Group group) {
    switch (group) {
    case Group::typography:
        return QStringLiteral("Dashes, curly quotes and ellipses become their plain keyboard equivalents. Your text reads the same; it looks a little plainer.");
    case Group::whitespace:
        return QStringLiteral("Changes the gaps: unusual spaces become ordinary ones, line endings become one kind, and stray spacing at the ends of lines goes.");
    case Group::normalisation:
        return QStringLiteral("Accented letters can be stored in more than one way. These settle on one, so the same word is always the same characters.");
    case Group::lookalikes:
        return QStringLiteral("Letters borrowed from another alphabet that imitate Latin ones are swapped back. Only inside words that mix scripts.");
    case Group::deep:
        return QStringLiteral("Removes characters that are usually doing a job: emoji glue, right-to-left marks, icon fonts. Turn these on when you want plain letters and nothing else.");
    }
    return {};
}

// Defines which keys each group holds, and in what order they are returned. Each key named in the
// switches above appears in exactly one list here. A key left out of every list makes group()
// return nullopt for it.
std::vector<CleanOptionKey> keys(Group group) {
    switch (group) {
    case Group::typography: return {K::punct};
    case Group::whitespace: return {K::spaces, K::newlines, K::gutters, K::trailing, K::collapse};
    case Group::normalisation: return {K::nfc, K::nfkc};
    case Group::lookalikes: return {K::confusables};
    case Group::deep: return {K::aggressive, K::bidi, K::controls, K::pua};
    }
    return {};
}

// Walks the groups in allCases order and rebuilds each group's vector, returning the first group
// that contains key. For example, K::trailing is not in typography's {punct} but is in
// whitespace's list, so the result is Group::whitespace. The cost is one small vector per group
// checked, which stays cheap with lists this size.
std::optional<Group> group(CleanOptionKey key) {
    for (Group g : allCases<Group>()) {
        const auto k = keys(g);
        if (std::find(k.begin(), k.end(), key) != k.end()) return g;
    }
    return std::nullopt;
}

// Linear scan over every key in allCases order. If two keys share a flag, the earlier key's short
// name wins. A flag that no key maps to gives nullopt rather than an empty string.
std::optional<QString> switchName(Flag flag) {
    for (CleanOptionKey key : allCases<CleanOptionKey>()) {
        if (flagOf(key) == flag) return short_(key);
    }
    return std::nullopt;
}

const std::set<CleanOptionKey>& prepassOnlyKeys() {
    // A function-local static is initialised once, on the first call, and C++11 makes that
    // initialisation thread-safe. Returning a const reference lets callers test membership without
    // copying the set.
    static const std::set<CleanOptionKey> keys{K::nfc, K::nfkc, K::trailing, K::collapse};
    return keys;
}

}  // namespace Parvelle::CleanOptionCopy
