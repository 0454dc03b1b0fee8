#pragma once
// The words of the clean-options panel: each switch's name, short name and
// reason, the five groups it shows them in, and the note at their head.

#include <optional>
#include <set>
#include <vector>

#include <QString>

#include "Parvelle/Cleaning/CleanModel.h"

namespace Parvelle::CleanOptionCopy {

enum class Group { typography, whitespace, normalisation, lookalikes, deep };

QString label(CleanOptionKey key);
QString short_(CleanOptionKey key);
QString why(CleanOptionKey key);

QString heading(Group group);
QString blurb(Group group);
std::vector<CleanOptionKey> keys(Group group);
// The first group, in case order, that holds the key.
std::optional<Group> group(CleanOptionKey key);

// The short name of the switch that enables a flag; nothing for the default flag.
std::optional<QString> switchName(Flag flag);

// The switches whose only work is a pass over the whole text, so they produce no findings.
const std::set<CleanOptionKey>& prepassOnlyKeys();

inline const QString note = QStringLiteral("The defaults already remove every character that is invisible and doing no work: zero-width characters, byte-order marks, soft hyphens, invisible math operators, bidi overrides, free-floating tag characters and variation selectors, noncharacters, and other format controls. Everything below goes further than that: it either changes text you can see or removes characters that are doing a job, so you decide.");

}  // namespace Parvelle::CleanOptionCopy

namespace Parvelle {
template <> struct RawEnumTable<CleanOptionCopy::Group> {
    static constexpr std::array<std::pair<CleanOptionCopy::Group, std::string_view>, 5> cases{{
        {CleanOptionCopy::Group::typography, "typography"},
        {CleanOptionCopy::Group::whitespace, "whitespace"},
        {CleanOptionCopy::Group::normalisation, "normalisation"},
        {CleanOptionCopy::Group::lookalikes, "lookalikes"},
        {CleanOptionCopy::Group::deep, "deep"},
    }};
};
}  // namespace Parvelle
