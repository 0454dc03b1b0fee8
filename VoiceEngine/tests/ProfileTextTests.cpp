/*
 * Unit tests for the text VoiceProfile builds from a VoiceProfileStats value. Each section
 * function turns the stats and a pronoun set into sentences, sections() gathers them under
 * headings, render() joins them into one string, and generate() runs the statistics and the
 * rendering in one call. The expected strings pin the thresholds that choose each wording, the
 * rounding of printed numbers, the pronoun forms and the cleaning of tokens quoted from the
 * corpus. A wording change therefore shows up here as a whole-string difference.
 */
#include <gtest/gtest.h>

#include "VoiceEngine/ProfileText.h"

using namespace VoiceEngine;
using namespace VoiceEngine::VoiceProfile;
using Strings = std::vector<std::string>;

namespace {
std::string join(const Strings& body) {
    std::string out;
    // Joins section sentences with single spaces, so a test can search one string for a sentence
    // that may sit anywhere in the body.
    for (const auto& s : body) out += (out.empty() ? "" : " ") + s;
    return out;
}
// One VoicePerson per pronoun, built once and shared by the tests that call section functions
// directly.
const VoicePerson they(VoicePronoun::they), she(VoicePronoun::she), he(VoicePronoun::he);
}  // namespace

TEST(VoiceProfileText, AllZeroStatisticsForThey) {
    const std::string expected =
        "The author, distilled from 0 words of their own messages.\n\n"
        "REGISTER\nChat and notes to people they work with. Blunt, fast, unpolished, thinking out loud. Write to move "
        "work forward or to push back, never to inform an audience and never to perform.\n\n"
        "CASING\nThey capitalise the start of a sentence. Only 0 percent of their sentences begin lowercase. Keep the "
        "casing of names and products as written.\n\n"
        "SPELLING\nApostrophes stay in: about 0 dropped per 1000 words. Do not correct them, and do not manufacture "
        "typos they would not make: fewer than one slip in a message of 0 words is their rate.\n\n"
        "SENTENCES\nMedian 0 words, mean 0, standard deviation 0. The spread is the signal: a short fragment sits next "
        "to a long run-on chained with \"also\", \"and\", \"so\", \"then\". Do not add a topic sentence or a closing "
        "summary.\n\n"
        "PUNCTUATION\nThe connector \" - \" (space hyphen space) is rare, about 0.0 times per 100 words. Commas are "
        "sparse, about 0 per 100 words. Never an em dash. No curly quotes and no ellipsis character: plain \"...\" "
        "when they trail off.\n\n"
        "QUESTIONS\n0 percent of their sentences carry a question mark. They mostly state rather than ask. Do not turn "
        "statements into questions.\n\n"
        "OPENERS THEY ACTUALLY USE\nNo opener repeats often enough to name. Open with the point itself, not with a "
        "formula.\n\n"
        "HABITS\nThey name the concrete thing: about 0.0 numbers per 100 words, so versions, prices, counts and dates "
        "stay in. No bullet points, no headings, no bold. Keep a long message as one block: numbered lists are rare "
        "here.\n\n"
        "NEVER\nGreetings and sign offs. Em dashes, curly quotes and the ellipsis character. \"Happy to help\", \"I "
        "hope this helps\", \"Let me know if you have any questions\", \"Thanks for reaching out\". \"It is not X, it "
        "is Y\". Three item lists for rhythm. delve, seamless, robust, leverage, ensure, streamline, journey, "
        "landscape, comprehensive, meaningful, invaluable. Hedges: arguably, it is worth noting, that said, I would "
        "argue. Emoji and hashtags.\n";
    // With default stats every rate prints as 0, and with no register text the REGISTER body falls
    // back to the chat wording.
    EXPECT_EQ(render(sections(VoiceProfileStats{}, std::nullopt, VoicePronoun::they, std::nullopt)), expected);
    // The empty corpus and a corpus of blank messages give the same text.
    EXPECT_EQ(generate({}, std::nullopt, VoicePronoun::they, std::nullopt), expected);
    // The pronoun may be given either as the enum or as its lower-case name.
    EXPECT_EQ(generate({" ", ""}, std::nullopt, "they", std::nullopt), expected);
}

TEST(VoiceProfileText, PronounsAndPersons) {
    EXPECT_EQ(voicePronoun("she"), VoicePronoun::she);
    // voicePronoun matches names case-sensitively and returns nullopt for anything else, while
    // parseVoicePronoun throws VoicePronounError carrying the rejected text. generate takes the
    // throwing path, so "It" fails there.
    EXPECT_EQ(voicePronoun("She"), std::nullopt);
    EXPECT_THROW(parseVoicePronoun("it"), VoicePronounError);
    try {
        parseVoicePronoun("xe");
    } catch (const VoicePronounError& e) {
        EXPECT_EQ(e.text(), "xe");
    }
    EXPECT_EQ(he.object, "him");
    EXPECT_EQ(she.possessive, "her");
    // Subject() and Possessive() capitalise the stored forms. "they" is plural, which turns
    // "works" into "work" in the register line.
    EXPECT_EQ(they.Subject(), "They");
    EXPECT_EQ(she.Possessive(), "Her");
    EXPECT_TRUE(they.plural);
    EXPECT_THROW(generate({"hi"}, std::nullopt, "It", std::nullopt), VoicePronounError);
}

TEST(VoiceProfileText, FirstLineAndRegister) {
    VoiceProfileStats st;
    st.vector.nWords = 1234;
    // The optional register chooses the noun for the author's writing: "messages" when absent,
    // otherwise "emails" or "written documents".
    EXPECT_EQ(firstLine(st, they, std::nullopt)[0], "The author, distilled from 1234 words of their own messages.");
    EXPECT_EQ(firstLine(st, they, VoiceRegister::email)[0], "The author, distilled from 1234 words of their own emails.");
    EXPECT_EQ(firstLine(st, he, VoiceRegister::docs)[0],
              "The author, distilled from 1234 words of his own written documents.");
    auto registerOf = [](const std::optional<std::string>& text, VoicePronoun p) {
        // Section 1 is REGISTER, and this reads its first sentence.
        return sections(VoiceProfileStats{}, text, p, std::nullopt)[1].body[0];
    };
    EXPECT_EQ(registerOf(std::nullopt, VoicePronoun::she), "Chat and notes to people she works with.");
    EXPECT_EQ(registerOf(std::nullopt, VoicePronoun::they), "Chat and notes to people they work with.");
    // Custom register text is capitalised and given a closing full stop. Placeholders such as
    // "{subject}" are left as written, and text of only spaces falls back to "Chat and notes."
    // without the pronoun clause.
    EXPECT_EQ(registerOf("docs for my colleagues", VoicePronoun::she), "Docs for my colleagues.");
    EXPECT_EQ(registerOf("{subject} writes.", VoicePronoun::she), "{subject} writes.");
    EXPECT_EQ(registerOf("   ", VoicePronoun::she), "Chat and notes.");
}

TEST(VoiceProfileText, RoundingThresholds) {
    struct Case {
        double share;
        const char* startsWith;
    };
    // 0.705 is 70.5 percent, which rounds to 70 (ties to even): not above 70.
    const Case casingCases[] = {
        {0.705, "They capitalise some sentences and not others: 70 percent"},
        {0.715, "They do not capitalise the start of a sentence. 72 percent"},
        {0.30, "They capitalise some sentences and not others: 30 percent"},
        {0.295, "They capitalise some sentences and not others: 30 percent"},  // 29.5 rounds to 30: not below 30
        {0.285, "They capitalise the start of a sentence. Only 28 percent"},
    };
    // The lowercase-start share is printed as a rounded percent and compared with the 30 and 70
    // bounds after rounding. So 0.295 prints 30 and keeps the middle wording, while 0.285 prints
    // 28 and falls below.
    for (const auto& c : casingCases) {
        VoiceProfileStats st;
        st.vector.lowerStartShare = c.share;
        EXPECT_EQ(casing(st, they)[0].rfind(c.startsWith, 0), 0u) << c.share << ": " << casing(st, they)[0];
    }
    struct Dash {
        double rate;
        std::string sentence;
    };
    // The dash rate is printed with one decimal: 0.25 prints 0.2 and 0.65 prints 0.7. 2.04 and
    // 2.06 sit on either side of the step from "regularly" to "workhorse".
    const Dash dashes[] = {
        {0.65, "They reach for the connector \" - \" (space hyphen space) regularly, about 0.7 times per 100 words."},
        {0.25, "The connector \" - \" (space hyphen space) is rare, about 0.2 times per 100 words."},
        {2.04, "They reach for the connector \" - \" (space hyphen space) regularly, about 2.0 times per 100 words."},
        {2.06, "The connector \" - \" (space hyphen space) is their workhorse, about 2.1 times per 100 words."},
    };
    for (const auto& d : dashes) {
        VoiceProfileStats st;
        st.vector.dashConnectorRate = d.rate;
        EXPECT_EQ(punctuation(st, they)[0], d.sentence) << d.rate;
    }
}

TEST(VoiceProfileText, PunctuationLinesTestTheUnroundedRate) {
    auto body = [](double arrow) {
        VoiceProfileStats st;
        st.arrowRate = arrow;
        return join(punctuation(st, they));
    };
    // 0.19 would print as 0.2, yet the arrow sentence is left out, so the arrow threshold is
    // checked on the raw rate rather than the printed one.
    EXPECT_EQ(body(0.19).find("->"), std::string::npos);
    EXPECT_NE(body(0.2).find("\"->\" for consequence, about 0.2 times per 100 words."), std::string::npos);
    VoiceProfileStats st;
    st.parenRate = 0.5;
    st.semicolonRate = 0.25;
    st.vector.commaRate = 4.5;
    // With "she" the verb agrees in the singular, as in "she trails off".
    const std::string text = join(punctuation(st, she));
    EXPECT_NE(text.find("Commas are moderate, about 4 per 100 words."), std::string::npos);  // 4.5 rounds to 4
    EXPECT_NE(text.find("Parentheses for a fast aside, about 0.5 per 100 words."), std::string::npos);
    // A semicolon rate of 0.25 prints as 0.2.
    EXPECT_NE(text.find("Semicolons between answers in a numbered reply, about 0.2 per 100 words."), std::string::npos);
    EXPECT_NE(text.find("when she trails off."), std::string::npos);
}

TEST(VoiceProfileText, ShoutLineComparesThePrintedRate) {
    auto habitsText = [](double shout) {
        VoiceProfileStats st;
        st.shoutRate = shout;
        return join(habits(st, they));
    };
    // Unlike the arrow line, the shout line tests the printed value: 3.04 prints 3.0 and is left
    // out, while 3.06 prints 3.1 and is shown.
    EXPECT_EQ(habitsText(3.04).find("shout"), std::string::npos);
    EXPECT_NE(habitsText(3.06).find("About 3.1 messages per 100 shout, in capitals or repeated punctuation."),
              std::string::npos);
}

TEST(VoiceProfileText, HabitLinesAndBudget) {
    VoiceProfileStats st;
    st.moneyRate = 0.25;  // prints 0.2: below 0.3
    st.challengeShare = 0.2;
    st.challengeOpeners = {{"why", 4}, {"or", 2}};
    st.decisionShare = 0.03;
    st.worthShare = 0.05;
    st.alsoStackShare = 0.11;
    st.urlRate = 0.3;
    st.pathRate = 0.29;
    st.numberedListShare = 0.05;
    st.bulletOrHeadingRate = 0.05;
    st.digitRate = 1.25;
    // A decision share of 3 percent gets a sentence with no figure, and a digit rate of 1.25
    // prints as 1.2. A path rate of 0.29 adds no line, while a url rate of 0.3 does. Lines come in
    // the order the section writes them.
    const Strings expected = {
        "20 percent of her sentences challenge rather than assert, opening \"why\", \"or\".",
        "She states a decision and moves on.",
        "She asks whether something is worth the money or the effort, 5 percent of her sentences.",
        "11 percent of her messages stack unrelated items joined with \"also\".",
        "She names the concrete thing: about 1.2 numbers per 100 words, so versions, prices, counts and dates stay in.",
        "Urls go in as urls, about 0.3 per 100 words.",
        "About 5 percent of her messages are numbered lists, usually answering someone else's list.",
    };
    EXPECT_EQ(habits(st, she), expected);

    auto words = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += (i ? " w" : "w");
        return s;
    };
    // Fixed lines of 60 words; lines of 30, 40 and 20: the first and third fit.
    const std::vector<std::pair<std::string, bool>> lines = {
        {words(30), false}, {words(40), false}, {words(60), true}, {words(20), false}};
    // Fixed lines are always kept, and each other line is added in order while the total stays
    // within the budget. Here 60 + 30 = 90 fits, adding the 40 would make 130 and is skipped, and
    // the 20 brings the total to 110, which fits. Input order is kept.
    EXPECT_EQ(withinHabitsBudget(lines), (Strings{words(30), words(60), words(20)}));
    const std::vector<std::pair<std::string, bool>> heavy = {{words(1), false}, {words(121), true}};
    // A fixed line is kept even when it alone exceeds the budget, and then nothing else fits, not
    // even a one-word line.
    EXPECT_EQ(withinHabitsBudget(heavy), (Strings{words(121)}));
}

TEST(VoiceProfileText, Spelling) {
    VoiceProfileStats st;
    // Expected slips per message are the dropped rate per 1000 words times words per message,
    // divided by 1000: 20 * 50 / 1000 = 1 here, and 5 * 500 / 1000 = 2.5 below. The rate of 20
    // reads "get dropped", while 5 reads "are dropped sometimes".
    st.vector.droppedApostropheRate = 20;
    st.wordsPerMessage = 50;  // one slip per message
    st.droppedApostropheForms = {{"dont", 5}, {"im", 2}};
    st.shorthand = {{"btw", 3}};
    st.typoCandidates = {{"realy", 2}};
    EXPECT_EQ(join(spelling(st, he)),
              "Typos stay in and apostrophes get dropped, about 20 per 1000 words. The forms he writes without one: "
              "\"dont\", \"im\". Shorthand he types: \"btw\". Misspellings he repeats: \"realy\". Do not correct him, "
              "and do not manufacture typos he would not make: about 1 slip in a message of 50 words is his rate.");
    st.vector.droppedApostropheRate = 5;
    st.wordsPerMessage = 500;  // 2.5 slips round to 2
    st.droppedApostropheForms.clear();
    st.shorthand.clear();
    st.typoCandidates.clear();
    // Each list sentence appears only when its list is non-empty, so the cleared lists leave just
    // the rate and the slip sentence.
    EXPECT_EQ(join(spelling(st, she)),
              "Typos stay in and apostrophes are dropped sometimes, about 5 per 1000 words. Do not correct her, and do "
              "not manufacture typos she would not make: about 2 slips in a message of 500 words is her rate.");
}

TEST(VoiceProfileText, Openers) {
    VoiceProfileStats st;
    st.openers = {{"so", 5}, {"i", 9}, {"ok", 2}};
    auto o = openers(st, he);
    EXPECT_EQ(o.heading, "OPENERS HE ACTUALLY USES");
    // Only "so" is named: "ok" at 2 is left out, and so is "i" despite its 9. One opener is
    // followed by "that one", while two are followed by "one of these".
    EXPECT_EQ(o.body, (Strings{"\"so\".", "Open with that one or with the point itself."}));
    st.openers = {{"so", 5}, {"honestly", 3}};
    EXPECT_EQ(openers(st, she).body, (Strings{"\"so\", \"honestly\".", "Open with one of these or with the point itself."}));
    // The first eight candidates all clean to nothing: no opener, even though a ninth would qualify.
    st.openers.clear();
    // A zero-width space cleans to an empty token, so each of these eight yields nothing.
    for (int i = 0; i < 8; ++i) st.openers.push_back({"\u200B", 3});
    st.openers.push_back({"right", 3});
    EXPECT_EQ(openers(st, they).body[0], "No opener repeats often enough to name. Open with the point itself, not with a formula.");
    EXPECT_EQ(openers(st, they).heading, "OPENERS THEY ACTUALLY USE");
}

TEST(VoiceProfileText, CleanTokenAndQuotedList) {
    EXPECT_EQ(cleanToken("it\u2019s"), "it's");
    EXPECT_EQ(cleanToken("a\u200Bb"), "ab");
    // cleanToken maps curly quotes and apostrophes to straight ones, the ellipsis to "..." and the
    // em dash to "-". It turns NEL into a newline and drops zero-width and variation-selector
    // characters, noncharacters and private-use code points, then trims whitespace, including the
    // no-break space, from the ends.
    EXPECT_EQ(cleanToken("\u201Cx\u201D\u2026 \u2014 y\uFE0F\U000E0100"), "\"x\"... - y");
    EXPECT_EQ(cleanToken("\u00A0 a\u0085b\tc \uFFFE\U0010FFFF\uE000"), "a\nb\tc");
    // quotedList reads at most 4 items, cleans each one and skips any that come out empty or
    // contain a double quote. So only "it's" and "ok" survive, and "late", the fifth item, is
    // never read.
    EXPECT_EQ(quotedList(Strings{"it\u2019s", "\u200B", "say \u201Chi\u201D", "ok", "late"}, 4), "\"it's\", \"ok\"");
    EXPECT_EQ(quotedList(Strings{}, 4), "");
    // capitalize upper-cases the first character with full case mapping, so "ß" becomes "SS", and
    // lower-cases the rest, so "É" becomes "é".
    EXPECT_EQ(capitalize("\u00DFtra\u00C9"), "SStra\u00E9");
    EXPECT_EQ(capitalize(""), "");
}

TEST(VoiceProfileText, RenderedTextHasCleanEnds) {
    const std::string text = generate({"\u2014 hello THERE\u2026 it\u2019s fine?", "\u200Bso so so. so. so."},
                                      std::string(" \u200B"), VoicePronoun::he, VoiceRegister::chat);
    ASSERT_FALSE(text.empty());
    // The rendered text ends in exactly one newline and starts with no space, and no curly
    // apostrophe or zero-width space from the corpus or the register text survives.
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text[text.size() - 2], '\n');
    EXPECT_NE(text.front(), ' ');
    EXPECT_EQ(text.find("\u2019"), std::string::npos);
    EXPECT_EQ(text.find("\u200B"), std::string::npos);
    // A section with an empty heading emits only its body, and sections are separated by a blank
    // line. The leading spaces of the text are removed, while trailing spaces on the line stay.
    EXPECT_EQ(render({{"", {"  a  "}}, {"H", {"b"}}}), "a  \n\nH\nb\n");
}
