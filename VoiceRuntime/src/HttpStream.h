#pragma once
// A plain HTTP/1.1 exchange over one TCP connection whose body is read as it
// arrives. It keeps exact track of the body's framing (chunked, sized or
// ended by the connection), so that a body cut off by a dropped connection is
// reported as a failure rather than as a complete answer.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QByteArray>

namespace VoiceRuntime {

class HttpResponseParser {
public:
    enum class State { head, body, done, failed };

    // Feeds received bytes. Calls onBody with each piece of decoded body.
    // Returns the state after the bytes.
    State feed(std::string_view bytes, const std::function<void(std::string_view)>& onBody);
    // The connection ended: a body framed by the connection's end is complete,
    // any other unfinished answer failed.
    State endOfStream();

    State state() const { return state_; }
    // Set once the head has been read.
    std::optional<int> status() const { return status_; }

    static QByteArray requestHead(const QByteArray& method, const QByteArray& target, const QByteArray& host,
                                  qsizetype bodyLength, bool hasBody);

private:
    State parseHead();
    State parseBody(const std::function<void(std::string_view)>& onBody);

    enum class Framing { chunked, sized, untilClose };
    enum class ChunkState { size, data, dataEnd, trailer };

    State state_ = State::head;
    std::string buffer_;
    std::optional<int> status_;
    Framing framing_ = Framing::untilClose;
    std::uint64_t remaining_ = 0;
    ChunkState chunkState_ = ChunkState::size;
    std::size_t trailerBytes_ = 0;  // of the trailer lines read so far
};

}  // namespace VoiceRuntime
