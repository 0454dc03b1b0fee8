#pragma once
// The prompt asset (v1.json, built into the library) and the filling of its
// templates: the system prompt around the profile, the user prompt around a
// draft or one block of it, and the model options for a draft's length.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace VoiceEngine {

struct VoicePromptAsset {
    struct Band {
        double low = 0, high = 0;
        bool operator==(const Band&) const = default;
    };
    std::int64_t version = 0;
    std::string source;
    std::string p5SHA256;
    std::string systemTemplate;
    std::string userTemplate;
    // Numeric options: the known keys in their fixed order, then the others by key.
    std::vector<std::pair<std::string, double>> options;
    Band promptLengthBand;
    Band verifyLengthBand;

    // The options as JSON values: integral values below 10^15 as integers.
    nlohmann::json optionsJSON() const;
    bool operator==(const VoicePromptAsset&) const = default;
};

class VoicePromptError : public std::runtime_error {
public:
    enum class Case { assetUnreadable, noProfileToken, unexpandedField };
    static VoicePromptError assetUnreadable(std::string text);
    static VoicePromptError noProfileToken();
    static VoicePromptError unexpandedField();

    Case kind() const { return case_; }
    const std::string& text() const { return text_; }  // assetUnreadable only
    bool operator==(const VoicePromptError& o) const { return case_ == o.case_ && text_ == o.text_; }

private:
    VoicePromptError(Case c, std::string text, const std::string& what);
    Case case_;
    std::string text_;
};

namespace VoicePrompt {

inline constexpr std::string_view profileToken = "{{PROFILE}}";
inline constexpr std::int64_t tokensPerWord = 2;
inline constexpr std::string_view notInBundle = "v1.json is not in the VoiceEngine bundle";
inline constexpr std::string_view unexpectedShape = "v1.json has an unexpected shape";
// "DRAFT", "STRUCTURE", "PROTECTED", "DRAFT_WORDS", "MIN_WORDS", "MAX_WORDS", "FACTS".
const std::vector<std::string>& userFields();

// The built-in asset, decoded once; every call returns the same asset or
// throws the same error.
const VoicePromptAsset& load();
// Reads and decodes a file, uncached. Read errors are std::filesystem errors.
VoicePromptAsset load(const std::filesystem::path& file);
// Bytes to asset; throws assetUnreadable(unexpectedShape).
VoicePromptAsset decode(std::string_view bytes);
// The bytes of the built-in v1.json.
std::string bundledAssetData();

// An absent asset means the built-in one.
std::string systemPrompt(const std::string& profile, const VoicePromptAsset* asset = nullptr);
std::string userPrompt(const std::string& draft, const std::vector<std::string>& protectedNames,
                       const std::vector<std::string>& facts, std::optional<std::int64_t> draftWords,
                       const VoicePromptAsset* asset = nullptr);
// The prompt for one block of a structured draft, given the whole draft's facts and spans.
std::string userPromptForBlock(const std::string& block, const std::vector<std::string>& facts,
                               const std::vector<std::string>& spans, std::optional<std::int64_t> draftWords,
                               const VoicePromptAsset* asset = nullptr);
nlohmann::json options(std::int64_t draftWords, const VoicePromptAsset* asset = nullptr);

struct LengthBand {
    std::int64_t min = 0, max = 0;
    bool operator==(const LengthBand&) const = default;
};
LengthBand lengthBand(std::int64_t draftWords, const VoicePromptAsset* asset = nullptr);

struct UserFieldValues {
    std::int64_t draftWords = 0, minWords = 0, maxWords = 0;
    bool operator==(const UserFieldValues&) const = default;
};
UserFieldValues userFields(const std::string& draft, std::optional<std::int64_t> draftWords,
                           const VoicePromptAsset* asset = nullptr);
// The sentence that pins a structured draft's shape (with a leading line feed); empty otherwise.
std::string structureField(const std::string& draft);
// Lower-case hex SHA-256 of the system prompt made with this profile.
std::string sha256(const std::string& profile, const VoicePromptAsset* asset = nullptr);

}  // namespace VoicePrompt

}  // namespace VoiceEngine
