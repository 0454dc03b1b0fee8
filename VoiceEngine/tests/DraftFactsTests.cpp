#include <gtest/gtest.h>

#include "VoiceEngine/DraftFacts.h"

using namespace VoiceEngine;
using Strings = std::vector<std::string>;

TEST(VoiceFacts, ExtractWorkedExamples) {
    struct Case {
        std::string draft;
        Strings facts;
    };
    const Case cases[] = {
        {"", {}},
        {"... !!! ---", {}},
        {"Call me at 10:30 am", {"10:30 am"}},
        {"we need a database migration", {"database migration"}},
        {"Meet Anna Smith tomorrow", {"Meet Anna Smith"}},
        {"I think Anna agrees", {"Anna"}},
        {"see https://example.com/docs/setup.html for details", {"https://example.com/docs/setup.html"}},
        {"it takes 3 days and two weeks", {"3 days", "two weeks"}},
        {"wait 5 more minutes", {"5 more minutes"}},
        {"about 10 GB free", {"10 GB"}},
        {"pages 5-7 only", {"5-7"}},
        {"we need two", {}},
        {"the first time here", {"first time"}},
        {"ship v1.2.3 on 2024-05-01", {"v1.2.3", "2024-05-01"}},
        {"mail bob@example.com today", {"bob@example.com"}},
        {"open ~/notes/todo.md now", {"~/notes/todo.md"}},
        {"run `make test` first", {"`make test`"}},
        {"Hi Anna, the Kubernetes cluster", {"Kubernetes cluster"}},
        {"he said \"ship it Friday\" loudly", {"\"ship it Friday\""}},
        {"costs $5.00 each", {"$5.00"}},
        {"meet on 3rd March, 2024 at noon", {"3rd March, 2024", "noon"}},
        {"our iPhone build", {"iPhone build"}},  // "build" is no everyday word; the name is part of the compound
        {"our iPhone works", {"iPhone"}},
    };
    for (const auto& c : cases) EXPECT_EQ(VoiceFacts::extract(c.draft), c.facts) << c.draft;
}

TEST(VoiceFacts, DomainTermsAndTheirGuards) {
    // Lower-case specialist words stand alone as domain terms; two in a row make a compound.
    EXPECT_EQ(VoiceFacts::extract("the kubelet is down"), (Strings{"kubelet"}));
    EXPECT_EQ(VoiceFacts::extract("the kubelet restarts"), (Strings{"kubelet restarts"}));
    // Hyphenated words are code facts; their parts are never domain terms.
    EXPECT_EQ(VoiceFacts::extract("a non-kubelet thing"), (Strings{"non-kubelet"}));
    // Never a word ending in "ly", a short word or a capitalised word.
    EXPECT_EQ(VoiceFacts::extract("it went quirkly"), (Strings{}));
    EXPECT_EQ(VoiceFacts::extract("Kubelet rocks"), (Strings{}));
    EXPECT_EQ(VoiceFacts::extract("a zx here"), (Strings{}));
    // A verb cue before the word: no term.
    EXPECT_EQ(VoiceFacts::extract("it was kubelet"), (Strings{}));
    // At most six domain terms, the longest first.
    const auto many = VoiceFacts::extract("kubelet etcd zookeeper kafkaesque grpc protobuf memcached");
    EXPECT_EQ(many.size(), 6u);
    EXPECT_EQ(std::find(many.begin(), many.end(), "etcd"), many.end());
}

TEST(VoiceFacts, SpansAreNotFacts) {
    EXPECT_EQ(VoiceFacts::extract("Hi Anna Smith,\nmeet Bob Jones there"), (Strings{"Bob Jones"}));
}

TEST(VoiceFacts, QuoteClaimsItsWords) {
    const auto facts = VoiceFacts::find("he said \"the kubelet Anna Smith\" ok");
    bool properInside = false, domainInside = false;
    for (const auto& f : facts) {
        if (f.rule == "proper" && f.text == "Anna Smith") properInside = true;
        if (f.rule == "domain") domainInside = true;
    }
    EXPECT_TRUE(properInside);
    EXPECT_FALSE(domainInside);
    EXPECT_EQ(VoiceFacts::extract("he said \"the kubelet Anna Smith\" ok"), (Strings{"\"the kubelet Anna Smith\""}));
}

TEST(VoiceFacts, FindOrderAndPositions) {
    const auto facts = VoiceFacts::find("x  v1.2 y");
    ASSERT_GE(facts.size(), 2u);
    // "v1.2" is both a version and a file name; the version ranks first.
    EXPECT_EQ(facts[0], (VoiceFact{"version", "v1.2", 3, 7}));
    EXPECT_EQ(facts[1].rule, "file");
    // Positions are UTF-16 offsets.
    const auto emoji = VoiceFacts::find("\U0001F600 v2.0");
    ASSERT_FALSE(emoji.empty());
    EXPECT_EQ(emoji[0].start, 3);
    EXPECT_EQ(emoji[0].end, 7);
}

TEST(VoiceFacts, CapKeepsEarlyRulesAndDraftOrder) {
    std::string draft;
    for (int i = 0; i < 25; ++i) draft += "file" + std::to_string(i) + ".txt ";
    const auto facts = VoiceFacts::extract(draft);
    ASSERT_EQ(facts.size(), 20u);
    // The five removed have the highest rank among the facts, then the fewest
    // scalars, earliest first: file0.txt to file4.txt.
    Strings expected;
    for (int i = 5; i < 25; ++i) expected.push_back("file" + std::to_string(i) + ".txt");
    EXPECT_EQ(facts, expected);
}

TEST(VoiceFacts, NormAndAlternatives) {
    EXPECT_EQ(VoiceFacts::norm("a - b"), "a   b");
    EXPECT_EQ(VoiceFacts::norm("It\u2019s \u201CDone\u201D\u2014now"), "it s  done  now");
    EXPECT_EQ(VoiceFacts::norm("$5.00 \t\n x"), "$5.00 x");
    EXPECT_EQ(VoiceFacts::alternatives("3 files"), (Strings{"3 files", "three files"}));
    EXPECT_EQ(VoiceFacts::alternatives("$5.00"), (Strings{"$5.00", "5.00", "5"}));
    EXPECT_EQ(VoiceFacts::alternatives("Two Days"), (Strings{"Two Days", "two days", "2 Days", "2 days"}));
    EXPECT_EQ(VoiceFacts::alternatives("5 to 7 days"), (Strings{"5 to 7 days", "five to seven days", "5-7 days"}));
    EXPECT_EQ(VoiceFacts::swapNumbers("no numbers"), (Strings{}));
}

TEST(VoiceFacts, IsCommon) {
    EXPECT_TRUE(VoiceFacts::isCommon("tested"));
    EXPECT_TRUE(VoiceFacts::isCommon("Changes"));
    EXPECT_TRUE(VoiceFacts::isCommon("replies"));
    EXPECT_TRUE(VoiceFacts::isCommon("making"));
    EXPECT_TRUE(VoiceFacts::isCommon("user's"));
    EXPECT_FALSE(VoiceFacts::isCommon("don't"));  // the stem "don" is no everyday word
    EXPECT_FALSE(VoiceFacts::isCommon("kubelet"));
    EXPECT_EQ(VoiceFacts::common().size(), 2199u);
}

TEST(VoiceFacts, Tokens) {
    const auto toks = VoiceFacts::tokens("Done. Next one\nThen I\u2019ll go");
    ASSERT_EQ(toks.size(), 6u);
    EXPECT_TRUE(toks[0].opens);
    EXPECT_TRUE(toks[1].opens);
    EXPECT_FALSE(toks[2].opens);
    EXPECT_TRUE(toks[3].opens);
    EXPECT_EQ(toks[4].lower, "ill");
    EXPECT_EQ(toks[4].stem, "i");
}

TEST(VoiceFacts, BadInput) {
    EXPECT_TRUE(VoiceFacts::extract(" \t\n\u3000 ").empty());
    EXPECT_EQ(VoiceFacts::extract("https://example.com/a/b?c=1"), (Strings{"https://example.com/a/b?c=1"}));
    std::string big;
    for (int i = 0; big.size() < (1u << 20); ++i)
        big += "The kubelet" + std::to_string(i % 997) + " restarted node" + std::to_string(i) +
               " after 3 minutes; see v1." + std::to_string(i % 50) + " and Anna Smith. ";
    const auto facts = VoiceFacts::extract(big);
    EXPECT_EQ(facts.size(), 20u);
}
