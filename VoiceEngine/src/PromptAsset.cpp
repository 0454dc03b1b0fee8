/*
 * Decodes a JSON prompt asset, either the bytes built into the program or a file, into a
 * VoicePromptAsset, and fills its system and user templates from a profile and a draft. The
 * built-in asset is decoded once on first use. The asset, or the error decoding raised, is kept,
 * and every later load() returns the asset or rethrows that error. Each prompt function takes an
 * optional asset pointer and falls back to the built-in asset when it is null. User prompts,
 * length bands and generation options share one rule: the draft's word count times the prompt
 * band's low and high ends, passed through pyWhole, gives the minimum and maximum word counts.
 */
#include "VoiceEngine/PromptAsset.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>
#include <variant>

#include "StatsText.h"
#include "VoiceEngine/DraftFacts.h"
#include "VoiceEngine/DraftStructure.h"
#include "VoiceEngine/Py.h"
#include "VoiceEngine/RewriteChecks.h"
#include "VoiceEngine/SHA256.h"

namespace VoiceEngine {

namespace detail {
// The bytes of resources/v1.json, generated into the build.
extern const unsigned char kPromptAssetV1[];
extern const std::size_t kPromptAssetV1Size;
}  // namespace detail

using namespace detail;

// The case and the text are stored apart from the what() message, so callers can branch on the
// case and still read the bare text.
VoicePromptError::VoicePromptError(Case c, std::string text, const std::string& what)
    : std::runtime_error(what), case_(c), text_(std::move(text)) {}

VoicePromptError VoicePromptError::assetUnreadable(std::string text) {
    const std::string what = "prompt asset unreadable: " + text;
    return VoicePromptError(Case::assetUnreadable, std::move(text), what);
}
VoicePromptError VoicePromptError::noProfileToken() {
    return VoicePromptError(Case::noProfileToken, {}, "the system template has no {{PROFILE}} token");
}
VoicePromptError VoicePromptError::unexpandedField() {
    return VoicePromptError(Case::unexpandedField, {}, "the user template holds an unknown {{ field");
}

// Options are returned as a JSON object whose values are integers where that is exact and doubles
// otherwise.
nlohmann::json VoicePromptAsset::optionsJSON() const {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : options) {
        // A whole value below 1e15 in magnitude becomes an integer, so 40.0 is written as 40. A
        // value such as 0.9, NaN or infinity stays a double. The bound keeps the cast inside the
        // int64 range.
        if (std::isfinite(value) && value == std::round(value) && std::fabs(value) < 1e15)
            out[key] = static_cast<std::int64_t>(value);
        else
            out[key] = value;
    }
    return out;
}

namespace VoicePrompt {

namespace {

// Replaces every non-overlapping occurrence from left to right, resuming after each hit so
// inserted text is never searched again. For example, replacing "aa" in "aaa" with "b" gives "ba".
std::string replaceAllLiteral(std::string text, std::string_view from, std::string_view to) {
    // With an empty pattern, find would hit at the same position forever, so the text is returned
    // unchanged.
    if (from.empty()) return text;
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out.append(to);
    }
    out.append(text, pos);
    return out;
}

// Accepts only an array of exactly two numbers, read as [low, high]. Any other shape gives
// nullopt, and decode rejects the asset.
std::optional<VoicePromptAsset::Band> band(const nlohmann::json& v) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
    return VoicePromptAsset::Band{v[0].get<double>(), v[1].get<double>()};
}

// A boolean becomes 1.0 or 0.0 and a number becomes a double. Strings, null, arrays and objects
// give nullopt, and decode then drops that option silently.
std::optional<double> optionValue(const nlohmann::json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) return v.get<double>();
    return std::nullopt;
}

// The outcome of decoding the built-in asset, computed once.
const std::variant<VoicePromptAsset, VoicePromptError>& cached() {
    // The function-local static is initialized once, and that is thread-safe. If initialization
    // throws something other than VoicePromptError, the language retries it on the next call,
    // because only the caught error is stored.
    static const std::variant<VoicePromptAsset, VoicePromptError> outcome =
        []() -> std::variant<VoicePromptAsset, VoicePromptError> {
        try {
            return decode(bundledAssetData());
        } catch (const VoicePromptError& e) {
            return e;
        }
    }();
    return outcome;
}

// A null pointer selects the built-in asset, so every caller that passes null can get the cached
// decode error thrown.
const VoicePromptAsset& resolve(const VoicePromptAsset* asset) { return asset ? *asset : load(); }

std::int64_t wordCount(const std::string& text) { return static_cast<std::int64_t>(wordSpans(u16(text)).size()); }

// Joins items as "- " bullet lines with no trailing newline. For example, {"a", "b"} gives "- a\n-
// b", and an empty list gives an empty string.
std::string lines(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& item : items) out += (out.empty() ? "- " : "\n- ") + item;
    return out;
}

std::string render(const std::string& draft, const std::vector<std::string>& protectedNames,
                   const std::vector<std::string>& facts, const std::string& structure,
                   std::optional<std::int64_t> draftWords, const VoicePromptAsset& asset) {
    // A caller-supplied count wins over counting the text, so a block can be rendered against the
    // whole draft's length.
    const std::int64_t n = draftWords ? *draftWords : wordCount(draft);
    // Worked example: with a band of {0.8, 1.2} and n = 100, MIN_WORDS is pyWhole(80.0) and
    // MAX_WORDS is pyWhole(120.0).
    const std::int64_t minWords = pyWhole(asset.promptLengthBand.low * static_cast<double>(n));
    const std::int64_t maxWords = pyWhole(asset.promptLengthBand.high * static_cast<double>(n));
    // An empty protected list still renders a visible "- (none)" line. Empty facts, by contrast,
    // render as nothing.
    const std::string protectedText = protectedNames.empty() ? "- (none)" : lines(protectedNames);
    // The facts list is built only when the template has a {{FACTS}} slot.
    const bool wantsFacts = asset.userTemplate.find("{{FACTS}}") != std::string::npos;
    const std::string factsText = wantsFacts ? lines(facts) : std::string();

    // The check runs on a copy of the template, not on the filled text, so braces inside the draft
    // never trigger the error.
    std::string check = asset.userTemplate;
    // Each known field is removed from the copy. Any "{{" still left marks an unknown or malformed
    // field, and that throws before any substitution is done.
    for (const auto& field : userFields()) check = replaceAllLiteral(check, "{{" + field + "}}", "");
    if (check.find("{{") != std::string::npos) throw VoicePromptError::unexpandedField();

    std::string text = asset.userTemplate;
    text = replaceAllLiteral(text, "{{DRAFT}}", draft);
    text = replaceAllLiteral(text, "{{STRUCTURE}}", structure);
    text = replaceAllLiteral(text, "{{PROTECTED}}", protectedText);
    text = replaceAllLiteral(text, "{{DRAFT_WORDS}}", std::to_string(n));
    text = replaceAllLiteral(text, "{{MIN_WORDS}}", std::to_string(minWords));
    text = replaceAllLiteral(text, "{{MAX_WORDS}}", std::to_string(maxWords));
    text = replaceAllLiteral(text, "{{FACTS}}", factsText);
    return text;
}

}  // namespace

// Every token render fills must be listed here, or templates that use it fail the unexpandedField
// check.
const std::vector<std::string>& userFields() {
    static const std::vector<std::string> f = {"DRAFT", "STRUCTURE", "PROTECTED", "DRAFT_WORDS",
                                               "MIN_WORDS", "MAX_WORDS", "FACTS"};
    return f;
}

std::string bundledAssetData() {
    // An empty generated array means no asset was built in. The resulting error is what cached()
    // stores.
    if (kPromptAssetV1Size == 0) throw VoicePromptError::assetUnreadable(std::string(notInBundle));
    return std::string(reinterpret_cast<const char*>(kPromptAssetV1), kPromptAssetV1Size);
}

const VoicePromptAsset& load() {
    const auto& outcome = cached();
    // The stored error is rethrown as a copy on every call. The returned reference stays valid for
    // the life of the program.
    if (const auto* error = std::get_if<VoicePromptError>(&outcome)) throw *error;
    return std::get<VoicePromptAsset>(outcome);
}

// Reads the whole file as raw bytes and decodes it on every call, without caching.
VoicePromptAsset load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Any failure to open is reported as no_such_file_or_directory, whatever the underlying cause
    // was.
    if (!in) throw std::filesystem::filesystem_error("cannot read the prompt asset", file,
                                                     std::make_error_code(std::errc::no_such_file_or_directory));
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() marks a failed read, as opposed to simply reaching the end of the file.
    if (in.bad()) throw std::filesystem::filesystem_error("cannot read the prompt asset", file,
                                                          std::make_error_code(std::errc::io_error));
    return decode(bytes);
}

// Every shape problem, from malformed JSON to a missing key or a wrong type, throws the same
// assetUnreadable error.
VoicePromptAsset decode(std::string_view bytes) {
    const auto fail = [] { return VoicePromptError::assetUnreadable(std::string(unexpectedShape)); };
    // Parsing with exceptions disabled turns syntax errors into a discarded value rather than a
    // parse exception.
    const nlohmann::json j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) throw fail();
    auto field = [&](const char* key) -> const nlohmann::json& {
        auto it = j.find(key);
        if (it == j.end()) throw fail();
        return *it;
    };
    VoicePromptAsset a;
    // The version must be an integer that fits int64. nlohmann::json stores parsed non-negative
    // integers as unsigned, which is why there are two branches. Floats, strings and values above
    // INT64_MAX are rejected.
    const auto& version = field("version");
    if (version.is_number_integer() && !version.is_number_unsigned())
        a.version = version.get<std::int64_t>();
    else if (version.is_number_unsigned() && version.get<std::uint64_t>() <= INT64_MAX)
        a.version = static_cast<std::int64_t>(version.get<std::uint64_t>());
    else
        throw fail();
    auto text = [&](const char* key) {
        const auto& v = field(key);
        if (!v.is_string()) throw fail();
        return v.get<std::string>();
    };
    // All four strings are required, and an empty string is accepted.
    a.source = text("source");
    a.p5SHA256 = text("p5_sha256");
    a.systemTemplate = text("system_template");
    a.userTemplate = text("user_template");
    // Options must be an object, but it may be empty.
    const auto& options = field("options");
    if (!options.is_object()) throw fail();
    const auto promptBand = band(field("prompt_length_band"));
    const auto verifyBand = band(field("verify_length_band"));
    if (!promptBand || !verifyBand) throw fail();
    a.promptLengthBand = *promptBand;
    a.verifyLengthBand = *verifyBand;

    // The known keys come first in this fixed order, and any other keys follow in the JSON
    // object's own order.
    static const std::vector<std::string> known = {"temperature", "top_p", "top_k", "repeat_penalty", "num_ctx",
                                                   "num_predict"};
    for (const auto& key : known)
        if (auto it = options.find(key); it != options.end())
            if (auto v = optionValue(*it)) a.options.emplace_back(key, *v);
    // The object's own order is by key (byte order, which is code-point order).
    for (auto it = options.begin(); it != options.end(); ++it) {
        // Skipping the known keys keeps any option from appearing twice.
        if (std::find(known.begin(), known.end(), it.key()) != known.end()) continue;
        if (auto v = optionValue(it.value())) a.options.emplace_back(it.key(), *v);
    }
    return a;
}

// Throws when the template lacks the profile token. Otherwise every occurrence is replaced by the
// profile with newlines trimmed from both ends.
std::string systemPrompt(const std::string& profile, const VoicePromptAsset* asset) {
    const auto& a = resolve(asset);
    if (a.systemTemplate.find(profileToken) == std::string::npos) throw VoicePromptError::noProfileToken();
    return replaceAllLiteral(a.systemTemplate, profileToken, Py::strip(profile, "\n"));
}

// The digest covers the whole filled system prompt, so a change to either the template or the
// profile changes it.
std::string sha256(const std::string& profile, const VoicePromptAsset* asset) {
    return SHA256::hexDigest(systemPrompt(profile, asset));
}

// Unstructured drafts give an empty string, so {{STRUCTURE}} simply disappears. Otherwise the text
// starts with a newline and states the draft's block counts.
std::string structureField(const std::string& draft) {
    if (!VoiceStructure::isStructured(draft)) return {};
    return "\nSTRUCTURE, keep it exactly: the draft has " +
           VoiceStructure::countPhrase(VoiceStructure::counts(VoiceStructure::blocks(draft))) +
           ". Keep every blank line, list marker, number and heading where it is and rewrite only the words inside each "
           "one. Do not merge blocks, split blocks, add blocks or drop blocks.";
}

std::string userPrompt(const std::string& draft, const std::vector<std::string>& protectedNames,
                       const std::vector<std::string>& facts, std::optional<std::int64_t> draftWords,
                       const VoicePromptAsset* asset) {
    const auto& a = resolve(asset);
    return render(draft, protectedNames, facts, structureField(draft), draftWords, a);
}

// Builds a prompt for a single block, passing along only the facts and protected spans that appear
// in that block.
std::string userPromptForBlock(const std::string& block, const std::vector<std::string>& facts,
                               const std::vector<std::string>& spans, std::optional<std::int64_t> draftWords,
                               const VoicePromptAsset* asset) {
    const auto& a = resolve(asset);
    const std::string normBlock = VoiceFacts::norm(block);
    std::vector<std::string> blockFacts;
    for (const auto& fact : facts) {
        for (const auto& alt : VoiceFacts::alternatives(fact)) {
            const std::string form = VoiceFacts::norm(alt);
            // A fact is included when any normalized alternative occurs in the normalized block.
            // An alternative that normalizes to empty also counts as a hit.
            if (form.empty() || Py::count(normBlock, form) >= 1) {
                blockFacts.push_back(fact);
                break;
            }
        }
    }
    const auto blockWords = VoiceVerify::bodyWords(block);
    std::vector<std::string> blockNames;
    // A span is kept when its words appear as a contiguous run in the block's body words.
    for (const auto& span : spans)
        if (VoiceVerify::contains(blockWords, VoiceVerify::words(span))) blockNames.push_back(span);
    // Blocks get no structure text, because the structure rule applies to the whole draft.
    return render(block, blockNames, blockFacts, "", draftWords, a);
}

// draftWords is required here; nothing is counted from a text.
nlohmann::json options(std::int64_t draftWords, const VoicePromptAsset* asset) {
    const auto& a = resolve(asset);
    nlohmann::json out = a.optionsJSON();
    const std::int64_t maxWords = pyWhole(a.promptLengthBand.high * static_cast<double>(draftWords));
    std::int64_t current = 0;
    // An existing num_predict is honoured only if it is an integer; any other value is
    // overwritten.
    if (auto it = out.find("num_predict"); it != out.end() && it->is_number_integer()) current = it->get<std::int64_t>();
    // Worked example: if tokensPerWord were 2 and maxWords 120, num_predict would be at least 240,
    // or more if the asset sets a larger value.
    out["num_predict"] = std::max(current, tokensPerWord * maxWords);
    return out;
}

// Uses the same formula as render, so checks and prompts agree on the bounds.
LengthBand lengthBand(std::int64_t draftWords, const VoicePromptAsset* asset) {
    const auto& a = resolve(asset);
    return {pyWhole(a.promptLengthBand.low * static_cast<double>(draftWords)),
            pyWhole(a.promptLengthBand.high * static_cast<double>(draftWords))};
}

// Returns the same three numbers render substitutes for DRAFT_WORDS, MIN_WORDS and MAX_WORDS.
UserFieldValues userFields(const std::string& draft, std::optional<std::int64_t> draftWords,
                           const VoicePromptAsset* asset) {
    const auto& a = resolve(asset);
    const std::int64_t n = draftWords ? *draftWords : wordCount(draft);
    return {n, pyWhole(a.promptLengthBand.low * static_cast<double>(n)),
            pyWhole(a.promptLengthBand.high * static_cast<double>(n))};
}

}  // namespace VoicePrompt

}  // namespace VoiceEngine
