/*
 * Text helpers for the corpus import: ICU regular-expression matching and replacement over UTF-16
 * copies of UTF-8 text, lower-casing and NFC canonicalisation with ASCII fast paths, a child
 * process whose standard output is streamed to a callback, and whole-file reading and atomic
 * writing. Every matching function turns its text into UTF-16 once and obtains its matcher from
 * detail::unboundedMatcher. countMatches, replaceEach and replaceAll all run through forEachMatch,
 * which reports errors through detail::checkMatching. The byte-level helpers decode UTF-8 code
 * points, hexadecimal digits and quoted-printable escapes, and stripView uses decodeAt to trim
 * both ends without copying.
 */
#include "ImportText.h"
#include "VoiceRegex.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <filesystem>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>

#include "common/Files.h"
#include "common/Py.h"
#include "common/Unicode.h"

// Declared so posix_spawn can hand the child this process's environment as it stands.
extern char** environ;

namespace VoiceEngine::importing {

// Brackets the whitespace body so it can sit as one character class inside larger patterns.
std::string wsClass() { return std::string("[") + kWsBody + "]"; }

// The UTF-8 pattern is converted to UTF-16 for ICU. Compile failure prints the pattern and aborts,
// so a constructed Pattern always holds a compiled pattern and get() dereferences it unchecked.
Pattern::Pattern(const std::string& pattern, bool caseInsensitive) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    const std::u16string units = Common::toUtf16(pattern);
    pattern_.reset(icu::RegexPattern::compile(icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())),
                                              caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0, parseError, status));
    if (U_FAILURE(status) || !pattern_) {
        std::fprintf(stderr, "fatal: pattern does not compile: %s\n", pattern.c_str());
        std::abort();
    }
}

// Uses the same matcher helper as the free functions below, so matching behaves alike whichever
// entry point is used.
std::unique_ptr<icu::RegexMatcher> Pattern::matcher(const icu::UnicodeString& text) const {
    return detail::unboundedMatcher(*pattern_, text);
}

void forEachMatch(const icu::RegexPattern& p, const std::u16string& text, const std::function<void(icu::RegexMatcher&)>& f) {
    // view aliases the caller's buffer without copying, so `text` must stay alive and unchanged
    // while the loop runs.
    const icu::UnicodeString input = view(text);
    auto m = detail::unboundedMatcher(p, input);
    UErrorCode status = U_ZERO_ERROR;
    while (m->find(status) && U_SUCCESS(status)) f(*m);
    detail::checkMatching(status);
}

std::int64_t countMatches(const icu::RegexPattern& p, std::string_view text) {
    std::int64_t n = 0;
    // For pattern "a" and text "a a a", the callback runs three times and n ends at 3.
    forEachMatch(p, Common::toUtf16(text), [&](icu::RegexMatcher&) { ++n; });
    return n;
}

bool findsAny(const icu::RegexPattern& p, std::string_view text) {
    // units is kept in a named local because view aliases its buffer; passing a temporary would
    // leave the matcher reading freed memory.
    const std::u16string units = Common::toUtf16(text);
    const icu::UnicodeString input = view(units);
    auto m = detail::unboundedMatcher(p, input);
    UErrorCode status = U_ZERO_ERROR;
    // Stops at the first match instead of scanning the whole text.
    const bool found = m->find(status);
    detail::checkMatching(status);
    return found;
}

std::u16string group(icu::RegexMatcher& m, int32_t n, bool* matched) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU reports start -1 for a group that took no part, and a failure for a bad group number.
    // Both give an empty string with *matched false, so callers can tell a missing group from an
    // empty one that did match.
    const int32_t start = m.start(n, status);
    if (U_FAILURE(status) || start < 0) {
        if (matched) *matched = false;
        return {};
    }
    const int32_t end = m.end(n, status);
    if (matched) *matched = true;
    const icu::UnicodeString& input = m.input();
    // Offsets are UTF-16 units into the matcher's own input, so the group is copied straight from
    // that buffer.
    return std::u16string(reinterpret_cast<const char16_t*>(input.getBuffer()) + start,
                          static_cast<std::size_t>(end - start));
}

std::string replaceEach(const icu::RegexPattern& p, std::string_view text,
                        const std::function<std::u16string(icu::RegexMatcher&)>& render, std::int64_t* count) {
    // ICU positions are UTF-16 offsets, so the output is built in UTF-16 and converted back to
    // UTF-8 once at the end.
    const std::u16string units = Common::toUtf16(text);
    std::u16string out;
    out.reserve(units.size());
    int32_t pos = 0;
    std::int64_t n = 0;
    forEachMatch(p, units, [&](icu::RegexMatcher& m) {
        UErrorCode status = U_ZERO_ERROR;
        const int32_t start = m.start(status), end = m.end(status);
        // Copies the gap since the previous match. For pattern "[ab]", text "xaybz" and render
        // "-", the gaps "x" and "y" come first and the tail "z" is added after the loop, giving
        // "x-y-z".
        out.append(units, static_cast<std::size_t>(pos), static_cast<std::size_t>(start - pos));
        out += render(m);
        pos = end;
        ++n;
    });
    // The count is written even when it is zero.
    if (count) *count = n;
    // With no match, the input bytes come back untouched and the UTF-16 round trip is skipped.
    if (n == 0) return std::string(text);
    out.append(units, static_cast<std::size_t>(pos));
    return Common::fromUtf16(out);
}

std::string replaceAll(const icu::RegexPattern& p, std::string_view text, std::string_view with, std::int64_t* count) {
    const std::u16string replacement = Common::toUtf16(with);
    // The replacement is converted once and returned as-is for each match, so "$1" in `with` stays
    // literal text.
    return replaceEach(p, text, [&](icu::RegexMatcher&) { return replacement; }, count);
}

std::string lower(std::string_view s) {
    // Any byte of 0x80 or above sends the whole string through ICU. Otherwise only A–Z are
    // shifted, so "ABc" gives "abc".
    bool ascii = true;
    for (unsigned char c : s)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        std::string out(s);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    const std::u16string units = Common::toUtf16(s);
    icu::UnicodeString u(units.data(), static_cast<int32_t>(units.size()));
    // The root locale keeps the result independent of the process's locale.
    u.toLower(icu::Locale::getRoot());
    return Common::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(u.getBuffer()),
                                                 static_cast<std::size_t>(u.length())));
}

std::string canonical(std::string_view s) {
    bool ascii = true;
    for (unsigned char c : s)
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    // Pure ASCII is already in NFC and is returned as-is.
    if (ascii) return std::string(s);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // If ICU cannot supply the NFC normaliser, the input comes back unchanged instead of raising
    // an error.
    if (U_FAILURE(status)) return std::string(s);
    const std::u16string units = Common::toUtf16(s);
    // A read-only alias of units, which lives until the function returns.
    const icu::UnicodeString u(false, units.data(), static_cast<int32_t>(units.size()));
    const icu::UnicodeString n = nfc->normalize(u, status);
    // A normalisation failure also yields the input unchanged.
    if (U_FAILURE(status)) return std::string(s);
    return Common::fromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(n.getBuffer()),
                                                 static_cast<std::size_t>(n.length())));
}

bool runStreaming(const std::string& executable, const std::vector<std::string>& arguments,
                  const VoiceImportError& failure, const std::function<bool(std::string_view)>& onOutput) {
    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The dup2 onto standard output yields a
    // descriptor without the flag, so only that copy survives in the child.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw failure;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(executable.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn, not posix_spawnp: the executable is taken as a path, with no PATH search.
    const int rc = ::posix_spawn(&pid, executable.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        throw failure;
    }
    bool wanted = true;
    char buf[1 << 16];
    // Reads in 64 KiB chunks, handing each one over as it arrives. EINTR retries the read; an
    // error or end of file stops reading.
    while (wanted) {
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        wanted = onOutput(std::string_view(buf, static_cast<std::size_t>(n)));
    }
    // When the consumer declines more output, the child is killed so the waitpid below does not
    // wait for it to finish on its own.
    if (!wanted) ::kill(pid, SIGKILL);
    ::close(pipeFds[0]);
    int status = 0;
    // The child is always reaped, retrying on EINTR. Any other waitpid error throws `failure`.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) throw failure;
    // A stopped run answers false without looking at the exit status, which the SIGKILL has made
    // abnormal.
    if (!wanted) return false;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw failure;
    return true;
}

// out is cleared only after the open succeeds, so a missing file leaves it untouched. A read error
// after some chunks returns false with out holding the bytes read so far.
bool readFile(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buf[1 << 16];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

void writeFileAtomically(const std::string& path, std::string_view bytes) {
    // The single-buffer form delegates with a producer that writes its bytes once.
    writeFileAtomically(path, [&](const std::function<void(std::string_view)>& write) { write(bytes); });
}

void writeFileAtomically(const std::string& path,
                         const std::function<void(const std::function<void(std::string_view)>&)>& produce) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::string name = target.filename().string();
    name.insert(name.begin(), '.');
    name += ".XXXXXX";
    // For "/d/corpus.txt" the template is "/d/.corpus.txt.XXXXXX". Keeping it in the same folder
    // keeps the later rename on one filesystem.
    std::string tmpl = (target.parent_path() / name).string();
    // mkstemp creates the file exclusively and fills the X's in tmpl in place. tmpl then names the
    // real temporary file used by unlink and rename.
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) throw fs::filesystem_error("cannot create temporary file", target, std::error_code(errno, std::generic_category()));
    bool failed = false;  // the temporary file is closed and gone
    // errno is saved first because close and unlink may overwrite it. failed is set so the catch
    // block below, which also sees this throw when it comes from inside produce, does not close or
    // unlink a second time.
    auto fail = [&](const char* what) {
        const int err = errno;
        failed = true;
        ::close(fd);
        ::unlink(tmpl.c_str());
        throw fs::filesystem_error(what, target, std::error_code(err, std::generic_category()));
    };
    try {
        produce([&](std::string_view bytes) {
            std::size_t done = 0;
            // Loops until every byte is written, because write may take only part of the buffer.
            while (done < bytes.size()) {
                const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    fail("cannot write file");
                }
                done += static_cast<std::size_t>(n);
            }
        });
    } catch (...) {
        // A piece could not be made or written: no file is left behind.
        if (!failed) {
            ::close(fd);
            ::unlink(tmpl.c_str());
        }
        // The original exception propagates after cleanup.
        throw;
    }
    // The corpus is the user's own writing: the user's alone, whatever the mask.
    if (::fchmod(fd, Common::privateFileMode) != 0) fail("cannot set the file's mode");
    // fsync runs before the rename so the data is on disk before the target name points to it.
    if (::fsync(fd) != 0) fail("cannot flush file");
    // A close failure is handled here instead of by fail, because the descriptor is already
    // released.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        throw fs::filesystem_error("cannot close file", target, std::error_code(err, std::generic_category()));
    }
    // The rename replaces the target in one step. If it fails, the temporary file is removed and
    // the target keeps its old contents.
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        throw fs::filesystem_error("cannot replace file", target, std::error_code(err, std::generic_category()));
    }
}

}  // namespace VoiceEngine::importing

namespace VoiceEngine::importing {

// Example: bytes C3 A9 give ((0xC3 & 0x1F) << 6) | (0xA9 & 0x3F) = 0xC0 | 0x29 = U+00E9 with len
// 2. A multi-byte lead without enough following bytes comes back as its own byte value with len 1.
char32_t decodeAt(std::string_view s, std::size_t i, std::size_t& len) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k]) & 0x3F); };
    if (c < 0x80 || i + 1 >= s.size()) {
        len = 1;
        return c;
    }
    if (c < 0xE0) {
        len = 2;
        return (static_cast<char32_t>(c & 0x1F) << 6) | cont(1);
    }
    if (c < 0xF0 && i + 2 < s.size()) {
        len = 3;
        return (static_cast<char32_t>(c & 0x0F) << 12) | (cont(1) << 6) | cont(2);
    }
    if (i + 3 < s.size()) {
        len = 4;
        return (static_cast<char32_t>(c & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
    }
    len = 1;
    return c;
}

// Accepts both cases, so 'b' and 'B' both give 11.
int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Examples: "=3D" appends byte 0x3D and returns i+3. "=\n" and "=\r\n" append nothing and skip the
// soft line break.
std::size_t quotedPrintableEscape(std::string_view b, std::size_t i, std::string& out) {
    const std::size_t n = b.size();
    if (i + 1 < n && b[i + 1] == '\n') return i + 2;
    if (i + 2 < n && b[i + 1] == '\r' && b[i + 2] == '\n') return i + 3;
    // Both hex digits must be present. "=4" at the end of the text gives a literal '=', and
    // scanning resumes at the '4'.
    if (i + 2 < n) {
        const int high = hexValue(static_cast<unsigned char>(b[i + 1]));
        const int low = hexValue(static_cast<unsigned char>(b[i + 2]));
        if (high >= 0 && low >= 0) {
            out.push_back(static_cast<char>(high * 16 + low));
            return i + 3;
        }
    }
    out.push_back('=');
    return i + 1;
}

// The leading scan decodes forward. The trailing scan steps back over continuation bytes
// (10xxxxxx) to find each code point's lead byte; for example, " ab\t" gives "ab".
std::string_view stripView(std::string_view s) {
    std::size_t first = 0;
    while (first < s.size()) {
        std::size_t len = 1;
        if (!Common::Py::isSpace(decodeAt(s, first, len))) break;
        first += len;
    }
    std::size_t last = s.size();
    while (last > first) {
        std::size_t start = last - 1;
        while (start > first && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        std::size_t len = 1;
        // Trimming from the end also stops when the decoded code point does not end exactly at
        // `last`, so a stray continuation byte is never removed.
        if (!Common::Py::isSpace(decodeAt(s, start, len)) || start + len != last) break;
        last = start;
    }
    return s.substr(first, last - first);
}

}  // namespace VoiceEngine::importing
