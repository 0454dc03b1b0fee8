/*
 * Turns byte counts and dates into display text. byteCount picks bytes, KB, MB or a larger
 * power-of-1000 unit from the size. It rounds half up in integer arithmetic with rounded and
 * prints through scaled, which drops trailing zeros. byteCountsApart adds decimals until two
 * different counts read differently. Dates go through ICU formatters for the default locale, and a
 * failed ICU step or a null formatter gives an empty QString.
 */
#include "Parvelle/Copy/Formatting.h"

#include <algorithm>
#include <memory>
#include <string>

#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include "Parvelle/Copy/AppStrings.h"

namespace Parvelle::Formatting {

namespace {

// value / 10^decimals with trailing zeros (and a bare point) dropped.
std::string scaled(std::int64_t value, int decimals) {
    // Example: scaled(1205, 2) has divisor 100, whole part "12" and remainder "5" padded to "05",
    // giving "12.05"; scaled(1200, 2) drops the fraction "00" and gives "12".
    std::int64_t divisor = 1;
    for (int i = 0; i < decimals; ++i) divisor *= 10;
    std::string text = std::to_string(value / divisor);
    if (decimals == 0) return text;
    std::string fraction = std::to_string(value % divisor);
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return text;
}

// bytes / unit rounded half up to the given number of decimals.
std::int64_t rounded(std::int64_t bytes, std::int64_t unit, int decimals) {
    // step is one unit of the last kept decimal: rounded(1550000, 1000000, 1) uses step 100000 and
    // gives (1550000 + 50000) / 100000 = 16, which scaled prints as 1.6.
    std::int64_t step = unit;
    for (int i = 0; i < decimals; ++i) step /= 10;
    return (bytes + step / 2) / step;
}

QString format(const icu::DateFormat* formatter, const QDateTime& date) {
    if (!formatter) return {};
    icu::UnicodeString out;
    formatter->format(static_cast<UDate>(date.toMSecsSinceEpoch()), out);
    std::string utf8;
    out.toUTF8String(utf8);
    return AppStrings::plainSpaces(QString::fromStdString(utf8));
}

}  // namespace

namespace {

// The digits after the point that a count in this unit can have: as far as whole bytes go.
int mostDecimals(std::int64_t unit) {
    // Counts the zeros of a power of ten: 1000 gives 3, so KB never shows more than three
    // decimals.
    int digits = 0;
    for (; unit > 1; unit /= 10) ++digits;
    return digits;
}

std::string inUnit(std::int64_t bytes, std::int64_t unit, int decimals, const char* name) {
    decimals = std::min(decimals, mostDecimals(unit));
    return scaled(rounded(bytes, unit, decimals), decimals) + " " + name;
}

// byteCount with `extra` more decimals in the unit it picks.
QString byteCount(std::int64_t bytes, int extra) {
    if (bytes < 0) {
        // Negating INT64_MIN would overflow, so it is moved up by one first.
        if (bytes == INT64_MIN) bytes = INT64_MIN + 1;
        return QStringLiteral("-") + byteCount(-bytes, extra);
    }
    if (bytes == 0) return QStringLiteral("Zero KB");
    if (bytes == 1) return QStringLiteral("1 byte");
    if (bytes < 1000) return QString::fromStdString(std::to_string(bytes) + " bytes");
    // A count that rounds to 1000 KB moves up a unit: 999500 bytes rounds to 1000 KB, so it is
    // shown as 1 MB.
    if (rounded(bytes, 1000, 0) < 1000) return QString::fromStdString(inUnit(bytes, 1000, extra, "KB"));
    if (rounded(bytes, 1000000, 1) < 10000) return QString::fromStdString(inUnit(bytes, 1000000, 1 + extra, "MB"));
    const char* units[] = {"GB", "TB", "PB", "EB"};
    std::int64_t unit = 1000000000;
    for (int i = 0; i < 4; ++i) {
        // Each unit is kept while the value stays under 1000.00 in it; EB takes whatever is left.
        if (rounded(bytes, unit, 2) < 100000 || i == 3) return QString::fromStdString(inUnit(bytes, unit, 2 + extra, units[i]));
        unit *= 1000;
    }
    return {};
}

}  // namespace

QString byteCount(std::int64_t bytes) { return byteCount(bytes, 0); }

std::pair<QString, QString> byteCountsApart(std::int64_t a, std::int64_t b) {
    // Every count is exact at 18 more decimals, so two different counts differ by then.
    for (int extra = 0;; ++extra) {
        QString first = byteCount(a, extra), second = byteCount(b, extra);
        // Equal counts stop at once, since no number of decimals could tell them apart.
        if (first != second || a == b || extra == 18) return {std::move(first), std::move(second)};
    }
}

QString mediumDateShortTime(const QDateTime& date) {
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort));
    return format(formatter.get(), date);
}

QString dayMonthYear(const QDateTime& date) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::getDefault();
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return {};
    // The skeleton asks for day, full month name and year, and the generator orders them for the
    // default locale.
    icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"dMMMMy"), status);
    if (U_FAILURE(status)) return {};
    icu::SimpleDateFormat formatter(pattern, locale, status);
    if (U_FAILURE(status)) return {};
    return format(&formatter, date);
}

}  // namespace Parvelle::Formatting
