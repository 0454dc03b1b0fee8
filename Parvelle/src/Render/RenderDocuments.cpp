#include "Render/RenderDocuments.h"

#include <algorithm>
#include <map>

#include "Parvelle/Cleaning/EngineCleaner.h"
#include "common/Unicode.h"

namespace Parvelle::DesignRenders {

DocumentReport documentReport(const std::string& text, DocumentKind kind, std::int64_t byteCount,
                              const std::vector<std::pair<std::string, DocumentPartKind>>& parts) {
    DocumentReport report;
    report.kind = kind;
    report.byteCount = byteCount;
    report.result = EngineCleaner().clean(text, CleanOptions::none());

    const auto scalars = static_cast<std::int64_t>(Common::toCodePoints(text).size());
    const auto count = static_cast<std::int64_t>(parts.size());
    const std::int64_t share = std::max<std::int64_t>(1, scalars / std::max<std::int64_t>(1, count));
    std::map<std::string, std::vector<Finding>> byName;
    for (const Finding& finding : report.result.findings) {
        const std::int64_t at = std::min(finding.index / share, count - 1);
        byName[parts[static_cast<std::size_t>(at)].first].push_back(finding);
    }
    for (const auto& [name, role] : parts) report.parts.push_back({name, role, CleanSummary::counting(byName[name])});

    report.changedNodes = 0;
    report.habits = ProseHabits::analyze(text);
    return report;
}

}  // namespace Parvelle::DesignRenders
