/*
 * Checks how VoiceMailAddress::parseOne picks one sender address out of a header value. It is
 * compared first with Python's email.utils.parseaddr over the shared kHeaders list, then with
 * fixed answers, and last on nesting 200000 levels deep. The Python comparison is skipped when no
 * interpreter is present, but the other two tests run either way. balancedParentheses and
 * stripQuotedNames, which handle comments and quoted names, are checked next to the fixed answers.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ImportTestSupport.h"
#include "VoiceEngine/MailAddress.h"

using namespace VoiceEngine;

namespace {

// RFC 5322 Appendix A examples and hard cases of the address syntax.
const std::vector<std::string> kHeaders = {
    // Appendix A
    "John Doe <jdoe@machine.example>",
    "Mary Smith <mary@example.net>",
    "\"Joe Q. Public\" <john.q.public@example.com>",
    "Mary Smith <mary@x.test>, jdoe@example.org, Who? <one@y.test>",
    "<boss@nil.test>, \"Giant; \\\"Big\\\" Box\" <sysservices@example.net>",
    "Pete <pete@silly.example>",
    "A Group:Ed Jones <c@a.test>,joe@where.test,John <jdoe@one.test>;",
    "Undisclosed recipients:;",
    "Pete(A nice \\) chap) <pete(his account)@silly.test(his host)>",
    "A Group(Some people):Chris Jones <c@(Chris's host.)public.example>, joe@example.org, John <jdoe@one.test> (my "
    "dear friend); (the end of the group)",
    "Joe Q. Public <john.q.public@example.com>",
    "Mary Smith <@node.test:mary@example.net>, , jdoe@test  . example",
    "John Doe <jdoe@machine(comment).  example>",
    "Mary Smith\r\n  \r\n <mary@example.net>",
    "Chris Jones <c@(Chris's host.)public.example>",
    "joe@example.org",
    // Hard cases
    "",
    "   ",
    "a@b.c",
    "a@b.c (comment)",
    "(comment) a@b.c",
    "(outer (inner) still) a@b.c",
    "\"x, (y) @ z\" <a@b.c>",
    "\"unbalanced ) in quotes\" <a@b.c>",
    "a \\( b <a@b.c>",
    "(unclosed a@b.c",
    "a@b.c)",
    "a@[1.2.3.4]",
    "Joe <a@[1.2.3.4]>",
    "x@y@z",
    "a@",
    "Joe <a@b.c> extra words",
    "Joe, Bloggs <a@b.c>",
    "one two",
    "single",
    "<>",
    "Joe <>",
    "g: a@b.c;",
    "g:;",
    "g: a@b.c, d@e.f;",
    "a@b.c, d@e.f",
    "J. R. Bob <bob@x.example>",
    "Bob <bob@x.example >",
    "Bob <bob@x.example",
    "two words@x.example",
    "\"quoted \\\"local\\\" \\\\part\"@x.example",
    "a . b @ c . d",
    "a\t.\tb@c.d",
    "<@r1.x,@r2.y:a@b.c>",
    "\"broken\rquote\" <a@b.c>",
    "(only a comment)",
    "\xC3\xA9mile <\xC3\xA9mile@exampl\xC3\xA9.fr>",
    "a@b.c;",
    ":;",
    "@",
    "<a@b.c",
    "\"\" <a@b.c>",
    "a\\@b@c.d",
    "\"a\" \"b\" <c@d.e>",
    "a.@b.c",
    ".a@b.c",
    "Nested: Inner: a@b.c;;",
};

}  // namespace

TEST(MailAddress, AgreesWithPythonParseaddr) {
    // Without the interpreter there is no reference list to compare with, so the test is skipped
    // rather than failed.
    if (!VoiceTest::hasPython()) GTEST_SKIP() << "no /usr/bin/python3";
    // The whole header list goes to Python as one JSON array in argv[1], and Python prints the
    // addresses back as a JSON array in the same order, so entry i answers kHeaders[i].
    const std::string expected = VoiceTest::python(
        "import email.utils, json, sys\n"
        "hs = json.loads(sys.stdin.read() if False else sys.argv[1])\n"
        "print(json.dumps([email.utils.parseaddr(h)[1] for h in hs]))\n",
        {nlohmann::json(kHeaders).dump()});
    const auto want = nlohmann::json::parse(expected).get<std::vector<std::string>>();
    // If Python dropped or added an entry, the index loop below would pair headers with the wrong
    // answers or read past the end, so the sizes must match first.
    ASSERT_EQ(want.size(), kHeaders.size());
    for (std::size_t i = 0; i < kHeaders.size(); ++i)
        EXPECT_EQ(VoiceMailAddress::parseOne(kHeaders[i]), want[i]) << "header: " << kHeaders[i];
}

// Fixed answers for the main forms, where an empty string means parseOne gives no address: a group
// of two mailboxes, the comma that splits "Joe, Bloggs", a domain literal, an unclosed comment and
// a header that is only a comment.
TEST(MailAddress, ResultsOfTheMainForms) {
    struct Case {
        const char* header;
        const char* address;
    };
    const Case cases[] = {
        {"Pete(A nice \\) chap) <pete(his account)@silly.test(his host)>", "pete@silly.test"},
        {"\"x, (y) @ z\" <a@b.c>", "a@b.c"},
        {"two words@x.example", "two words@x.example"},
        {"\"q\\\"x\"@d.e", "\"q\\\"x\"@d.e"},
        {"<@node.test:mary@example.net>", "mary@example.net"},
        {"g: a@b.c;", "a@b.c"},
        {"g: a@b.c, d@e.f;", ""},
        {"Joe, Bloggs <a@b.c>", ""},
        {"single", "single"},
        {"a@[1.2.3.4]", ""},
        {"(unclosed a@b.c", ""},
        {"Bob <bob@x.example", "bob@x.example"},
        {"(only a comment)", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(VoiceMailAddress::parseOne(c.header), c.address) << c.header;
    // balancedParentheses takes a UTF-32 string; a ")" inside quotes and a backslash-escaped "("
    // do not count, while a bare "(" with no ")" fails.
    EXPECT_TRUE(VoiceMailAddress::balancedParentheses(U"\"a ) b\" (c)"));
    EXPECT_FALSE(VoiceMailAddress::balancedParentheses(U"a ( b"));
    EXPECT_TRUE(VoiceMailAddress::balancedParentheses(U"a \\( b"));
    // Each closed quoted string is removed, including one with an escaped quote inside, but an
    // unclosed quote stays as written, so "x  y" keeps both spaces that stood around the removed
    // name.
    EXPECT_EQ(VoiceMailAddress::stripQuotedNames(U"x \"a\\\"b\" y \"open"), U"x  y \"open");
}

// At a depth of 200000, every answer must still come back: balanced comments are dropped and the
// address is found, while unclosed comments give none.
TEST(MailAddress, DeepNestingEndsWithAResult) {
    const std::size_t depth = 200000;
    const std::string comments = std::string(depth, '(') + std::string(depth, ')') + " a@b.c";
    EXPECT_EQ(VoiceMailAddress::parseOne(comments), "a@b.c");
    // The groups string is "g:" written 200000 times, then the address, then one ";" per group;
    // two levels of groups, as in the shallow case, still give the address.
    std::string groups;
    for (std::size_t i = 0; i < depth; ++i) groups += "g:";
    groups += " a@b.c" + std::string(depth, ';');
    EXPECT_EQ(VoiceMailAddress::parseOne(groups), "");  // too deep to be a sender: no address
    std::string shallow = "g1: g2: a@b.c;;";
    EXPECT_EQ(VoiceMailAddress::parseOne(shallow), "a@b.c");
    const std::string unbalanced = std::string(depth, '(') + "a@b.c";
    EXPECT_EQ(VoiceMailAddress::parseOne(unbalanced), "");
}
