/*
 * Every reason a document can be turned away is held as one value: a variant of nine small cases,
 * each carrying only its own detail, such as an extension, a byte count with its limit, or a
 * system reason. Equality is defaulted throughout, so two refusals are equal only when they hold
 * the same case with equal fields.
 */
#pragma once
// Why a document could not be analysed, cleaned or written.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace Parvelle {

struct DocumentRefusal {
    struct UnsupportedFormat { std::string extension; bool operator==(const UnsupportedFormat&) const = default; };
    struct NotPortedYet { std::string extension; bool operator==(const NotPortedYet&) const = default; };
    struct TooLarge { std::int64_t bytes = 0; std::int64_t limit = 0; bool operator==(const TooLarge&) const = default; };
    struct Unreadable { std::string reason; bool operator==(const Unreadable&) const = default; };
    struct DamagedPackage { std::string reason; bool operator==(const DamagedPackage&) const = default; };
    struct NotUTF8 { std::optional<std::string> part; bool operator==(const NotUTF8&) const = default; };
    struct CouldNotWrite { std::string reason; bool operator==(const CouldNotWrite&) const = default; };
    struct IsFolder { bool operator==(const IsFolder&) const = default; };
    struct NoFreeName { bool operator==(const NoFreeName&) const = default; };

    // A default-constructed refusal holds the first case, UnsupportedFormat, with an empty
    // extension.
    std::variant<UnsupportedFormat, NotPortedYet, TooLarge, Unreadable, DamagedPackage, NotUTF8, CouldNotWrite,
                 IsFolder, NoFreeName>
        value;

    bool operator==(const DocumentRefusal&) const = default;
};

}  // namespace Parvelle
