#pragma once
// HTML5 (WHATWG) character references: decoding of named and numeric references
// the way an HTML parser reads text, and escaping for XML character data.
// Word XML itself is decoded with XML's rules (documents/XmlText.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ParvelleDocuments {

namespace HtmlEntities {
// Reference name (with its ";", or one of the 106 legacy names without) to its text.
const std::unordered_map<std::string, std::string>& named();
// Every character reference decoded; text without "&" comes back unchanged.
std::string unescape(std::string_view text);
// "&", "<" and ">" written as "&amp;", "&lt;" and "&gt;"; quotes stay.
std::string escape(std::string_view text);
}  // namespace HtmlEntities

namespace HtmlEntityTables {
// The numeric references that the WHATWG rules replace (C1 range, NUL and CR).
const std::unordered_map<std::uint32_t, char32_t>& invalidCharrefs();
}  // namespace HtmlEntityTables

}  // namespace ParvelleDocuments
