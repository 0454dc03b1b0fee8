/*
 * Checks HttpResponseParser by feeding it raw response bytes in slices of several sizes, so that
 * every framing boundary falls inside a slice at least once. The tests compare the final state,
 * the status and the decoded body. They cover chunked, Content-Length, read-until-close and
 * interim 1xx responses, bodies that are cut off, input that is not HTTP, exact matching of the
 * transfer coding and the status, and one size limit for heads and trailers.
 */
#include <gtest/gtest.h>

#include "HttpStream.h"

using VoiceRuntime::HttpResponseParser;
using State = HttpResponseParser::State;

namespace {

// state is the result of the last feed, or of endOfStream when that was called. body is the
// concatenation of every piece the parser passed to its callback.
struct Parsed {
    State state;
    std::optional<int> status;
    std::string body;
};

// Feeds the bytes in pieces of `step`, then ends the stream when asked.
Parsed parse(const std::string& bytes, std::size_t step, bool end) {
    HttpResponseParser parser;
    std::string body;
    State state = State::head;
    // The last slice may be shorter: 10 bytes at a step of 3 go in as 3, 3, 3 and 1.
    for (std::size_t i = 0; i < bytes.size(); i += step) {
        // The callback receives only decoded body bytes; chunk sizes, extensions and trailers
        // never reach it.
        state = parser.feed(std::string_view(bytes).substr(i, step), [&](std::string_view piece) { body += piece; });
    }
    // Without this call, a body that runs until the connection closes stays in the body state
    // forever.
    if (end) {
        state = parser.endOfStream();
    }
    return {state, parser.status(), body};
}

TEST(HttpResponseParser, FramingsAtEveryPieceSize) {
    // The second chunk has an extension (";ext=1") that must be ignored. Its size, hex 1a = 26,
    // covers a space plus the 25 letters. A trailer follows the last chunk.
    const std::string chunked =
        "HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson\r\nTransfer-Encoding: chunked\r\n\r\n"
        "5\r\nhello\r\n1a;ext=1\r\n abcdefghijklmnopqrstuvwxy\r\n0\r\nX-Trailer: 1\r\n\r\n";
    const std::string sized = "HTTP/1.1 404 Not Found\r\ncontent-length: 9\r\n\r\nnot found";
    const std::string untilClose = "HTTP/1.0 200 OK\r\n\r\nall of it";
    // The 100 Continue head is skipped; only the final 200 and its body are reported.
    const std::string interim = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    for (std::size_t step : {1u, 2u, 3u, 7u, 1000u}) {
        EXPECT_EQ(parse(chunked, step, false).state, State::done) << step;
        EXPECT_EQ(parse(chunked, step, false).body, "hello abcdefghijklmnopqrstuvwxy");
        EXPECT_EQ(parse(chunked, step, false).status, 200);
        EXPECT_EQ(parse(sized, step, false).state, State::done);
        EXPECT_EQ(parse(sized, step, false).body, "not found");
        EXPECT_EQ(parse(sized, step, false).status, 404);
        // An HTTP/1.0 answer with no length stays in the body state until endOfStream ends it.
        EXPECT_EQ(parse(untilClose, step, false).state, State::body);
        EXPECT_EQ(parse(untilClose, step, true).state, State::done);
        EXPECT_EQ(parse(untilClose, step, true).body, "all of it");
        EXPECT_EQ(parse(interim, step, false).status, 200);
        EXPECT_EQ(parse(interim, step, false).body, "ok");
    }
}

TEST(HttpResponseParser, CutOffBodiesFail) {
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Each input stops partway through: inside chunk data, before the next size line, after the
    // last chunk but without the closing blank line, 5 of 10 declared bytes, and in the middle of
    // the head. Ending the stream there must fail.
    for (const std::string& cut : {head + "5\r\nhel", head + "5\r\nhello\r\n", head + "5\r\nhello\r\n0\r\n",
                                   std::string("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort"),
                                   std::string("HTTP/1.1 200 OK\r\nContent-Le")}) {
        EXPECT_EQ(parse(cut, 4, true).state, State::failed) << cut;
    }
}

TEST(HttpResponseParser, NotHttpFails) {
    // The inputs are a banner that is not an HTTP status line, a status that is not numeric, a
    // chunk size that is not hex, and a negative Content-Length.
    for (const std::string& bad : {std::string("SSH-2.0-OpenSSH_9.2\r\n\r\n"), std::string("HTTP/1.1 2x0 OK\r\n\r\n"),
                                   std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"),
                                   std::string("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n")}) {
        EXPECT_EQ(parse(bad, 1000, false).state, State::failed) << bad;
    }
    // 70000 bytes with no line end break the head limit and fail even before the stream ends.
    EXPECT_EQ(parse(std::string(70000, 'x'), 1000, false).state, State::failed);
}

TEST(HttpResponseParser, TransferCodingAndStatusMatchExactly) {
    // Only a last coding of exactly "chunked" frames the body in chunks; any
    // other coding runs to the end of the connection, whatever length is given.
    for (const std::string coding : {"notchunked", "chunkedx", "chunked, gzip"}) {
        const std::string answer =
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: " + coding + "\r\nContent-Length: 3\r\n\r\n5\r\nhello\r\n0\r\n\r\n";
        EXPECT_EQ(parse(answer, 1000, false).state, State::body) << coding;
        EXPECT_EQ(parse(answer, 1000, true).body, "5\r\nhello\r\n0\r\n\r\n") << coding;
    }
    // The last coding is matched without regard to case and surrounding spaces, so "gzip, Chunked
    // " still decodes to "ok".
    EXPECT_EQ(parse("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, Chunked \r\n\r\n2\r\nok\r\n0\r\n\r\n", 3, false).body, "ok");
    // The status is three digits and no more.
    EXPECT_EQ(parse("HTTP/1.1 2000 OK\r\nContent-Length: 0\r\n\r\n", 1000, false).state, State::failed);
    // The reason phrase may be missing; the status still parses.
    EXPECT_EQ(parse("HTTP/1.1 200\r\nContent-Length: 0\r\n\r\n", 1000, false).status, 200);
}

TEST(HttpResponseParser, OneLimitForHeadsAndTrailersHoweverTheBytesArrive) {
    const std::string ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
    const std::string longHeader = "X-Long: " + std::string(70000, 'x') + "\r\n";
    // Step 1 sends the long header byte by byte, and 1000000 sends it in one piece. Both must hit
    // the same limit.
    for (std::size_t step : {1u, 4096u, 1000000u}) {
        EXPECT_EQ(parse(ok + longHeader + "\r\nok", step, false).state, State::failed) << step;
        EXPECT_EQ(parse(ok + "X-Short: 1\r\n\r\nok", step, false).state, State::done) << step;
    }
    // A trailer is held to the same limit: one line that never ends, and many
    // short lines.
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n";
    std::string lines;
    while (lines.size() < 70000) lines += "X-Trailer: 1234567890\r\n";
    for (std::size_t step : {7u, 1000000u}) {
        EXPECT_EQ(parse(chunked + std::string(70000, 't'), step, false).state, State::failed) << step;
        EXPECT_EQ(parse(chunked + lines + "\r\n", step, false).state, State::failed) << step;
        EXPECT_EQ(parse(chunked + "X-Trailer: 1\r\n\r\n", step, false).state, State::done) << step;
    }
}

}  // namespace
