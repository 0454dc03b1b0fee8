#pragma once
// Support: small helpers shared by the app's subsystems.
//
// Text held once for the whole process. A clean of a large text yields
// hundreds of thousands of findings that repeat a few names ("ZERO WIDTH
// SPACE") and replacements (" "): each finding holds a pointer to one shared
// copy instead of a string of its own, so a finding is small, is copied
// without allocating, and its name compares by pointer.
//
// Interning is thread-safe (document cleans map their findings on worker
// threads). Interned text lives until the process ends; what is interned are
// the names and replacements a cleaner gives, a bounded set.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace Parvelle {

class InternedText {
public:
    InternedText();  // the empty text
    InternedText(std::string_view text);
    InternedText(const std::string& text) : InternedText(std::string_view(text)) {}
    InternedText(const char* text) : InternedText(std::string_view(text)) {}

    const std::string& str() const { return *m_text; }
    operator const std::string&() const { return *m_text; }
    bool empty() const { return m_text->empty(); }
    std::size_t size() const { return m_text->size(); }

    // Equal texts are interned once, so equal texts have the same address.
    friend bool operator==(const InternedText& a, const InternedText& b) { return a.m_text == b.m_text; }
    friend bool operator==(const InternedText& a, std::string_view b) { return *a.m_text == b; }
    friend bool operator==(const InternedText& a, const std::string& b) { return *a.m_text == b; }
    friend bool operator==(const InternedText& a, const char* b) { return *a.m_text == b; }
    friend std::ostream& operator<<(std::ostream& out, const InternedText& text) { return out << *text.m_text; }

private:
    friend class OptionalInternedText;
    static const std::string* intern(std::string_view text);
    const std::string* m_text;
};

// An interned text or none, the size of one pointer (a finding's replacement).
class OptionalInternedText {
public:
    OptionalInternedText() = default;
    OptionalInternedText(std::nullopt_t) {}
    OptionalInternedText(std::string_view text) : m_text(InternedText::intern(text)) {}
    OptionalInternedText(const std::string& text) : OptionalInternedText(std::string_view(text)) {}
    OptionalInternedText(const char* text) : OptionalInternedText(std::string_view(text)) {}
    OptionalInternedText(const std::optional<std::string>& text)
        : m_text(text ? InternedText::intern(*text) : nullptr) {}

    bool has_value() const { return m_text != nullptr; }
    explicit operator bool() const { return m_text != nullptr; }
    const std::string& operator*() const { return *m_text; }
    const std::string* operator->() const { return m_text; }
    std::optional<std::string> toOptional() const {
        return m_text ? std::optional<std::string>(*m_text) : std::nullopt;
    }

    friend bool operator==(const OptionalInternedText& a, const OptionalInternedText& b) { return a.m_text == b.m_text; }
    friend bool operator==(const OptionalInternedText& a, const std::optional<std::string>& b) {
        return a.has_value() == b.has_value() && (!b || *a.m_text == *b);
    }
    friend bool operator==(const OptionalInternedText& a, std::string_view b) { return a.m_text && *a.m_text == b; }
    friend bool operator==(const OptionalInternedText& a, const char* b) { return a.m_text && *a.m_text == b; }
    friend bool operator==(const OptionalInternedText& a, std::nullopt_t) { return !a.m_text; }
    friend std::ostream& operator<<(std::ostream& out, const OptionalInternedText& text) {
        return text ? out << '"' << *text << '"' : out << "(none)";
    }

private:
    const std::string* m_text = nullptr;
};

}  // namespace Parvelle
