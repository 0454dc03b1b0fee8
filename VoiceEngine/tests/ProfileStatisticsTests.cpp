/*
 * Unit tests for the statistics that VoiceStats derives from a corpus of message strings.
 * profileStats turns a whole corpus into one VoiceProfileStats value, and the helpers it is built
 * from are also checked on their own: sentence splitting, phrase hits, openers, typo candidates,
 * shouting, money and path regexes, ranking and tallying. Several tests run profileStats and a
 * helper on the same input and require the two to agree, so a change to one path has to be carried
 * to the other. Rates are per 100 words or per 100 messages, and shares are fractions of sentences
 * or messages.
 */
#include <gtest/gtest.h>

#include <map>

#include "VoiceEngine/ProfileStatistics.h"

using namespace VoiceEngine;
using Strings = std::vector<std::string>;
using Counts = std::vector<VoiceCount>;

namespace {
// Counts the non-overlapping matches of a compiled ICU pattern in UTF-8 text, so the regex tests
// can assert a count rather than match positions.
std::size_t countMatches(const icu::RegexPattern& p, const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU matchers work on UnicodeString, so the UTF-8 input is converted first; this is what lets
    // the euro sign and other non-ASCII cases match as single characters.
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    // The pattern creates the matcher and this function owns it; the unique_ptr deletes it on
    // return.
    std::unique_ptr<icu::RegexMatcher> m(p.matcher(input, status));
    std::size_t n = 0;
    while (m->find(status)) ++n;
    return n;
}
}  // namespace

TEST(VoiceProfileStats, EmptyCorpusGivesZerosAndEmptyLists) {
    const auto st = VoiceStats::profileStats({});
    EXPECT_EQ(st, VoiceProfileStats{});
    // A message that is blank, or that holds only a reasoning block, still counts towards
    // nMessages but adds nothing else, so once nMessages is zeroed the stats must equal the
    // default value.
    auto blank = VoiceStats::profileStats({"", "  ", "<think>x</think>"});
    EXPECT_EQ(blank.nMessages, 3);
    blank.nMessages = 0;
    EXPECT_EQ(blank, VoiceProfileStats{});
}

TEST(VoiceProfileStats, OneMessageCorpus) {
    // The message has ten words, not eleven, because "$5" adds a money match but no word. One
    // match over 10 words gives moneyRate 100 * 1 / 10 = 10. The text splits at "?" and "." into
    // three sentences, and one of them opens "ok lets", so decisionShare is 1/3.
    const auto st = VoiceStats::profileStats({"hey, why not ship it? ok lets go. $5 is fine"});
    EXPECT_EQ(st.nMessages, 1);
    EXPECT_EQ(st.vector.nWords, 10);
    EXPECT_DOUBLE_EQ(st.wordsPerMessage, 10);
    EXPECT_DOUBLE_EQ(st.greetingRate, 1);
    EXPECT_DOUBLE_EQ(st.moneyRate, 10);
    EXPECT_DOUBLE_EQ(st.decisionShare, 1.0 / 3);
    EXPECT_EQ(st.decisionPhrases, (Counts{{"ok lets", 1}}));
}

// Messages are read as views into one joined text: reasoning blocks, image
// placeholders, non-ASCII and ill-formed bytes must stay within their message.
TEST(VoiceProfileStats, MessagesNormalisedOneByOne) {
    const auto st = VoiceStats::profileStats(
        {"<think>hi</think> hey there", "[Image] hello you", "  Gr\u00FC\u00DFe, thanks", "\xFF bad HEY YOU thanks"});
    EXPECT_EQ(st.nMessages, 4);
    EXPECT_DOUBLE_EQ(st.wordsPerMessage, 11.0 / 4);
    // Greeting and sign-off rates are fractions of messages, so 0.5 means two of the four.
    EXPECT_DOUBLE_EQ(st.greetingRate, 0.5);
    EXPECT_DOUBLE_EQ(st.signoffRate, 0.5);
}

// A corpus that normalising leaves alone takes each message's words from the
// corpus word list; one "<" sends it down the scan of every message. Both
// must find the same greetings, sign-offs and shouting.
TEST(VoiceProfileStats, PerMessageWordsSameOnBothPaths) {
    Strings plain = {"hey you", "", "  ok thanks  ", "Hi", "x\nbest", "WE MUST SHIP THIS NOW", "hello there cheers"};
    Strings marked = plain;
    plain.push_back("- -");
    marked.push_back("< -");
    const auto a = VoiceStats::profileStats(plain), b = VoiceStats::profileStats(marked);
    // Three of the eight plain messages open with a greeting ("hey you", "Hi", "hello there
    // cheers") and three end with a sign-off ("  ok thanks  ", "x\nbest", "hello there cheers"),
    // giving 3/8 each. The empty message still counts in the denominator.
    EXPECT_DOUBLE_EQ(a.greetingRate, 3.0 / 8);
    EXPECT_DOUBLE_EQ(a.signoffRate, 3.0 / 8);
    EXPECT_GT(a.shoutRate, 0);
    EXPECT_DOUBLE_EQ(a.greetingRate, b.greetingRate);
    EXPECT_DOUBLE_EQ(a.signoffRate, b.signoffRate);
    EXPECT_DOUBLE_EQ(a.shoutRate, b.shoutRate);
    EXPECT_DOUBLE_EQ(a.wordsPerMessage, b.wordsPerMessage);
}

TEST(VoiceProfileStats, GreetingsAndSignoffs) {
    EXPECT_DOUBLE_EQ(VoiceStats::profileStats({"Hello there", "hi all", "ok"}).greetingRate, 2.0 / 3);
    EXPECT_DOUBLE_EQ(VoiceStats::profileStats({"Dear Ann"}).greetingRate, 1);
    // "Good morning" is not a greeting, and a long message that merely opens with "Thanks" is not
    // a sign-off, while both short closings in the next call are.
    EXPECT_DOUBLE_EQ(VoiceStats::profileStats({"Good morning"}).greetingRate, 0);
    EXPECT_DOUBLE_EQ(VoiceStats::profileStats({"Thanks, see you", "see you. best"}).signoffRate, 1);
    EXPECT_DOUBLE_EQ(VoiceStats::profileStats({"Thanks for all of the help today"}).signoffRate, 0);
}

TEST(VoiceProfileStats, OpensWith) {
    const auto& ch = VoiceStats::challengeOpeners();
    // opensWith returns the matched opener in its listed lower-case form, or "" when none matches.
    // Case, leading spaces and a curly apostrophe are ignored, but the opener must end at a
    // non-alphanumeric character, so "whyever" and "why2" fail while "Why-not" passes.
    EXPECT_EQ(VoiceStats::opensWith("why not?", ch), "why");
    EXPECT_EQ(VoiceStats::opensWith("Why, though?", ch), "why");
    EXPECT_EQ(VoiceStats::opensWith("Why-not", ch), "why");
    EXPECT_EQ(VoiceStats::opensWith("whyever", ch), "");
    EXPECT_EQ(VoiceStats::opensWith("Can\u2019t we", ch), "can't we");
    EXPECT_EQ(VoiceStats::opensWith("  WHY", ch), "why");
    EXPECT_EQ(VoiceStats::opensWith("why2", ch), "");
}

TEST(VoiceProfileStats, ChallengesDecisionsAndWorth) {
    // "Should you" counts as a challenge, but "Should he" does not, and "should" after the subject
    // opens nothing.
    EXPECT_DOUBLE_EQ(VoiceStats::profileStats({"Should you ask him?"}).challengeShare, 1);
    EXPECT_DOUBLE_EQ(VoiceStats::profileStats({"Should he ask?"}).challengeShare, 0);
    EXPECT_DOUBLE_EQ(VoiceStats::profileStats({"You should ask."}).challengeShare, 0);
    const auto c = VoiceStats::profileStats({"why not. why so. or else"});
    // "why" opens two of the three sentences and "or" one, and the counts come back highest first.
    EXPECT_EQ(c.challengeOpeners, (Counts{{"why", 2}, {"or", 1}}));

    // This splits into ten sentences: "ok lets ship", "decided, we wait" and eight single letters.
    // Two decisions out of ten give 0.2, and the two tied phrases come back in text order,
    // "decided" before "ok lets".
    Strings ten = {"ok lets ship. decided, we wait. a. b. c. d. e. f. g. h."};
    const auto d = VoiceStats::profileStats(ten);
    EXPECT_EQ(d.vector.nSentences, 10);
    EXPECT_DOUBLE_EQ(d.decisionShare, 0.2);
    EXPECT_EQ(d.decisionPhrases, (Counts{{"decided", 1}, {"ok lets", 1}}));

    EXPECT_DOUBLE_EQ(VoiceStats::profileStats({"That is heroic."}).worthShare, 1);
    // phraseHits returns the number of sentences that open with any listed phrase, together with
    // the ranked per-phrase counts. "Ok so fine" matches regardless of case, while "okso" lacks
    // the word break.
    const auto h = VoiceStats::phraseHits({"ok so", "Ok so fine", "okso"}, VoiceStats::decisionOpeners());
    EXPECT_EQ(h.first, 2);
    EXPECT_EQ(h.second, (Counts{{"ok so", 2}}));
}

// The corpus pass flattens each sentence once for challenges and decisions;
// it must agree with the phrase helper run over the same sentences.
TEST(VoiceProfileStats, CorpusPhraseHitsEqualHelper) {
    const std::string text =
        "Can\u2019t we go? CAN'T WE wait. Ok So fine. ok so. \u00D6kay so. Why \u00E9t\u00E9? whys that. "
        "Is that ok? Lets do it. LET\u2019S DO it! Shouldn\u2019t. or. Worth it? prove me wrong";
    const auto st = VoiceStats::profileStats({text});
    const auto sentences = VoiceStats::sentences(text);
    const auto challenges = VoiceStats::phraseHits(sentences, VoiceStats::challengeOpeners());
    const auto decisions = VoiceStats::phraseHits(sentences, VoiceStats::decisionOpeners());
    EXPECT_EQ(st.challengeOpeners, challenges.second);
    EXPECT_EQ(st.decisionPhrases, decisions.second);
    // The share divides matching sentences by every sentence the splitter finds, so the corpus
    // pass must split exactly as sentences() does.
    EXPECT_DOUBLE_EQ(st.decisionShare, static_cast<double>(decisions.first) / static_cast<double>(sentences.size()));
    // These two checks stop the equalities above from passing trivially on two empty lists.
    EXPECT_FALSE(st.challengeOpeners.empty());
    EXPECT_FALSE(st.decisionPhrases.empty());
}

TEST(VoiceProfileStats, Openers) {
    EXPECT_EQ(VoiceStats::openers({"hey there", "hey you", "hey"}), (Counts{{"hey", 3}}));
    // The expected lists show that a shorter prefix is left out when it is no more frequent than
    // the longer phrase it starts. "let me" at 3 is omitted beside "let me know" at 3, while in
    // the next case "let" at 4 stays.
    EXPECT_EQ(VoiceStats::openers({"let me know", "let me know", "let me know"}), (Counts{{"let me know", 3}}));
    EXPECT_EQ(VoiceStats::openers({"let me know", "let me know", "let me know", "let us go"}),
              (Counts{{"let", 4}, {"let me know", 3}, {"let us go", 1}}));
    // Trailing punctuation is cut; phrases without letters or with a double quote are not counted.
    EXPECT_EQ(VoiceStats::openers({"So, well. ok", "so"}), (Counts{{"so", 2}, {"so, well", 1}, {"so, well. ok", 1}}));
    // "123 456" has no letters and the second message contains a double quote, so nothing is
    // counted.
    EXPECT_EQ(VoiceStats::openers({"123 456", "\"quoted\" x"}), (Counts{}));
    EXPECT_EQ(VoiceStats::openers({"a a a"}), (Counts{{"a a a", 1}}));
}

TEST(VoiceProfileStats, TypoCandidates) {
    const std::unordered_set<std::string> none;
    // A word is listed only when it occurs at least twice. "teh" and "becuase" are adjacent swaps,
    // which withinOne below does not treat as near, and "knows" is passed over as an inflection.
    // The second argument holds words that are never reported.
    EXPECT_EQ(VoiceStats::typoCandidates({"thnks", "thnks"}, none), (Counts{{"thnks", 2}}));
    EXPECT_EQ(VoiceStats::typoCandidates({"realy", "x", "realy"}, none), (Counts{{"realy", 2}}));
    EXPECT_EQ(VoiceStats::typoCandidates({"realy"}, none), (Counts{}));
    EXPECT_EQ(VoiceStats::typoCandidates({"teh", "teh"}, none), (Counts{}));
    EXPECT_EQ(VoiceStats::typoCandidates({"becuase", "becuase"}, none), (Counts{}));
    EXPECT_EQ(VoiceStats::typoCandidates({"knows", "knows"}, none), (Counts{}));
    EXPECT_EQ(VoiceStats::typoCandidates({"thnks", "thnks"}, {"thnks"}), (Counts{}));
    EXPECT_TRUE(VoiceStats::isInflectionOfEnglish("knows"));
    EXPECT_TRUE(VoiceStats::isInflectionOfEnglish("checking"));
    EXPECT_FALSE(VoiceStats::isInflectionOfEnglish("thnks"));
}

TEST(VoiceProfileStats, WithinOne) {
    struct Case {
        const char* a;
        const char* b;
        bool near;
    };
    const Case cases[] = {
        {"thanks", "thanks", false}, {"thnks", "thanks", true},   {"thanks", "thnks", true},
        {"thanke", "thanks", true},  {"thnkx", "thanks", false},  {"becuase", "because", false},
        {"ab", "abcd", false},       {"\u00E9t\u00E9", "\u00E9te", true}, {"", "a", true},
    };
    // withinOne is true for exactly one insertion, deletion or substitution, and false for equal
    // strings, swaps and a length gap of two. "été" against "éte" is near because the distance is
    // taken over characters: in UTF-8 bytes, "é" is two bytes and the pair would be two edits
    // apart.
    for (const auto& c : cases) EXPECT_EQ(VoiceStats::withinOne(c.a, c.b), c.near) << c.a << " " << c.b;
}

TEST(VoiceProfileStats, PyIsUpper) {
    // pyIsUpper needs at least one cased letter and no lower-case or titlecase ones, and it
    // ignores digits and punctuation. So "A1!" is upper, but "123", "" and the titlecase "ǅ" are
    // not.
    EXPECT_FALSE(VoiceStats::pyIsUpper(""));
    EXPECT_TRUE(VoiceStats::pyIsUpper("ABC"));
    EXPECT_TRUE(VoiceStats::pyIsUpper("A1!"));
    EXPECT_FALSE(VoiceStats::pyIsUpper("123"));
    EXPECT_FALSE(VoiceStats::pyIsUpper("ABc"));
    EXPECT_FALSE(VoiceStats::pyIsUpper("\u01C5"));  // titlecase letter
    EXPECT_TRUE(VoiceStats::pyIsUpper("\u00C9T\u00C9"));
}

TEST(VoiceProfileStats, Shouting) {
    auto shoutRate = [](const Strings& messages) { return VoiceStats::profileStats(messages).shoutRate; };
    // "THIS IS REALLY GREAT" shouts but "THIS IS GREAT" does not. Adding "great" in lower case
    // elsewhere in the corpus stops the first message from shouting, because softCased collects
    // words seen outside capitals. The rate is per 100 messages: "wait!!" and "really?!" both
    // shout through repeated punctuation, giving 100.
    EXPECT_DOUBLE_EQ(shoutRate({"THIS IS GREAT"}), 0);
    EXPECT_DOUBLE_EQ(shoutRate({"THIS IS REALLY GREAT"}), 100);
    EXPECT_DOUBLE_EQ(shoutRate({"THIS IS REALLY GREAT", "great"}), 0);
    EXPECT_DOUBLE_EQ(shoutRate({"NEW API"}), 0);
    EXPECT_DOUBLE_EQ(shoutRate({"wait!!", "really?!"}), 100);
    // Capitals inside a link or a path do not shout.
    EXPECT_DOUBLE_EQ(shoutRate({"see HTTPS://FOO.COM/BAR now"}), 0);
    EXPECT_DOUBLE_EQ(shoutRate({"open /USR/LOCAL today"}), 0);
    // Apostrophes do not count towards the three letters.
    EXPECT_DOUBLE_EQ(shoutRate({"I'D SAY NO"}), 0);
    EXPECT_DOUBLE_EQ(shoutRate({"DON'T STOP"}), 100);
    // softCased lower-cases each word written outside all-capitals. "BIG" appears only in
    // capitals, so it is left out and can still shout.
    const auto soft = VoiceStats::softCased({"Great things", "BIG"});
    EXPECT_TRUE(soft.count("great"));
    EXPECT_TRUE(soft.count("things"));
    EXPECT_FALSE(soft.count("big"));
    EXPECT_TRUE(VoiceStats::isShouting("REALLY BIG", soft));
    EXPECT_FALSE(VoiceStats::isShouting("REALLY GREAT", soft));
}

TEST(VoiceProfileStats, AlsoStacks) {
    // "ALSO" matches regardless of case, but "alsoran" is not the word "also", so the second
    // message has only one "also" and no stack.
    EXPECT_DOUBLE_EQ(VoiceStats::profileStats({"also this. ALSO that"}).alsoStackShare, 1);
    EXPECT_DOUBLE_EQ(VoiceStats::profileStats({"also this alsoran"}).alsoStackShare, 0);
}

TEST(VoiceProfileStats, MoneyPattern) {
    struct Case {
        const char* text;
        std::size_t amounts;
    };
    const Case cases[] = {
        {"$5", 1},         {"$ 5", 1},           {"5dollars", 1},     {"USD 100", 1},    {"usd100", 1},
        {"100 EUR", 1},    {"\u20AC20", 1},      {"20\u20AC", 1},     {"1,000.50 bucks", 1},
        {"5 grand", 1},    {"2 pounds of flour", 1}, {"100 eurozone", 0}, {"xusd 100", 0},
        {"a grand total", 0}, {"$1.5k", 1},      {"no money", 0},     {"5 apples", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(countMatches(VoiceStats::moneyRegex(), c.text), c.amounts) << c.text;
}

TEST(VoiceProfileStats, PathsAndLinks) {
    struct Case {
        const char* text;
        std::size_t paths;
    };
    const Case cases[] = {
        {"see /usr/local/bin now", 1}, {"~/notes.txt", 1}, {"../x/y", 1}, {"./run.sh", 1},
        {"and/or", 0},                 {"a/b", 0},         {"1/2", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(countMatches(VoiceStats::pathRegex(), c.text), c.paths) << c.text;
    const auto st = VoiceStats::profileStats({"read https://example.com/a/b today"});
    // The link splits into the words "https", "example", "com", "a" and "b". With "read" and
    // "today" that makes 7 words, and the one url gives 100 / 7.
    EXPECT_DOUBLE_EQ(st.urlRate, 100.0 / 7);  // the link's own letters are words too
    EXPECT_DOUBLE_EQ(st.pathRate, 0);
    // Paths next to links, before, between and after them.
    const auto mixed = VoiceStats::profileStats({"/etc/x see http://a.io/p/q/tmp/z and www.b.com/c /tmp/y", "~/n"});
    EXPECT_EQ(mixed.vector.nWords, 18);
    EXPECT_DOUBLE_EQ(mixed.pathRate, 300.0 / 18);  // /etc/x, /tmp/y and ~/n
}

TEST(VoiceProfileStats, ListsAndBullets) {
    auto shares = [](const std::string& msg) {
        const auto st = VoiceStats::profileStats({msg});
        return std::pair{st.numberedListShare, st.bulletOrHeadingRate};
    };
    // A numbered list needs at least two numbered items, each followed by text, whether on
    // separate lines or on one line; in "1. 2. x" the first item is empty. Bullets and headings
    // must start a line, leading spaces allowed, and "#" needs a following space, so "a - b" and
    // "#hashtag" do not count.
    EXPECT_EQ(shares("1. a\n2. b").first, 1);
    EXPECT_EQ(shares("1) a 2) b").first, 1);
    EXPECT_EQ(shares("1. 2. x").first, 0);
    EXPECT_EQ(shares("- item").second, 1);
    EXPECT_EQ(shares("x\n  ## Title").second, 1);
    EXPECT_EQ(shares("\u2022item").second, 1);
    EXPECT_EQ(shares("a - b").second, 0);
    EXPECT_EQ(shares("#hashtag").second, 0);
}

TEST(VoiceProfileStats, RatesPerHundredWords) {
    // The 12 words are "a", "b", "c", "d" and "and" from the first message (numbers are not words)
    // plus seven from the second. "(", ";" and "->" each occur once, giving 100 / 12. The two
    // numbers 42 and 7 give 200 / 12, and 12 words over 2 messages is 6 per message.
    const auto st = VoiceStats::profileStats({"a (b); c -> d 42 and 7", "dont dont cant u u u btw"});
    EXPECT_EQ(st.vector.nWords, 12);
    EXPECT_DOUBLE_EQ(st.parenRate, 100.0 / 12);
    EXPECT_DOUBLE_EQ(st.semicolonRate, 100.0 / 12);
    EXPECT_DOUBLE_EQ(st.arrowRate, 100.0 / 12);
    EXPECT_DOUBLE_EQ(st.digitRate, 200.0 / 12);
    EXPECT_DOUBLE_EQ(st.wordsPerMessage, 6);
    EXPECT_EQ(st.droppedApostropheForms, (Counts{{"dont", 2}, {"cant", 1}}));
    EXPECT_EQ(st.shorthand, (Counts{{"u", 3}, {"btw", 1}}));
}

TEST(VoiceProfileStats, RankAndTally) {
    // rank orders by count descending, then by the byte order of the text, so "Z" precedes "a" and
    // the two-byte "é" comes last.
    EXPECT_EQ(VoiceStats::rank({{"b", 1}, {"a", 1}, {"c", 3}, {"\u00E9", 1}, {"Z", 1}}),
              (Counts{{"c", 3}, {"Z", 1}, {"a", 1}, {"b", 1}, {"\u00E9", 1}}));
    // tally keeps first-seen order and counts only the items the predicate accepts. Passing
    // nullptr, as the next test does, counts every item.
    const auto t = VoiceStats::tally({"x", "y", "x", "z", "x"}, [](const std::string& s) { return s != "z"; });
    EXPECT_EQ(t, (std::vector<std::pair<std::string, std::int64_t>>{{"x", 3}, {"y", 1}}));
}

// The tally is a hand-made hash table: hold it to a plain map over enough
// items to grow it many times, with repeats, an empty item, items that share
// prefixes and items larger than its storage blocks.
TEST(VoiceProfileStats, TallyMatchesPlainMapOverManyItems) {
    std::vector<std::string> items;
    // A fixed seed and a linear congruential step make the 200000 items the same on every run.
    // Taking the bits above 33 modulo 60000 yields at most 60000 distinct words, so most of them
    // repeat.
    std::uint64_t x = 12345;
    for (int i = 0; i < 200000; ++i) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        items.push_back(std::string("w").append(std::to_string((x >> 33) % 60000)));
    }
    items.push_back("");
    // 3u << 20 is 3145728 characters.
    items.push_back(std::string(3u << 20, 'a'));
    items.push_back("w1");
    items.push_back(std::string(3u << 20, 'a'));
    items.push_back("");

    // std::map gives the counts, and firstSeen records insertion order, matching the order tally
    // returns.
    std::map<std::string, std::int64_t> counts;
    std::vector<std::string> firstSeen;
    for (const auto& item : items)
        if (counts[item]++ == 0) firstSeen.push_back(item);
    std::vector<std::pair<std::string, std::int64_t>> expected;
    for (const auto& item : firstSeen) expected.emplace_back(item, counts[item]);

    EXPECT_EQ(VoiceStats::tally(items, nullptr), expected);
}

TEST(VoiceProfileStats, SubscriptAndTable) {
    VoiceProfileStats st;
    st.nMessages = 4;
    st.worthShare = 0.25;
    st.vector.commaRate = 2;
    st.openers = {{"so", 3}};
    // These sizes pin how many names the subscript and table accept, so adding a field means
    // updating them.
    EXPECT_EQ(VoiceProfileStats::extraKeys().size(), 18u);
    EXPECT_EQ(VoiceProfileStats::tableKeys().size(), 6u);
    // The subscript looks up snake_case names across the stats and its nested vector
    // ("comma_rate") and returns nullopt for an unknown name. table returns only list-valued
    // fields, so a scalar name gives nullopt.
    EXPECT_EQ(st["n_messages"], 4.0);
    EXPECT_EQ(st["worth_share"], 0.25);
    EXPECT_EQ(st["comma_rate"], 2.0);
    EXPECT_EQ(st["nothing"], std::nullopt);
    EXPECT_EQ(st.table("openers"), (Counts{{"so", 3}}));
    EXPECT_EQ(st.table("n_messages"), std::nullopt);
}
