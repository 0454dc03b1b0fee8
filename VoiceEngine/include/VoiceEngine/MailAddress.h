#pragma once
// The single mailbox address (local part "@" domain) named by the value of a
// From header, read with the address syntax of RFC 5322 and RFC 2822
// (obsolete forms included) and validated strictly.

#include <string>
#include <string_view>

namespace VoiceEngine::VoiceMailAddress {

// The one address of the header, or "" when there is none, more than one,
// the parentheses do not balance or the domain is a literal.
std::string parseOne(std::string_view header);

// Internal steps, exposed for tests.
bool balancedParentheses(std::u32string_view text);
std::u32string stripQuotedNames(std::u32string_view text);

}  // namespace VoiceEngine::VoiceMailAddress
