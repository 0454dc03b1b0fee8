#pragma once
// Voice: the voice feature's app side (its state, coordinator, stores and
// windows).
//
// The pronoun the voice profile uses for the user. The voice engine writes the
// profile with it; the preferences store it as its raw value.

#include "Parvelle/Support/RawEnum.h"

namespace Parvelle {

enum class VoicePronoun { he, she, they };

template <> struct RawEnumTable<VoicePronoun> {
    static constexpr std::array<std::pair<VoicePronoun, std::string_view>, 3> cases{{
        {VoicePronoun::he, "he"}, {VoicePronoun::she, "she"}, {VoicePronoun::they, "they"},
    }};
};

}  // namespace Parvelle
