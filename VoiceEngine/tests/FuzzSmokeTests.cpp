// A bounded smoke run of the fuzz targets over generated inputs: mutations
// of seeds that reach the deep paths (nesting, encodings, broken syntax).

#include <gtest/gtest.h>

#include <random>

#include "../fuzz/FuzzTargets.h"

namespace {

std::string mutate(std::string s, std::mt19937& rng, const std::string& alphabet) {
    std::uniform_int_distribution<int> op(0, 3);
    const int steps = 1 + static_cast<int>(rng() % 8);
    for (int i = 0; i < steps; ++i) {
        const std::size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
        const char c = alphabet[rng() % alphabet.size()];
        switch (op(rng)) {
        case 0: s.insert(pos, 1, c); break;
        case 1: if (pos < s.size()) s.erase(pos, 1); break;
        case 2: if (pos < s.size()) s[pos] = c; break;
        default: {
            const std::size_t from = s.empty() ? 0 : rng() % s.size();
            s.insert(pos, s.substr(from, rng() % 16));
        }
        }
    }
    return s;
}

template <typename Target>
void smoke(Target target, const std::vector<std::string>& seeds, const std::string& alphabet, int rounds) {
    std::mt19937 rng(12345);
    for (const auto& seed : seeds) target(reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    for (int i = 0; i < rounds; ++i) {
        std::string input = seeds[static_cast<std::size_t>(i) % seeds.size()];
        for (int depth = 0; depth < 4; ++depth) input = mutate(input, rng, alphabet);
        target(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
}

}  // namespace

TEST(FuzzSmoke, MailAddressParser) {
    const std::vector<std::string> seeds = {
        "John Doe <jdoe@machine.example>",
        "\"Giant; \\\"Big\\\" Box\" <sysservices@example.net>",
        "A Group(Some people):Chris Jones <c@(Chris's host.)public.example>, joe@example.org;",
        "Mary Smith <@node.test:mary@example.net>, , jdoe@test  . example",
        std::string(5000, '(') + std::string(5000, ')') + "a@b",
        "g:g:g:g:g:g:g:g: a@b.c;;;;;;;;",
        "\xC3\xA9 <\xFF@\xFE>",
    };
    smoke(VoiceFuzz::mailAddress, seeds, "()<>@,;:.\"[]\\ \t\r\nabc\xC3", 20000);
}

TEST(FuzzSmoke, MimeDecoder) {
    const std::vector<std::string> seeds = {
        "From x\nFrom: a@b.c\nSubject: =?UTF-8?B?SGVsbG8=?= =?UTF-8?Q?_w=C3=A9?=\nDate: Tue, 5 Mar 24 09:04:09 -0800 "
        "(PST)\nContent-Type: multipart/alternative; boundary=\"b\"\n\npre\n--b\nContent-Type: text/html\n"
        "Content-Transfer-Encoding: quoted-printable\n\n<p>Hi&nbsp;=C3=A9</p>=\n--b\nContent-Type: text/plain; "
        "charset=windows-1252\nContent-Transfer-Encoding: base64\n\nk3F1b3RlZJQ=\n--b--\n",
        "Content-Type: multipart/mixed; boundary=a\n\n--a\nContent-Type: multipart/mixed; boundary=a\n\n--a\n\nx\n",
        "From \n>From \n\n&#x1F600;&#99999999999;&amp;\r\n=\r\n=4",
    };
    smoke(VoiceFuzz::mime, seeds, "=?-\n\r:;\"<>&#abxBQ \t\xE9", 3000);
}
