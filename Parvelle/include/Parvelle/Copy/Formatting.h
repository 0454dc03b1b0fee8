#pragma once
// Byte counts and dates as the copy shows them. Every result has passed through
// AppStrings::plainSpaces, so it holds ordinary spaces only.

#include <cstdint>
#include <utility>

#include <QDateTime>
#include <QString>

namespace Parvelle::Formatting {

// Decimal units, the way a file's size is shown: "Zero KB", "1 byte", "999 bytes",
// whole KB, MB with one decimal, GB and larger with two; trailing zeros dropped.
QString byteCount(std::int64_t bytes);
// Two counts as byteCount writes them, with as many more decimals as it takes for
// different counts to read differently ("26.214401 MB" and "26.2144 MB").
std::pair<QString, QString> byteCountsApart(std::int64_t a, std::int64_t b);

// The date in the user's locale (ICU's default locale) and the local time zone:
// medium date and short time, such as "Dec 14, 2026, 9:30 AM".
QString mediumDateShortTime(const QDateTime& date);
// Day, full month name and year in the locale's order, such as "14 December 2026".
QString dayMonthYear(const QDateTime& date);

}  // namespace Parvelle::Formatting
