#pragma once
// Splits a byte stream into lines at LF, across chunk boundaries. A line is
// handed out only once it is complete, so a multi-byte character split between
// two chunks is never decoded in halves.

#include <string>
#include <string_view>

namespace VoiceRuntime {

class LineSplitter {
public:
    // The longest line the streams of the model server are read with: far
    // longer than any line they send, short enough that a line that never
    // ends cannot take the memory with it.
    static constexpr std::size_t defaultMaxLine = 16 * 1024 * 1024;

    explicit LineSplitter(std::size_t maxLine = defaultMaxLine) : maxLine_(maxLine) {}

    // Calls onLine(std::string_view) for every line the chunk completes,
    // without its LF. Stops early when onLine returns false, and when the line
    // not yet ended grows past the longest line (overflowed() then says so).
    template <typename OnLine>
    bool feed(std::string_view chunk, OnLine&& onLine) {
        if (overflowed_) {
            return false;
        }
        if (buffer_.size() + chunk.size() > maxLine_ && chunk.find('\n') == std::string_view::npos) {
            return overflow();
        }
        buffer_.append(chunk);
        std::size_t start = 0;
        bool go = true;
        for (;;) {
            const auto lf = buffer_.find('\n', scanFrom_);
            if (lf == std::string::npos) {
                break;
            }
            go = onLine(std::string_view(buffer_).substr(start, lf - start));
            start = lf + 1;
            scanFrom_ = start;
            if (!go) {
                break;
            }
        }
        buffer_.erase(0, start);
        scanFrom_ = go ? buffer_.size() : 0;
        if (go && buffer_.size() > maxLine_) {
            return overflow();
        }
        return go;
    }

    bool overflowed() const { return overflowed_; }

    // Hands out the last line when the stream did not end with LF.
    template <typename OnLine>
    void finish(OnLine&& onLine) {
        if (!buffer_.empty()) {
            std::string last;
            last.swap(buffer_);
            scanFrom_ = 0;
            onLine(std::string_view(last));
        }
    }

private:
    bool overflow() {
        overflowed_ = true;
        buffer_.clear();
        buffer_.shrink_to_fit();
        return false;
    }

    std::size_t maxLine_;
    bool overflowed_ = false;
    std::string buffer_;
    std::size_t scanFrom_ = 0;
};

}  // namespace VoiceRuntime
