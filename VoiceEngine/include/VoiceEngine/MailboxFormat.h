#pragma once
// The mbox format and MIME decoding of the voice import: locating a mailbox,
// splitting it into messages, parsing headers and multipart bodies, undoing
// transfer encodings, decoding charsets (a part that does not decode is left
// out, never read as replacement characters), finding a message's text,
// decoding encoded words and reading Date headers. Malformed input degrades,
// never fails.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VoiceEngine::VoiceMbox {

inline constexpr std::string_view separator = "From ";
inline constexpr std::string_view quotedSeparator = ">From ";
inline constexpr char32_t replacementCharacter = 0xFFFD;

// One MIME entity: a message or a part of a multipart body.
struct Entity {
    std::vector<std::pair<std::string, std::string>> headers;  // names as written, values stripped
    std::string body;                                          // raw bytes after the blank line
    std::vector<Entity> parts;                                 // sub-entities of a multipart entity

    // First header whose name equals `name` ignoring case.
    std::optional<std::string> header(std::string_view name) const;
    // Lower-cased media type without parameters; "text/plain" by default.
    std::string contentType() const;
    std::optional<std::string> parameter(std::string_view name, std::string_view ofHeader) const;
    // The entity and then its parts' walks, pre-order.
    std::vector<const Entity*> walk() const;

    bool operator==(const Entity&) const = default;
};

// Nesting of multipart entities deeper than this is not split into parts;
// nor, in parse(), is a part once the parts of a message have copied eight
// times its size (a message read as its bytes arrive copies none).
inline constexpr int maxPartDepth = 64;

// The mailbox file at url: a file, or the "mbox" file inside a ".mbox" folder.
// Throws VoiceImportError::notAMailbox.
std::filesystem::path file(const std::filesystem::path& url);

// The byte lines of data: split at LF (kept out), a final non-empty remainder included.
std::vector<std::string_view> lines(std::string_view data);

// The messages of a mailbox, in order.
std::vector<std::string> split(std::string_view mailbox);

Entity parse(std::string_view bytes);
// Only the header section (no body, no parts): what the sender list needs.
Entity parseHeaders(std::string_view bytes);
// The same, keeping only the headers that header() finds by one of `names`
// (ASCII names).
Entity parseHeaders(std::string_view bytes, std::span<const std::string_view> names);
std::vector<std::string> splitParts(std::string_view body, std::string_view boundary);
std::string decoded(const Entity& entity);
std::string quotedPrintable(std::string_view bytes);
// Base64 ignoring characters outside the alphabet; nothing when not valid padded base64.
std::optional<std::string> base64(std::string_view text);
// The bytes decoded in the named charset (absent, blank or a label no
// converter knows: UTF-8); nothing when the bytes do not decode in it.
std::optional<std::string> text(std::string_view bytes, const std::optional<std::string>& charset);
// The text of the first plain-text leaf that decodes, else of the first HTML
// leaf that decodes, turned into text; nothing without either.
std::optional<std::string> body(const Entity& entity);
std::string unescapeEntities(std::string_view text);
// The text of one whole character reference as unescapeEntities reads it
// ("&amp;", "&#233;", "&#x1F600;"): its character, or the reference as
// written when it names none.
std::string referenceText(std::string_view reference);
// An HTML part's text before its character references are read: every <br> and
// closing block tag (</p>, </div>, </li> ...) a line feed, every other tag removed.
std::string htmlText(std::string_view html);
std::string decodedHeader(const std::optional<std::string>& value);
// A Date header as yyyy-MM-dd'T'HH:mm:ss'Z' in UTC, or "".
std::string timestamp(const std::optional<std::string>& value);
// The same by its patterns alone (comments, obsolete years, then the date
// formats), which timestamp() follows; and the common form read by hand, which
// answers only where the patterns give that same answer.
std::string timestampByPatterns(const std::optional<std::string>& value);
std::optional<std::string> commonDate(std::string_view value);
// Milliseconds since 1970 as yyyy-MM-dd'T'HH:mm:ss'Z' in UTC.
std::string utc(double millisecondsSince1970);

std::string replacementUTF8(std::string_view bytes);
std::string trimLastNewline(std::string part);

}  // namespace VoiceEngine::VoiceMbox
