#pragma once
// Splits a byte stream into lines at LF, across chunk boundaries. A line is
// handed out only once it is complete, so a multi-byte character split between
// two chunks is never decoded in halves.

#include <string>
#include <string_view>

namespace VoiceRuntime {

class LineSplitter {
public:
    // Calls onLine(std::string_view) for every line the chunk completes,
    // without its LF. Stops early when onLine returns false.
    template <typename OnLine>
    bool feed(std::string_view chunk, OnLine&& onLine) {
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
        return go;
    }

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
    std::string buffer_;
    std::size_t scanFrom_ = 0;
};

}  // namespace VoiceRuntime
