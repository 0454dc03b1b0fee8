#include "Charsets.h"

#include <array>

#include <unicode/ucnv.h>
#include <unicode/utf16.h>

#include "ImportText.h"
#include "VoiceEngine/Py.h"
#include "common/Unicode.h"

namespace VoiceEngine::VoiceMbox {

bool CharsetDecoder::decode(std::string_view bytes, bool last, std::string& out) {
    if (failed_) return false;
    if (!run(bytes, last, out)) failed_ = true;
    return !failed_;
}

namespace {

// How many bytes at the end of s begin a UTF-8 sequence that s does not
// finish but that the bytes after it could.
std::size_t unfinishedTail(std::string_view s) {
    const std::size_t n = s.size();
    for (std::size_t k = 1; k <= 3 && k <= n; ++k) {
        const auto b = static_cast<unsigned char>(s[n - k]);
        if ((b & 0xC0) == 0x80) continue;
        if (b < 0xC2 || b > 0xF4) return 0;
        const std::size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        if (need <= k) return 0;
        if (k >= 2) {
            const auto c = static_cast<unsigned char>(s[n - k + 1]);
            const unsigned char lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
            const unsigned char hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
            if (c < lo || c > hi) return 0;
        }
        return k;
    }
    return 0;
}

// Well-formed UTF-8 is its own text.
class Utf8Decoder final : public CharsetDecoder {
    bool run(std::string_view bytes, bool last, std::string& out) override {
        if (carry_.empty()) {
            const std::size_t keep = last ? 0 : unfinishedTail(bytes);
            if (!take(bytes.substr(0, bytes.size() - keep), out)) return false;
            carry_.assign(bytes.substr(bytes.size() - keep));
            return true;
        }
        carry_.append(bytes);
        const std::size_t keep = last ? 0 : unfinishedTail(carry_);
        if (!take(std::string_view(carry_).substr(0, carry_.size() - keep), out)) return false;
        carry_.erase(0, carry_.size() - keep);
        return true;
    }
    static bool take(std::string_view bytes, std::string& out) {
        if (!Common::isWellFormedUtf8(bytes)) return false;
        out.append(bytes);
        return true;
    }
    std::string carry_;  // the start of a character whose last bytes are still to come
};

// Each byte is the code point of its value.
class Latin1Decoder final : public CharsetDecoder {
    bool run(std::string_view bytes, bool, std::string& out) override {
        out.reserve(out.size() + bytes.size());
        for (const unsigned char c : bytes) Common::appendUtf8(out, c);
        return true;
    }
};

// The five bytes the code page leaves unassigned map to the C1 controls of
// the same value, as browsers decode them.
class Cp1252Decoder final : public CharsetDecoder {
    static constexpr char32_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    bool run(std::string_view bytes, bool, std::string& out) override {
        out.reserve(out.size() + bytes.size());
        for (const unsigned char c : bytes) Common::appendUtf8(out, c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c);
        return true;
    }
};

// Seven bits only.
class AsciiDecoder final : public CharsetDecoder {
    bool run(std::string_view bytes, bool, std::string& out) override {
        for (const unsigned char c : bytes)
            if (c >= 0x80) return false;
        out.append(bytes);
        return true;
    }
};

// Any other charset, through its ICU converter, which stops at the first
// byte sequence it does not map.
class IcuDecoder final : public CharsetDecoder {
public:
    explicit IcuDecoder(UConverter* converter) : converter_(converter) {}
    ~IcuDecoder() override { ucnv_close(converter_); }
    IcuDecoder(const IcuDecoder&) = delete;
    IcuDecoder& operator=(const IcuDecoder&) = delete;

private:
    bool run(std::string_view bytes, bool last, std::string& out) override {
        const char* source = bytes.data();
        const char* const sourceEnd = source + bytes.size();
        std::array<UChar, 2048> buffer;
        while (true) {
            UChar* target = buffer.data();
            UErrorCode status = U_ZERO_ERROR;
            ucnv_toUnicode(converter_, &target, buffer.data() + buffer.size(), &source, sourceEnd, nullptr, last,
                           &status);
            units_.append(buffer.data(), static_cast<std::size_t>(target - buffer.data()));
            if (status == U_BUFFER_OVERFLOW_ERROR) continue;
            if (U_FAILURE(status)) return false;
            break;
        }
        // A pair cut between two calls waits for its second half.
        std::size_t n = units_.size();
        if (!last && n > 0 && U16_IS_LEAD(units_[n - 1])) --n;
        if (!appendUtf8(std::u16string_view(units_).substr(0, n), out)) return false;
        units_.erase(0, n);
        return true;
    }

    // False for a surrogate that is not half of a pair.
    static bool appendUtf8(std::u16string_view units, std::string& out) {
        for (std::size_t i = 0; i < units.size(); ++i) {
            char32_t cp = units[i];
            if (U16_IS_SURROGATE(cp)) {
                if (!U16_IS_LEAD(cp) || i + 1 >= units.size() || !U16_IS_TRAIL(units[i + 1])) return false;
                cp = static_cast<char32_t>(U16_GET_SUPPLEMENTARY(cp, units[i + 1]));
                ++i;
            }
            Common::appendUtf8(out, cp);
        }
        return true;
    }

    UConverter* converter_;
    std::u16string units_;
};

bool isOneOf(std::string_view label, std::initializer_list<std::string_view> names) {
    for (const auto name : names)
        if (label == name) return true;
    return false;
}

}  // namespace

std::unique_ptr<CharsetDecoder> CharsetDecoder::forLabel(const std::optional<std::string>& charset) {
    const std::string label = importing::lower(Py::strip(charset.value_or("")));
    if (label.empty() || isOneOf(label, {"utf-8", "utf8"})) return std::make_unique<Utf8Decoder>();
    if (isOneOf(label, {"iso-8859-1", "latin-1", "latin1", "iso8859-1"})) return std::make_unique<Latin1Decoder>();
    if (isOneOf(label, {"windows-1252", "cp1252"})) return std::make_unique<Cp1252Decoder>();
    if (isOneOf(label, {"us-ascii", "ascii"})) return std::make_unique<AsciiDecoder>();
    // A label no converter knows is read as UTF-8, which its bytes then have
    // to be.
    if (label.find('\0') != std::string::npos) return std::make_unique<Utf8Decoder>();
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(label.c_str(), &status);
    if (U_FAILURE(status) || !converter) return std::make_unique<Utf8Decoder>();
    if (std::string_view(ucnv_getName(converter, &status)) == "UTF-8") {
        ucnv_close(converter);
        return std::make_unique<Utf8Decoder>();
    }
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) {
        ucnv_close(converter);
        return std::make_unique<Utf8Decoder>();
    }
    return std::make_unique<IcuDecoder>(converter);
}

}  // namespace VoiceEngine::VoiceMbox
