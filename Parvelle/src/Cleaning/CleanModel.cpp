/*
 * Defines the options, findings and results of a text clean, along with their JSON forms.
 * CleanOptions maps each key to a bool field through operator[], and enabledFlags turns the
 * enabled keys into Flags. Finding and CleanResult compare their text fields under canonical
 * equivalence through ICU NFD, so differences in normalization form do not make two values
 * unequal. The fromJson decoders throw DecodingError on wrongly shaped input, and CleanResult
 * fills its missing optional members from the findings it decoded.
 */
#include "Parvelle/Cleaning/CleanModel.h"

#include <array>
#include <cctype>
#include <charconv>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "Support/JsonRead.h"

namespace Parvelle {

namespace {

// max, enabledFlags, toJson and fromJson all loop over this array, so they see only the keys
// listed in it.
constexpr std::array<CleanOptionKey, 13> kAllKeys = allCases<CleanOptionKey>();

}  // namespace

// The nfc, nfkc, trailing and collapse keys have no Flag, so they never add anything to
// enabledFlags. The return after the switch covers values outside the enum.
std::optional<Flag> flagOf(CleanOptionKey key) {
    switch (key) {
    case CleanOptionKey::aggressive: return Flag::aggressive;
    case CleanOptionKey::spaces: return Flag::spaces;
    case CleanOptionKey::newlines: return Flag::newlines;
    case CleanOptionKey::bidi: return Flag::bidi;
    case CleanOptionKey::controls: return Flag::controls;
    case CleanOptionKey::pua: return Flag::pua;
    case CleanOptionKey::punct: return Flag::punct;
    case CleanOptionKey::confusables: return Flag::confusables;
    case CleanOptionKey::gutters: return Flag::gutters;
    case CleanOptionKey::nfc:
    case CleanOptionKey::nfkc:
    case CleanOptionKey::trailing:
    case CleanOptionKey::collapse: return std::nullopt;
    }
    return std::nullopt;
}

CleanOptions CleanOptions::none() { return CleanOptions{}; }

// Every key is turned on except nfc, so the maximum set normalizes with nfkc rather than nfc.
CleanOptions CleanOptions::max() {
    CleanOptions o;
    for (CleanOptionKey key : kAllKeys) o[key] = key != CleanOptionKey::nfc;
    return o;
}

std::set<Flag> CleanOptions::enabledFlags() const {
    // default_ is always present, so even all-false options yield a set holding one flag.
    std::set<Flag> flags{Flag::default_};
    for (CleanOptionKey key : kAllKeys) {
        if ((*this)[key]) {
            if (auto flag = flagOf(key)) flags.insert(*flag);
        }
    }
    return flags;
}

bool& CleanOptions::operator[](CleanOptionKey key) {
    switch (key) {
    case CleanOptionKey::aggressive: return aggressive;
    case CleanOptionKey::spaces: return spaces;
    case CleanOptionKey::newlines: return newlines;
    case CleanOptionKey::bidi: return bidi;
    case CleanOptionKey::controls: return controls;
    case CleanOptionKey::pua: return pua;
    case CleanOptionKey::punct: return punct;
    case CleanOptionKey::confusables: return confusables;
    case CleanOptionKey::nfc: return nfc;
    case CleanOptionKey::nfkc: return nfkc;
    case CleanOptionKey::gutters: return gutters;
    case CleanOptionKey::trailing: return trailing;
    case CleanOptionKey::collapse: return collapse;
    }
    // A value outside the enum falls back to the collapse field.
    return collapse;
}

// The const overload reuses the mutable switch by casting away const; it only reads the returned
// reference.
bool CleanOptions::operator[](CleanOptionKey key) const { return const_cast<CleanOptions&>(*this)[key]; }

nlohmann::json CleanOptions::toJson() const {
    nlohmann::json object = nlohmann::json::object();
    for (CleanOptionKey key : kAllKeys) object[std::string(rawValue(key))] = (*this)[key];
    return object;
}

CleanOptions CleanOptions::fromJson(const nlohmann::json& object) {
    // Keys missing from the object keep their default from CleanOptions{}, while keys that are
    // present must hold booleans.
    if (!object.is_object()) throw DecodingError("options is not an object");
    CleanOptions o;
    for (CleanOptionKey key : kAllKeys) {
        std::string name(rawValue(key));
        if (const nlohmann::json* value = JsonRead::member(object, name.c_str())) {
            o[key] = JsonRead::boolean(*value, name.c_str());
        }
    }
    // A missing gutters key is inferred as on only when every other option equals max(). For
    // example, all keys true except nfc decodes with gutters on; turning off any other key leaves
    // gutters off.
    if (!object.contains("gutters")) {
        CleanOptions others = o;
        CleanOptions maximum = max();
        others.gutters = maximum.gutters;
        o.gutters = others == maximum;
    }
    return o;
}

// The hex digits are uppercased and padded to at least four: 0x41 gives "U+0041" and 0x1F600 gives
// "U+1F600". Sixteen chars hold any 32-bit value in hex, so the error code is not checked.
std::string formatCodepoint(std::uint32_t cp) {
    char digits[16];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, cp, 16);
    (void)ec;
    std::string hex(digits, end);
    for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (hex.size() < 4) hex.insert(0, 4 - hex.size(), '0');
    return "U+" + hex;
}

// Byte-equal strings return true at once. Otherwise both are decomposed to NFD, so a precomposed
// "é" equals "e" followed by a combining acute. Any ICU failure counts as unequal.
bool canonicallyEqual(const std::string& a, const std::string& b) {
    if (a == b) return true;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status)) return false;
    icu::UnicodeString ua = icu::UnicodeString::fromUTF8(a);
    icu::UnicodeString ub = icu::UnicodeString::fromUTF8(b);
    icu::UnicodeString na = nfd->normalize(ua, status);
    icu::UnicodeString nb = nfd->normalize(ub, status);
    return U_SUCCESS(status) && na == nb;
}

std::string Finding::codepointLabel() const { return formatCodepoint(cp); }

bool Finding::operator==(const Finding& other) const {
    if (index != other.index || line != other.line || col != other.col || cp != other.cp) return false;
    // Names are compared byte-wise first and canonically only when the bytes differ.
    if (name != other.name && !canonicallyEqual(name, other.name)) return false;
    if (kind != other.kind || flag != other.flag || action != other.action) return false;
    // Both replacements must be present or both absent. When both are absent, the == check returns
    // true before either one is dereferenced.
    if (replacement.has_value() != other.replacement.has_value()) return false;
    return replacement == other.replacement || canonicallyEqual(*replacement, *other.replacement);
}

nlohmann::json Finding::toJson() const {
    nlohmann::json object = {
        {"index", index}, {"line", line}, {"col", col}, {"cp", cp}, {"name", name.str()},
        {"kind", std::string(rawValue(kind))}, {"flag", std::string(rawValue(flag))},
        {"action", std::string(rawValue(action))},
    };
    // The replacement key is written only when set; fromJson reads a missing key back as no
    // replacement.
    if (replacement) object["replacement"] = *replacement;
    return object;
}

Finding Finding::fromJson(const nlohmann::json& object) {
    using namespace JsonRead;
    Finding f;
    f.index = integer(required(object, "index"), "index");
    f.line = integer(required(object, "line"), "line");
    f.col = integer(required(object, "col"), "col");
    std::int64_t cp = integer(required(object, "cp"), "cp");
    // cp is range-checked against the uint32 field, so negative or oversized values are rejected
    // instead of truncated.
    if (cp < 0 || cp > 0xFFFFFFFFLL) throw DecodingError("cp is out of range");
    f.cp = static_cast<std::uint32_t>(cp);
    f.name = string(required(object, "name"), "name");
    f.kind = raw<Kind>(required(object, "kind"), "kind");
    f.flag = raw<Flag>(required(object, "flag"), "flag");
    f.action = raw<CleanAction>(required(object, "action"), "action");
    if (const nlohmann::json* r = member(object, "replacement")) f.replacement = string(*r, "replacement");
    return f;
}

// Each finding adds exactly one count, chosen by its action.
CleanSummary CleanSummary::counting(const std::vector<Finding>& findings) {
    CleanSummary s;
    for (const Finding& f : findings) {
        switch (f.action) {
        case CleanAction::removed: ++s.removed; break;
        case CleanAction::replaced: ++s.replaced; break;
        case CleanAction::keptLoadBearing: ++s.keptLoadBearing; break;
        case CleanAction::foundNotTargeted: ++s.foundNotTargeted; break;
        }
    }
    return s;
}

nlohmann::json CleanSummary::toJson() const {
    return {{"removed", removed}, {"replaced", replaced}, {"keptLoadBearing", keptLoadBearing},
            {"foundNotTargeted", foundNotTargeted}};
}

CleanSummary CleanSummary::fromJson(const nlohmann::json& object) {
    using namespace JsonRead;
    CleanSummary s;
    s.removed = integer(required(object, "removed"), "removed");
    s.replaced = integer(required(object, "replaced"), "replaced");
    s.keptLoadBearing = integer(required(object, "keptLoadBearing"), "keptLoadBearing");
    s.foundNotTargeted = integer(required(object, "foundNotTargeted"), "foundNotTargeted");
    return s;
}

CleanResult::CleanResult(std::string text_, std::vector<Finding> findings_, CleanSummary summary_, bool didChangeText_)
    : text(std::move(text_)), findings(std::move(findings_)), summary(summary_), didChangeText(didChangeText_) {}

CleanResult CleanResult::fromOriginal(const std::string& original, std::string text, std::vector<Finding> findings) {
    CleanSummary summary = CleanSummary::counting(findings);
    // didChangeText comes from comparing the cleaned text with the original, not from the counts.
    bool changed = differs(text, original);
    return CleanResult(std::move(text), std::move(findings), summary, changed);
}

bool CleanResult::operator==(const CleanResult& other) const {
    // The text is compared canonically, while findings use Finding's own canonical equality.
    return canonicallyEqual(text, other.text) && findings == other.findings && summary == other.summary &&
           didChangeText == other.didChangeText;
}

nlohmann::json CleanResult::toJson() const {
    nlohmann::json list = nlohmann::json::array();
    for (const Finding& f : findings) list.push_back(f.toJson());
    return {{"text", text}, {"findings", list}, {"summary", summary.toJson()}, {"didChangeText", didChangeText}};
}

CleanResult CleanResult::fromJson(const nlohmann::json& object) {
    using namespace JsonRead;
    CleanResult r;
    r.text = string(required(object, "text"), "text");
    const nlohmann::json& list = required(object, "findings");
    if (!list.is_array()) throw DecodingError("findings is not an array");
    for (const nlohmann::json& item : list) r.findings.push_back(Finding::fromJson(item));
    // summary and didChangeText are optional. A missing summary is recounted from the decoded
    // findings, and a missing didChangeText is taken from summary.changed() rather than from
    // comparing any text.
    if (const nlohmann::json* s = member(object, "summary")) r.summary = CleanSummary::fromJson(*s);
    else r.summary = CleanSummary::counting(r.findings);
    if (const nlohmann::json* d = member(object, "didChangeText")) r.didChangeText = boolean(*d, "didChangeText");
    else r.didChangeText = r.summary.changed() > 0;
    return r;
}

}  // namespace Parvelle
