#include "Parvelle/Support/InternedText.h"

#include <mutex>
#include <unordered_set>

namespace Parvelle {

namespace {

struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Node-based: the address of an element never changes once inserted.
struct Pool {
    std::mutex mutex;
    std::unordered_set<std::string, Hash, std::equal_to<>> texts;
};

Pool& pool() {
    static Pool* instance = new Pool;  // never destroyed: findings may outlive static destruction
    return *instance;
}

}  // namespace

const std::string* InternedText::intern(std::string_view text) {
    Pool& p = pool();
    const std::lock_guard<std::mutex> lock(p.mutex);
    if (const auto found = p.texts.find(text); found != p.texts.end()) return &*found;
    return &*p.texts.emplace(text).first;
}

InternedText::InternedText() {
    static const std::string* const empty = intern({});
    m_text = empty;
}

InternedText::InternedText(std::string_view text) : m_text(intern(text)) {}

}  // namespace Parvelle
