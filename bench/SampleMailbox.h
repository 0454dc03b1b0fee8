/*
 * Generates a deterministic mailbox in mbox form for the import benchmarks, with every byte drawn
 * from one seeded random engine. `write` makes a private instance and asks `message` for each
 * message in turn, handing it a byte budget that is corrected as output accumulates so the total
 * lands near the target. Each message picks a correspondent from a generated list of people, then
 * a language and a charset with a transfer encoding from that language's table. It fills a
 * `Content` (greeting, paragraphs, signature, quoted thread) and renders it as plain text, HTML or
 * multipart with attachments. Headers and the mbox separator line come last. ICU converters are
 * opened on first use, cached per charset name, and closed by the destructor.
 */
#pragma once
// A mailbox for the import benchmarks, shaped like real mail: thousands of
// correspondents; messages in English, French, German, Russian, Japanese and
// Chinese, in UTF-8, US-ASCII, ISO 8859-1 and -15, Windows-1252 and -1251,
// KOI8-R, ISO-2022-JP, Shift_JIS and GB2312, sent as 7bit, 8bit,
// quoted-printable or base64; HTML alternatives and HTML-only messages;
// attachments; replies quoting long threads (mail-client and Outlook styles);
// signatures; folded and encoded headers; the odd body line starting "From "
// and the odd message with CR LF line ends. Every fifth message is the user's
// own. Generated from a fixed seed: every run writes the same bytes.

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace BenchSamples {

// The constructor is private, so instances exist only inside `write`. The ICU converters an
// instance opens stay open until its destructor runs.
class SampleMailbox {
public:
    // The user's own messages come from this address.
    static constexpr std::string_view kUser = "me@example.com";

    // Writes about `targetBytes` in `messages` messages.
    static void write(std::ostream& out, std::uintmax_t targetBytes, int messages) {
        // Construction draws the people list from the seeded engine, so each run builds the same
        // people before any message is written.
        SampleMailbox box;
        // Average bytes per message. For example, a target of 10,000,000 bytes over 1,000 messages
        // gives 10,000 bytes each.
        const double share = static_cast<double>(targetBytes) / messages;
        // `threads` multiplies `share` to give each message's budget. It starts at 1 and drifts
        // with the output.
        double written = 0, threads = 1;
        for (int i = 0; i < messages; ++i) {
            const std::string message = box.message(i, static_cast<std::uintmax_t>(share * threads));
            out << message;
            // The threads' length follows the size written so far, so that the whole comes near its target.
            written += static_cast<double>(message.size());
            // `share * (i + 1)` is what should have been written by now; its ratio to `written`
            // rescales the multiplier. The clamp limits each change to 2%. Example: share 10,000,
            // ten messages written totalling 80,000 bytes gives a ratio of 1.25, which is held to
            // 1.02.
            threads = std::clamp(threads * share * (i + 1) / written, threads * 0.98, threads * 1.02);
        }
    }

    // `converters_` owns every converter opened by `converter()`, and each one is closed here.
    ~SampleMailbox() {
        for (auto& [name, converter] : converters_) ucnv_close(converter);
    }

private:
    // `joiner` goes between words and is empty for scripts written without spaces. Greetings hold
    // a "{}" that `message` replaces with a name.
    struct Language {
        std::vector<std::string_view> words;
        std::string_view joiner, stop;
        std::vector<std::string_view> greetings, signoffs, topics;
        // Charsets the language is sent in, each with the transfer encodings it travels in.
        std::vector<std::pair<std::string_view, std::vector<std::string_view>>> charsets;
    };
    // `language` indexes `languages_`.
    struct Person {
        std::string name, address;
        int language;
    };
    // One earlier message quoted in a reply: its attribution line and its paragraphs.
    struct Level {
        std::string attribution;
        std::vector<std::string> paragraphs;
    };
    // The parts of a body before rendering. `plainText` and `html` both render the same `Content`.
    // `outlook` picks which of the two quoting styles they use.
    struct Content {
        std::string greeting, signoff;
        std::vector<std::string> paragraphs, signature;
        std::vector<Level> thread;
        bool outlook = false;
    };

    // Output depends on the exact order of draws from this engine, so adding, removing or
    // reordering any `pick`, `chance` or `rng_()` call changes every byte that follows.
    std::mt19937_64 rng_{0x6d61696cULL};
    std::vector<Language> languages_ = makeLanguages();
    std::vector<Person> people_;
    // `std::less<>` lets `find` take a `string_view` without building a string.
    std::map<std::string, UConverter*, std::less<>> converters_;
    std::int64_t clock_ = 1546300800;  // 2019-01-01

    // Builds 2,400 people. Every ninth person (index 8, 17, …) comes from the foreign table with
    // that entry's language. The rest get a first and last name with an address built from them.
    SampleMailbox() {
        static const char* first[] = {"Anna", "Ben", "Chloé", "David", "Émile", "Fatima", "Grace", "Hiro", "Ingrid",
                                      "José", "Kai", "Lena", "Marta", "Nils", "Olga", "Priya", "Quentin", "Rosa",
                                      "Sven", "Tomás", "Uma", "Viktor", "Wei", "Yusuf", "Zoë"};
        static const char* last[] = {"Berg", "Álvarez", "Chen", "Dubois", "Evans", "Fischer", "García", "Hansen",
                                     "Ivanova", "Jensen", "Kowalski", "López", "Müller", "Nakamura", "O'Brien",
                                     "Petrov", "Quinn", "Rossi", "Schmidt", "Tanaka", "Ueda", "Varga", "Wong"};
        struct Foreign {
            const char *name, *address;
            int language;
        };
        // The language numbers 3, 4 and 5 index the Cyrillic, Japanese and Chinese entries built
        // by `makeLanguages`.
        static const Foreign foreign[] = {{"Иван Петров", "ivan.petrov", 3}, {"Ольга Смирнова", "olga.s", 3},
                                          {"田中 太郎", "tanaka", 4},         {"佐藤 花子", "hanako.sato", 4},
                                          {"王伟", "wang.wei", 5},            {"李娜", "li.na", 5}};
        static const char* domains[] = {"example.org", "mail.example.net", "corp.example", "example.co.uk",
                                        "uni.example.edu", "example.de", "example.fr", "example.ru", "example.jp",
                                        "example.cn"};
        for (int i = 0; i < 2400; ++i) {
            Person p;
            if (i % 9 == 8) {
                const Foreign& f = foreign[pick(std::size(foreign))];
                p.name = f.name;
                p.address = f.address + std::to_string(i);
                p.language = f.language;
            } else {
                const std::string a = first[pick(std::size(first))], b = last[pick(std::size(last))];
                p.name = a + " " + b;
                // Only indices past 200 get the index as a suffix. The first 201 addresses rest on
                // name and domain alone.
                p.address = asciiOnly(a) + "." + asciiOnly(b) + (i > 200 ? std::to_string(i) : "");
                // Sixty percent get language 0. The rest are split evenly over 0, 1 and 2, so
                // about 73% write in language 0.
                p.language = pick(10) < 6 ? 0 : static_cast<int>(pick(3));
            }
            p.address += "@" + std::string(domains[pick(std::size(domains))]);
            people_.push_back(std::move(p));
        }
    }

    // Index order is fixed: 0 English, 1 French, 2 German, 3 Russian, 4 Japanese, 5 Chinese.
    // People and `message` refer to languages by these numbers.
    static std::vector<Language> makeLanguages() {
        std::vector<Language> l(6);
        l[0].words = {"the", "and", "to", "of", "we", "I", "it", "that", "is", "for", "on", "with", "this", "be",
                      "have", "will", "can", "you", "our", "about", "before", "after", "next", "week", "meeting",
                      "budget", "report", "plan", "team", "numbers", "send", "review", "draft", "client", "update",
                      "project", "schedule", "call", "Friday", "Monday", "tomorrow", "today", "think", "should",
                      "would", "need", "looks", "good", "please", "let", "me", "know", "if", "any", "questions",
                      "attached", "version", "changes", "agree", "point", "time", "office", "quarter", "results",
                      "deadline", "a", "in", "are", "was", "not", "but", "so", "just", "still", "really"};
        l[0].joiner = " ";
        l[0].stop = ".";
        l[0].greetings = {"Hi {},", "Hello {},", "Dear {},", "{} -", "Hey {},"};
        l[0].signoffs = {"Thanks,", "Best,", "Cheers,", "Kind regards,", "Thank you!"};
        l[0].topics = {"Budget for next quarter", "Meeting notes", "Draft report", "Client call on Friday",
                       "Project schedule", "Office move", "Quarterly results", "Hiring plan"};
        // `any` picks uniformly. Because "quoted-printable" is listed twice for utf-8, it is drawn
        // for half of the utf-8 choices.
        l[0].charsets = {{"us-ascii", {"7bit"}},
                         {"utf-8", {"quoted-printable", "base64", "8bit", "quoted-printable"}},
                         {"iso-8859-1", {"quoted-printable", "8bit"}},
                         {"windows-1252", {"quoted-printable", "8bit"}}};
        l[1].words = {"le", "la", "les", "nous", "avons", "pour", "réunion", "été", "déjà", "très", "à", "côté",
                      "prévu", "équipe", "merci", "bientôt", "semaine", "prochaine", "façon", "où", "reçu", "être",
                      "budget", "rapport", "projet", "de", "et", "un", "une", "est", "pas", "vendredi", "août"};
        l[1].joiner = " ";
        l[1].stop = ".";
        l[1].greetings = {"Bonjour {},", "Salut {},", "Chère équipe,"};
        l[1].signoffs = {"Cordialement,", "Bien à vous,", "Merci d'avance,"};
        l[1].topics = {"Réunion de lundi", "Budget prévu", "Rapport trimestriel", "Équipe projet"};
        l[1].charsets = {{"iso-8859-1", {"quoted-printable", "8bit"}},
                         {"iso-8859-15", {"quoted-printable"}},
                         {"utf-8", {"quoted-printable", "8bit"}}};
        l[2].words = {"über", "Grüße", "Straße", "müssen", "für", "Bericht", "nächste", "Woche", "schön", "Größe",
                      "wir", "und", "die", "der", "das", "Besprechung", "möchte", "Änderung", "bitte", "Termin",
                      "Freitag", "Projekt", "Zahlen", "noch", "nicht", "ist", "ein", "zu"};
        l[2].joiner = " ";
        l[2].stop = ".";
        l[2].greetings = {"Hallo {},", "Liebe Grüße an {},", "Sehr geehrte Damen und Herren,"};
        l[2].signoffs = {"Viele Grüße,", "Beste Grüße,", "Mit freundlichen Grüßen,"};
        l[2].topics = {"Besprechung am Freitag", "Bericht für nächste Woche", "Änderung im Projekt"};
        l[2].charsets = {{"iso-8859-1", {"quoted-printable", "8bit"}}, {"utf-8", {"quoted-printable"}}};
        l[3].words = {"мы", "встретимся", "на", "следующей", "неделе", "бюджет", "отчёт", "проект", "спасибо",
                      "хорошо", "команда", "пожалуйста", "пятница", "документы", "вопрос", "решение", "и", "в",
                      "не", "что", "это", "по", "для"};
        l[3].joiner = " ";
        l[3].stop = ".";
        l[3].greetings = {"Привет, {}!", "Добрый день, {}!", "Коллеги,"};
        l[3].signoffs = {"Спасибо,", "С уважением,", "Всего хорошего,"};
        l[3].topics = {"Отчёт за квартал", "Встреча в пятницу", "Бюджет проекта"};
        l[3].charsets = {{"koi8-r", {"8bit", "base64"}},
                         {"windows-1251", {"base64", "quoted-printable"}},
                         {"utf-8", {"base64"}}};
        l[4].words = {"会議", "来週", "予算", "報告書", "よろしく", "お願いします", "確認", "資料", "送ります",
                      "ありがとう", "ございます", "プロジェクト", "チーム", "金曜日", "までに", "の", "を", "は", "に"};
        // `sentence` capitalises only when the joiner is a space, so these scripts are left as
        // written.
        l[4].joiner = "";
        l[4].stop = "。";
        l[4].greetings = {"{}様", "{}さん", "皆様"};
        l[4].signoffs = {"よろしくお願いします。", "以上です。"};
        l[4].topics = {"来週の会議", "予算の確認", "報告書の資料"};
        l[4].charsets = {{"iso-2022-jp", {"7bit"}}, {"shift_jis", {"base64"}}, {"utf-8", {"base64"}}};
        l[5].words = {"会议", "下周", "预算", "报告", "谢谢", "项目", "团队", "请", "确认", "文件", "星期五",
                      "之前", "发送", "我们", "的", "在", "和"};
        l[5].joiner = "";
        l[5].stop = "。";
        l[5].greetings = {"{}，你好：", "各位："};
        l[5].signoffs = {"谢谢！", "此致"};
        l[5].topics = {"下周会议", "项目预算", "报告文件"};
        l[5].charsets = {{"gb2312", {"base64", "8bit"}}, {"utf-8", {"base64"}}};
        return l;
    }

    // `n` must be nonzero. `chance(p)` is true on p of every 100 draws.
    std::uint64_t pick(std::uint64_t n) { return rng_() % n; }
    bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }
    // Returns a reference into the list and works for both built-in arrays and vectors through
    // `std::size`.
    template <typename List>
    auto& any(List& list) {
        return list[pick(std::size(list))];
    }

    // Keeps ASCII letters, lowercased by setting bit 0x20, and drops everything else. The range
    // test rejects the UTF-8 bytes of accented letters whether `char` is signed or not. Examples:
    // "Chloé" becomes "chlo" and "O'Brien" becomes "obrien"; a name with no ASCII letters becomes
    // "x".
    static std::string asciiOnly(std::string_view s) {
        std::string out;
        for (const char c : s)
            if (c >= 'A' && c <= 'z' && std::isalpha(static_cast<unsigned char>(c))) out += static_cast<char>(c | 0x20);
        return out.empty() ? "x" : out;
    }

    // ---- Text -----------------------------------------------------------
    std::string sentence(const Language& l, std::uint64_t words) {
        std::string s;
        for (std::uint64_t i = 0; i < words; ++i) {
            if (i) s += l.joiner;
            s += any(l.words);
        }
        // Subtracting 32 capitalises only an ASCII lowercase first byte; a word starting with a
        // multibyte letter such as "über" stays as it is.
        if (l.joiner == " " && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 32);
        return s + std::string(l.stop);
    }

    // Paragraphs of about `words` words, wrapped at about 72 bytes.
    std::vector<std::string> paragraphs(int language, std::uint64_t words, bool english8bit) {
        // Splits the word count into paragraphs of 20 to 79 words and each paragraph into
        // sentences of 6 to 17 words. The last paragraph and sentence take whatever remains.
        const Language& l = languages_[static_cast<std::size_t>(language)];
        std::vector<std::string> out;
        while (words > 0) {
            std::string text;
            std::uint64_t inParagraph = std::min<std::uint64_t>(words, 20 + pick(60));
            words -= inParagraph;
            // Four percent of English paragraphs open with "From ". In plain text a paragraph
            // starts a line, so these give `message` body lines that need the mbox quoting.
            if (language == 0 && chance(4)) text = "From the team's side this ";
            while (inParagraph > 0) {
                const std::uint64_t n = std::min<std::uint64_t>(inParagraph, 6 + pick(12));
                inParagraph -= n;
                // The prefix already ends in a space, so no joiner is added after it.
                if (!text.empty() && !text.ends_with(' ')) text += l.joiner;
                text += sentence(l, n);
                if (english8bit && chance(15)) text += any(kEnglishExtras);
            }
            out.push_back(wrap(text));
        }
        return out;
    }

    // These use characters outside US-ASCII, and €, the curly quotes and the dashes are also
    // outside ISO 8859-1. A message in iso-8859-1 that draws one fails `encoded` and is sent in
    // UTF-8 instead. Windows-1252 holds all of them.
    static constexpr std::string_view kEnglishExtras[] = {" The café’s “usual” table is booked — for 20 €.",
                                                          " It’s naïve to wait – let’s move.",
                                                          " See the “final” draft…",
                                                          " The café's table is booked for £20, naïve as it sounds."};

    // Columns a piece of UTF-8 text takes: one for each character, two for each of the wide scripts.
    static std::size_t columns(std::string_view s) {
        std::size_t n = 0;
        for (const char ch : s) {
            const auto c = static_cast<unsigned char>(ch);
            // Counts lead bytes: ASCII and two-byte sequences count 1, three- and four-byte
            // sequences count 2, and continuation bytes count 0. So "über" is 4 columns and "会議"
            // is 4. Three-byte punctuation such as ’ also counts 2.
            n += c < 0x80 ? 1 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        }
        return n;
    }

    // The text wrapped at 72 columns: between words, and anywhere between the
    // characters of a script written without spaces.
    static std::string wrap(const std::string& text) {
        // Works token by token. A token wider than 72 columns, such as a CJK sentence with no
        // spaces, is cut at character boundaries. A line break replaces the space between tokens,
        // and pieces of a cut token are joined with no space.
        std::string out;
        std::size_t line = 0, at = 0;
        while (at < text.size()) {
            std::size_t next = std::min(text.find(' ', at), text.size());
            // Example: 40 CJK characters make 80 columns, so the token is cut after 36 characters.
            // The last character can push a piece to 73 columns when it is wide.
            if (columns(std::string_view(text).substr(at, next - at)) > 72) {
                next = at;
                for (std::size_t width = 0; next < text.size() && width < 72;) {
                    width += columns(text.substr(next, 1));
                    ++next;
                    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
                }
            }
            const std::string_view word(text.data() + at, next - at);
            const std::size_t width = columns(word);
            if (line > 0 && line + width > 72) {
                out += '\n';
                line = 0;
            } else if (line > 0 && text[at - 1] == ' ') {
                out += ' ';
                ++line;
            }
            out += word;
            line += width;
            // Skips one space after a token. After a cut piece, `at` lands on the next character.
            at = next < text.size() && text[next] == ' ' ? next + 1 : next;
        }
        return out;
    }

    // ---- Charsets and transfer encodings --------------------------------
    UConverter* converter(std::string_view charset) {
        // Opens an ICU converter on first use of a charset. The STOP callback makes an unmappable
        // character fail the conversion instead of being substituted, which is how `encoded` tells
        // that a charset cannot hold a text. An unknown charset name or an open failure aborts the
        // program.
        auto found = converters_.find(charset);
        if (found == converters_.end()) {
            UErrorCode status = U_ZERO_ERROR;
            UConverter* c = ucnv_open(std::string(charset).c_str(), &status);
            ucnv_setFromUCallBack(c, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
            if (U_FAILURE(status)) std::abort();
            found = converters_.emplace(std::string(charset), c).first;
        }
        return found->second;
    }

    // The text in the charset; nothing when the charset cannot hold it.
    std::optional<std::string> encoded(std::string_view utf8, std::string_view charset) {
        // UTF-8 text passes through unchanged. For other charsets the text goes UTF-8 → UTF-16 →
        // charset. UTF-16 never needs more units than UTF-8 has bytes, so `wide` is large enough.
        if (charset == "utf-8") return std::string(utf8);
        UErrorCode status = U_ZERO_ERROR;
        std::u16string wide(utf8.size() + 1, u'\0');
        std::int32_t length = 0;
        u_strFromUTF8(wide.data(), static_cast<std::int32_t>(wide.size()), &length, utf8.data(),
                      static_cast<std::int32_t>(utf8.size()), &status);
        // Three bytes per input byte plus 16 leaves room for the escape sequences stateful
        // charsets such as ISO-2022-JP add.
        std::string out(utf8.size() * 3 + 16, '\0');
        const std::int32_t n = ucnv_fromUChars(converter(charset), out.data(), static_cast<std::int32_t>(out.size()),
                                               wide.data(), length, &status);
        // `status` is shared by both calls, so it reports an unmappable character (through the
        // STOP callback), a full buffer, or an earlier UTF-8 failure.
        if (U_FAILURE(status)) return std::nullopt;
        out.resize(static_cast<std::size_t>(n));
        return out;
    }

    std::string encodeAs(std::string_view utf8, std::string_view charset) {
        auto bytes = encoded(utf8, charset);
        // Every caller checks with `encoded` first: `message` before rendering, and `encodedWords`
        // falls back to utf-8. `html(c)` holds the same strings as `plainText(c)` plus ASCII
        // markup, so one check covers both parts.
        if (!bytes) std::abort();  // the message's charset was chosen to hold its text
        return *bytes;
    }

    // Standard alphabet with '=' padding: "Man" gives "TWFu" and "Ma" gives "TWE=". A `lineLength`
    // of 0 gives one unbroken line, used for encoded words and the signature key.
    static std::string base64(std::string_view bytes, std::size_t lineLength) {
        static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        std::size_t column = 0;
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            const auto byte = [&](std::size_t k) { return k < bytes.size() ? static_cast<unsigned char>(bytes[k]) : 0u; };
            const unsigned v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
            out += digits[v >> 18 & 63];
            out += digits[v >> 12 & 63];
            out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
            out += i + 2 < bytes.size() ? digits[v & 63] : '=';
            // With 76, a newline follows each 19 groups except after the last group. The result
            // has no trailing newline; `transferEncode` adds one.
            if (lineLength && (column += 4) >= lineLength && i + 3 < bytes.size()) {
                out += '\n';
                column = 0;
            }
        }
        return out;
    }

    // Passes printable ASCII and tabs through. It escapes '=', 8-bit bytes, other controls, and a
    // space or tab just before a line end, where trailing whitespace could be lost. An iso-8859-1
    // 'é' (byte E9) becomes "=E9".
    static std::string quotedPrintable(std::string_view bytes) {
        static constexpr char hex[] = "0123456789ABCDEF";
        std::string out;
        std::size_t column = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (c == '\n') {
                out += '\n';
                column = 0;
                continue;
            }
            const bool lineEnd = i + 1 == bytes.size() || bytes[i + 1] == '\n';
            std::string piece(1, static_cast<char>(c));
            if (c == '=' || c > 126 || (c < 32 && c != '\t') || ((c == ' ' || c == '\t') && lineEnd))
                piece = {'=', hex[c >> 4], hex[c & 15]};
            // A soft break "=\n" goes in when a piece would pass 75 characters, so no line exceeds
            // 76 with its '='. Newlines in the input stay as hard breaks.
            if (column + piece.size() > 75) {
                out += "=\n";
                column = 0;
            }
            out += piece;
            column += piece.size();
        }
        return out;
    }

    // 7bit and 8bit, or any other name, pass the bytes unchanged. Every result ends in a newline,
    // so the next boundary line starts a line of its own.
    std::string transferEncode(std::string_view bytes, std::string_view encoding) {
        if (encoding == "base64") return base64(bytes, 76) + "\n";
        if (encoding == "quoted-printable") return quotedPrintable(bytes) + "\n";
        return std::string(bytes) + "\n";
    }

    // A header value as encoded words in the charset, a few words to each.
    std::string encodedWords(std::string_view utf8, std::string_view charset) {
        // All-ASCII values come back as they are. Otherwise a charset that cannot hold the value
        // is replaced by utf-8.
        bool ascii = true;
        for (const char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 128;
        if (ascii) return std::string(utf8);
        if (!encoded(utf8, charset)) charset = "utf-8";
        // Q encoding for the ISO 8859 charsets and windows-1252; B (base64) for the rest.
        const bool q = charset.starts_with("iso-8859") || charset == "windows-1252";
        std::string out;
        std::size_t at = 0;
        while (at < utf8.size()) {
            // Chunks of about 24 bytes are extended to the next character start, so no character
            // is split between encoded words. The words are folded onto continuation lines with
            // "\n ".
            std::size_t end = std::min(utf8.size(), at + 24);
            while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
            const std::string bytes = encodeAs(utf8.substr(at, end - at), charset);
            if (!out.empty()) out += "\n ";
            out += "=?" + std::string(charset) + (q ? "?Q?" : "?B?");
            if (q) {
                static constexpr char hex[] = "0123456789ABCDEF";
                for (const char ch : bytes) {
                    const auto c = static_cast<unsigned char>(ch);
                    // In Q words a space becomes '_', ASCII letters and digits stay, and every
                    // other byte becomes "=XX". "Chloé Dubois" in iso-8859-1 gives
                    // "=?iso-8859-1?Q?Chlo=E9_Dubois?=".
                    if (c == ' ') out += '_';
                    else if (std::isalnum(c) && c < 128) out += ch;
                    else out += {'=', hex[c >> 4], hex[c & 15]};
                }
            } else {
                out += base64(bytes, 0);
            }
            out += "?=";
            at = end;
        }
        return out;
    }

    std::string mailbox(const Person& p, std::string_view charset) {
        const std::string name = encodedWords(p.name, charset);
        // A name sent as plain text that holds an apostrophe is put in double quotes. Encoded
        // names are never quoted.
        if (name == p.name && p.name.find('\'') != std::string::npos) return "\"" + name + "\" <" + p.address + ">";
        return name + " <" + p.address + ">";
    }

    // ---- Dates ----------------------------------------------------------
    static constexpr const char* kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

    struct Civil {
        int year, month, day, hour, minute, second;
        const char* weekday;
    };
    // Turns Unix seconds into UTC calendar fields. The day count is shifted so years start in
    // March and fall into 400-year eras of 146,097 days each; the leap day then ends each year.
    // January and February therefore belong to the next calendar year, hence `+ (month <= 2)`.
    static Civil civil(std::int64_t t) {
        std::int64_t days = t / 86400, rest = t % 86400;
        const char* weekday = kDays[days % 7];
        days += 719468;
        const std::int64_t era = days / 146097, doe = days - era * 146097;
        const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
        const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1), month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
        const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
        return {year, month, day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                static_cast<int>(rest % 60), weekday};
    }
    // Pads to two digits: 5 becomes "05".
    static std::string two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }
    // Day unpadded and time padded, with the zone after a space. An empty zone leaves no trailing
    // space, which the attribution lines rely on.
    static std::string rfcDate(std::int64_t t, std::string_view zone) {
        const Civil c = civil(t);
        return std::string(c.weekday) + ", " + std::to_string(c.day) + " " + kMonths[c.month - 1] + " " +
               std::to_string(c.year) + " " + two(c.hour) + ":" + two(c.minute) + ":" + two(c.second) +
               (zone.empty() ? "" : " ") + std::string(zone);
    }
    // The mbox separator form: weekday, month, day padded with a space to two characters, time,
    // then the year last.
    static std::string separatorDate(std::int64_t t) {
        const Civil c = civil(t);
        return std::string(c.weekday) + " " + kMonths[c.month - 1] + " " + (c.day < 10 ? " " : "") +
               std::to_string(c.day) + " " + two(c.hour) + ":" + two(c.minute) + ":" + two(c.second) + " " +
               std::to_string(c.year);
    }

    // ---- Bodies ---------------------------------------------------------
    std::string plainText(const Content& c) {
        // Greeting, paragraphs separated by blank lines, sign-off, an optional signature, then
        // each thread level.
        std::string out = c.greeting + "\n\n";
        for (const auto& p : c.paragraphs) out += p + "\n\n";
        out += c.signoff + "\n";
        if (!c.signature.empty()) {
            out += "\n";
            for (const auto& line : c.signature) out += line + "\n";
        }
        for (std::size_t level = 0; level < c.thread.size(); ++level) {
            const Level& l = c.thread[level];
            // `outlook` style: each level sits under an "Original Message" rule, unquoted.
            if (c.outlook) {
                out += "\n-----Original Message-----\n" + l.attribution + "\n\n";
                for (const auto& p : l.paragraphs) out += p + "\n\n";
                continue;
            }
            // Otherwise a level's attribution is quoted at depth `level` and its paragraphs one
            // deeper. Level 0's attribution carries no mark and its text gets "> ".
            out += "\n" + quoted(l.attribution, level);
            // The bare run of '>' after each paragraph stands for the quoted blank line.
            for (const auto& p : l.paragraphs) out += quoted(p, level + 1) + std::string(level + 1, '>') + "\n";
        }
        return out;
    }

    // Each line of the text behind `depth` quote marks.
    static std::string quoted(const std::string& text, std::size_t depth) {
        // Depth 0 adds no mark. The `<=` loop still emits a final line when the text is empty or
        // ends in a newline. "a\nb" at depth 2 gives ">> a\n>> b\n".
        const std::string mark = depth ? std::string(depth, '>') + " " : "";
        std::string out;
        std::size_t at = 0;
        while (at <= text.size()) {
            const std::size_t lf = std::min(text.find('\n', at), text.size());
            out += mark + text.substr(at, lf - at) + "\n";
            at = lf + 1;
        }
        return out;
    }

    // Escapes '&', '<' and '>'. Newlines become spaces, so wrapped paragraphs read as one HTML
    // paragraph.
    static std::string escapeHtml(std::string_view s) {
        std::string out;
        for (const char c : s) {
            if (c == '&') out += "&amp;";
            else if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else if (c == '\n') out += ' ';
            else out += c;
        }
        return out;
    }

    std::string html(const Content& c) {
        // `outlook` style gives a full document with `MsoNormal` paragraphs; the other style gives
        // a single `div` wrapper.
        std::string out = c.outlook
                              ? "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\"><head>\n<meta http-equiv="
                                "\"Content-Type\" content=\"text/html; charset=utf-8\">\n<style><!--\n@font-face\n\t{"
                                "font-family:Calibri;}\np.MsoNormal, li.MsoNormal, div.MsoNormal\n\t{margin:0cm;font-"
                                "size:11.0pt;font-family:\"Calibri\",sans-serif;}\na:link, span.MsoHyperlink\n\t{color"
                                ":#0563C1;text-decoration:underline;}\n--></style></head><body lang=\"EN-US\">\n<div "
                                "class=\"WordSection1\">\n"
                              : "<div dir=\"ltr\">";
        const auto paragraph = [&](const std::string& text) {
            return c.outlook ? "<p class=\"MsoNormal\">" + escapeHtml(text) + "<o:p></o:p></p>\n"
                             : "<div>" + escapeHtml(text) + "</div><div><br></div>";
        };
        out += paragraph(c.greeting);
        for (const auto& p : c.paragraphs) out += paragraph(p);
        out += paragraph(c.signoff);
        if (!c.signature.empty()) {
            out += "<div class=\"signature\">";
            for (const auto& line : c.signature) out += escapeHtml(line) + "<br>";
            out += "</div>";
        }
        // Each level opens a quote `div` and a `blockquote` that stay open, so every later level
        // sits inside the one before.
        for (const auto& l : c.thread) {
            out += "<div class=\"gmail_quote\"><div dir=\"ltr\" class=\"gmail_attr\">" + escapeHtml(l.attribution) +
                   "<br></div><blockquote class=\"gmail_quote\" style=\"margin:0px 0px 0px 0.8ex;border-left:1px "
                   "solid rgb(204,204,204);padding-left:1ex\">";
            for (const auto& p : l.paragraphs) out += paragraph(p);
        }
        // Closes all levels at once, after the deepest.
        for (std::size_t i = 0; i < c.thread.size(); ++i) out += "</blockquote></div>";
        out += c.outlook ? "</div></body></html>" : "</div>";
        // Long lines, as mail clients write HTML.
        std::string wrapped;
        std::size_t column = 0;
        for (const char ch : out) {
            wrapped += ch;
            column = ch == '\n' ? 0 : column + 1;
            // Breaks a line only right after a '>' once it passes column 900. A stretch of text
            // with no tags is never broken.
            if (ch == '>' && column > 900) {
                wrapped += '\n';
                column = 0;
            }
        }
        return wrapped + "\n";
    }

    // ---- Messages -------------------------------------------------------
    std::string leaf(std::string_view type, std::string_view charset, std::string_view encoding,
                     std::string_view utf8) {
        // One MIME part: headers, a blank line, then the text converted to the charset and
        // transfer-encoded. Ten percent of plain parts are marked `format=flowed`.
        std::string part = "Content-Type: " + std::string(type) + "; charset=\"" + std::string(charset) + "\"";
        if (type == "text/plain" && chance(10)) part += "; format=flowed";
        part += "\nContent-Transfer-Encoding: " + std::string(encoding) + "\n\n";
        return part + transferEncode(encodeAs(utf8, charset), encoding);
    }

    std::string attachment() {
        static const char* kinds[][2] = {{"application/pdf", "Report Q3.pdf"},
                                         {"image/jpeg", "IMG_2041.jpg"},
                                         {"image/png", "screenshot.png"},
                                         {"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                                          "Résumé final.docx"},
                                         {"application/zip", "photos.zip"}};
        const auto& kind = kinds[pick(std::size(kinds))];
        const double share = static_cast<double>(pick(1000)) / 1000.0;
        // `share` runs from 0 to 0.999, so sizes are log-uniform from 1,500 bytes up to about
        // 29,900 bytes (1500 × 20^0.999).
        const std::size_t size = static_cast<std::size_t>(1500.0 * std::pow(20.0, share));
        std::string bytes(size, '\0');
        for (auto& b : bytes) b = static_cast<char>(rng_());
        const std::string name = kind[1];
        // The name goes in twice: as encoded words in Content-Type, and percent-encoded in
        // `filename*`. There every byte other than an ASCII letter or digit is escaped, so "Résumé
        // final.docx" becomes "R%C3%A9sum%C3%A9%20final%2Edocx".
        std::string part = "Content-Type: " + std::string(kind[0]) + "; name=\"" + encodedWords(name, "utf-8") +
                           "\"\nContent-Disposition: attachment;\n filename*=UTF-8''";
        for (const char ch : name) {
            const auto u = static_cast<unsigned char>(ch);
            static constexpr char hex[] = "0123456789ABCDEF";
            if (std::isalnum(u) && u < 128) part += ch;
            else part += {'%', hex[u >> 4], hex[u & 15]};
        }
        return part + "\nContent-Transfer-Encoding: base64\n\n" + base64(bytes, 76) + "\n";
    }

    static std::string multipart(std::string_view subtype, const std::string& boundary,
                                 const std::vector<std::string>& parts) {
        // A preamble line, each part after "--boundary", then the closing "--boundary--". Parts
        // end in a newline, so each delimiter follows a blank line.
        std::string out = "Content-Type: multipart/" + std::string(subtype) + "; boundary=\"" + boundary +
                          "\"\n\nThis is a multi-part message in MIME format.\n";
        for (const auto& p : parts) out += "\n--" + boundary + "\n" + p;
        return out + "\n--" + boundary + "--\n";
    }

    std::string messageId() {
        static constexpr char hex[] = "0123456789abcdef";
        std::string id = "<";
        // 24 random hex digits; `receivedHeaders` also uses characters 1 to 12 as a relay id.
        for (int i = 0; i < 24; ++i) id += hex[pick(16)];
        return id + (chance(50) ? "@mail.example.com>" : "@EXAMPLE.PROD.OUTLOOK.COM>");
    }

    std::string receivedHeaders() {
        std::string h = "Return-Path: <bounce@example.org>\nDelivered-To: me@example.com\n";
        // One Received line, or two on a 30% chance. Each is stamped with the message's own clock.
        for (std::uint64_t i = 0, n = 1 + (chance(30) ? 1 : 0); i < n; ++i)
            h += "Received: from mx" + std::to_string(pick(90)) + ".example.org (mx.example.org. [192.0.2." +
                 std::to_string(pick(250)) + "])\n        by mx.example.com with ESMTPS id " + messageId().substr(1, 12) +
                 "\n        for <me@example.com>;\n        " + rfcDate(clock_, "-0800 (PST)") + "\n";
        std::string key(192, '\0');
        for (auto& b : key) b = static_cast<char>(rng_());
        // 192 random bytes give 256 base64 characters. `bh` takes the first 44, and `b` is folded
        // into lines of 68, 68, 68 and 52.
        const std::string signature = base64(key, 0);
        h += "DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=example.org; s=20230601;\n"
             "        h=to:subject:message-id:date:from:mime-version:from:to:cc:subject\n"
             "         :date:message-id:reply-to;\n        bh=" + signature.substr(0, 44) + ";\n        b=";
        for (std::size_t at = 0; at < signature.size(); at += 68) h += (at ? "\n         " : "") + signature.substr(at, 68);
        h += "\nAuthentication-Results: mx.example.com;\n       dkim=pass header.i=@example.org;\n       spf=pass "
             "smtp.mailfrom=bounce@example.org\n";
        return h;
    }

    std::string message(int index, std::uintmax_t budget) {
        // Messages are 600 to 5,999 seconds apart.
        clock_ += static_cast<std::int64_t>(600 + pick(5400));
        const bool mine = index % 5 == 0;
        const Person& other = any(people_);
        // The user's own messages are 92% English, else language 1 to 4; language 5 never occurs
        // for them. Received messages use the sender's language.
        const int language = mine ? (chance(92) ? 0 : static_cast<int>(1 + pick(4))) : other.language;
        Language& l = languages_[static_cast<std::size_t>(language)];
        const auto& [chosen, encodings] = any(l.charsets);
        std::string_view charset = chosen, encoding = any(encodings);
        // A us-ascii message never draws the 8-bit extras. Any other English charset can.
        const bool english8bit = language == 0 && charset != "us-ascii";

        // The message's share of the mailbox: most are short, some carry long threads.
        const std::uint64_t roll = pick(100);
        // 70% of messages scale the budget by 0.4–0.994, 22% by 1.0–1.99 and 8% by 3.0–5.97.
        // Example: budget 10,000, roll 95 and a pick of 50 give scale 4.5 and a target of 45,000.
        const double scale = roll < 70 ? 0.4 + 0.006 * static_cast<double>(pick(100))
                             : roll < 92 ? 1.0 + 0.01 * static_cast<double>(pick(100))
                                         : 3.0 + 0.03 * static_cast<double>(pick(100));
        const auto target = static_cast<std::uintmax_t>(static_cast<double>(budget) * scale);

        Content c;
        std::string greeting(any(l.greetings));
        // The placeholder takes the correspondent's first name on the user's own messages and the
        // user's name on received ones.
        if (const auto at = greeting.find("{}"); at != std::string::npos)
            greeting.replace(at, 2, mine ? other.name.substr(0, other.name.find(' ')) : "Sam");
        c.greeting = greeting;
        c.signoff = std::string(any(l.signoffs)) + "\n" + (mine ? "Sam" : other.name.substr(0, other.name.find(' ')));
        // Own messages: 6% have 2–6 words; of the rest, 3% have 700–999 words and the others
        // 12–261. Received messages have 10–89 words. Every `chance` here draws from the engine
        // even when its branch is not taken.
        const std::uint64_t words = mine ? (chance(6) ? 2 + pick(5) : chance(3) ? 700 + pick(300) : 12 + pick(250))
                                         : 10 + pick(80);
        c.paragraphs = paragraphs(language, words, english8bit);
        // A four-line signature 45% of the time; otherwise a one-line signature on a 15% chance.
        if (chance(45)) c.signature = {"-- ", mine ? "Sam Lee" : other.name, "Senior Planner | Example Corp",
                                       "+1 555 0100 | www.example.com"};
        else if (chance(15)) c.signature = {"Sent from my iPhone"};

        const bool reply = chance(65);
        const bool attached = chance(1);
        // Below 50 plain text, below 85 plain and HTML, below 98 HTML only, else plain and HTML with attachments.
        const int shape = static_cast<int>(pick(100));
        c.outlook = chance(30);
        const std::string subject = (reply ? std::string(any(kReplyPrefixes)) : std::string()) + std::string(any(l.topics));

        // The thread fills what is left of the message's share.
        std::size_t estimate = 1500 + plainText(c).size() * (shape >= 50 ? 3 : 1);
        if (attached) estimate += 20000;
        // A reply always quotes at least 120 bytes, even when the body alone passes the target.
        // Example: target 12,000 and estimate 4,000 give 8,000.
        std::size_t quote = reply ? std::max<std::size_t>(120, target > estimate ? target - estimate : 0) : 0;
        // Shapes that carry both a plain and an HTML part hold the thread twice, so the thread is
        // cut to two fifths: 8,000 becomes 3,200.
        if (shape >= 50 && (shape < 85 || shape >= 98)) quote = quote * 2 / 5;
        // At most 12 levels. Even levels come from a person chosen by the message index, odd
        // levels from the correspondent.
        for (int level = 0; quote > 0 && level < 12; ++level) {
            const Person& who = level % 2 ? other : people_[static_cast<std::size_t>(index) % people_.size()];
            Level q;
            q.attribution = c.outlook ? "From: " + who.name + " <" + who.address + ">\nSent: " +
                                            rfcDate(clock_ - 3600 * (level + 1), "") + "\nTo: Sam Lee <me@example.com>\nSubject: " + subject
                                      : "On " + rfcDate(clock_ - 3600 * (level + 1), "") + (chance(20) ? "\n" : " ") +
                                            who.name + " <" + who.address + "> wrote:";
            // About six bytes per word: 3,200 bytes allow up to 534 words, capped at 20–219 by the
            // draw.
            const std::uint64_t levelWords = std::min<std::uint64_t>(quote / 6 + 1, 20 + pick(200));
            q.paragraphs = paragraphs(language, levelWords, english8bit);
            std::size_t used = 0;
            // The bytes used count the paragraphs plus four per paragraph per level for quote
            // marks. The loop stops once the quote budget is spent.
            for (const auto& p : q.paragraphs) used += p.size() + 4 * (level + 1);
            quote = quote > used ? quote - used : 0;
            c.thread.push_back(std::move(q));
        }

        std::string body;
        const std::string text = plainText(c);
        // Mail programs send what the chosen charset cannot hold in UTF-8.
        if (!encoded(text, charset)) {
            charset = "utf-8";
            // After the fallback to UTF-8 only quoted-printable or base64 is used.
            encoding = chance(60) ? "quoted-printable" : "base64";
        }
        if (shape < 50) {
            body = leaf("text/plain", charset, encoding, text);
        } else if (shape < 85 || shape >= 98) {
            // The HTML part keeps 7bit or 8bit; any other encoding becomes quoted-printable, even
            // when the plain part is base64.
            const std::string_view htmlEncoding = encoding == "8bit" || encoding == "7bit" ? encoding : "quoted-printable";
            body = multipart("alternative", "000000000000" + std::to_string(rng_() % 1000000007),
                             {leaf("text/plain", charset, encoding, text), leaf("text/html", charset, htmlEncoding, html(c))});
        } else {
            // HTML-only messages keep 7bit and use quoted-printable otherwise.
            body = leaf("text/html", charset, encoding == "7bit" ? "7bit" : "quoted-printable", html(c));
        }
        // The body built so far becomes the first part of a multipart/mixed, followed by one
        // attachment or, on a 25% chance, two.
        if (attached || shape >= 98) {
            const std::string inner = body;
            std::vector<std::string> parts{inner};
            for (std::uint64_t i = 0, n = chance(25) ? 2 : 1; i < n; ++i) parts.push_back(attachment());
            body = multipart("mixed", "----=_Part_" + std::to_string(index) + "_" + std::to_string(rng_() % 99991), parts);
        }

        const Person& to = mine ? other : people_[static_cast<std::size_t>(index * 7) % people_.size()];
        // Only received messages carry relay and signature headers.
        std::string headers = mine ? "" : receivedHeaders();
        // The user's own From varies: display name, bare address, quoted name with changed case,
        // or an encoded word.
        const std::string from = mine ? std::string(any(kUserFroms)) : mailbox(other, charset);
        headers += "From: " + from + "\nTo: " + (mine ? mailbox(to, charset) : "Sam Lee <me@example.com>");
        // Zero to three extra recipients, their names encoded in utf-8 when they are not ASCII.
        for (std::uint64_t i = 0, n = pick(4); i < n; ++i) headers += ",\n    " + mailbox(any(people_), "utf-8");
        headers += "\nSubject: " + encodedWords(subject, charset) + "\nDate: " + rfcDate(clock_, any(kZones)) +
                   "\nMessage-ID: " + messageId() + "\n";
        if (reply) {
            headers += "In-Reply-To: " + messageId() + "\nReferences:";
            // One more id than the thread has levels, each on its own folded line that starts with
            // a space.
            for (std::size_t i = 0; i <= c.thread.size(); ++i) headers += " " + messageId() + "\n";
        }
        // Some entries hold two header lines.
        headers += std::string(any(kAgents)) + "\nMIME-Version: 1.0\n";

        std::string message = "From " + (mine ? std::string(kUser) : other.address) + " " + separatorDate(clock_) + "\n";
        // The From: header is not touched, because the search needs a space directly after "From".
        // Quoting runs before the CR LF step, so the search still finds bare "\n" line ends.
        std::string rest = headers + body;
        // Body lines that would read as a separator are quoted, as mailboxes store them.
        for (std::size_t at = rest.find("\nFrom "); at != std::string::npos; at = rest.find("\nFrom ", at + 2))
            rest.insert(at + 1, ">");
        // 12% of messages get CR LF line ends in headers and body. The separator line and the
        // final newline stay LF.
        if (chance(12)) {
            std::string crlf;
            crlf.reserve(rest.size() + rest.size() / 16);
            for (const char ch : rest) {
                if (ch == '\n') crlf += '\r';
                crlf += ch;
            }
            rest = std::move(crlf);
        }
        // The final newline leaves a blank line before the next separator.
        return message + rest + "\n";
    }

    // Includes a prefix with no space and stacked or non-English forms.
    static constexpr std::string_view kReplyPrefixes[] = {"Re: ", "RE: ", "Re: Re: ", "Fwd: ", "AW: ", "Re:"};
    static constexpr std::string_view kUserFroms[] = {"Sam Lee <me@example.com>", "me@example.com",
                                                      "\"Lee, Sam\" <Me@Example.COM>",
                                                      "=?UTF-8?Q?S=C3=A1m_Lee?= <me@example.com>"};
    // Some zones carry a trailing comment in parentheses.
    static constexpr std::string_view kZones[] = {"-0800", "+0100", "+0000 (UTC)", "+0900", "-0500 (EST)", "+0530",
                                                  "+0300"};
    static constexpr std::string_view kAgents[] = {"X-Mailer: Apple Mail (2.3774.500.171.1.1)",
                                                   "User-Agent: Mozilla Thunderbird",
                                                   "X-Mailer: Microsoft Outlook 16.0",
                                                   "Thread-Topic: Plans\nThread-Index: AdpKq3n0Y1bWm2xuTQ6Xo5lJ8w==",
                                                   "X-Gm-Message-State: AOJu0YwZ3b7c1Q"};
};

}  // namespace BenchSamples
