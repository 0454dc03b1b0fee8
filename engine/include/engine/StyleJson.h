#pragma once
// JSON form of the style report types, for nlohmann::ordered_json only: the
// key order is part of the form, so a key-sorting document type is refused at
// compile time. Reading is strict: every key is required (except the two
// optional statistics, where null reads as absent), types must match, and a
// failure throws nlohmann's exception.

#include <nlohmann/json.hpp>

#include "engine/Style.h"

namespace ParvelleEngine {

void to_json(nlohmann::ordered_json& j, StyleSeverity v);
void to_json(nlohmann::ordered_json& j, const StyleObservation& v);
void to_json(nlohmann::ordered_json& j, const SentenceHistogram& v);
void to_json(nlohmann::ordered_json& j, const SentenceLengthStats& v);
void to_json(nlohmann::ordered_json& j, const ParagraphShapeStats& v);
void to_json(nlohmann::ordered_json& j, const StyleSummary& v);
void to_json(nlohmann::ordered_json& j, const OrderedCounts& v);
void to_json(nlohmann::ordered_json& j, const StyleReport& v);

void from_json(const nlohmann::ordered_json& j, StyleSeverity& v);
void from_json(const nlohmann::ordered_json& j, StyleObservation& v);
void from_json(const nlohmann::ordered_json& j, SentenceHistogram& v);
void from_json(const nlohmann::ordered_json& j, SentenceLengthStats& v);
void from_json(const nlohmann::ordered_json& j, ParagraphShapeStats& v);
void from_json(const nlohmann::ordered_json& j, StyleSummary& v);
void from_json(const nlohmann::ordered_json& j, OrderedCounts& v);
void from_json(const nlohmann::ordered_json& j, StyleReport& v);

}  // namespace ParvelleEngine
