#pragma once
// The prose-habits report of a text: counts, the sentence-length histogram,
// rates per 1000 words and counts in the text, tell words and stock openers as
// chips, and the observations as cards with a severity stripe. No score: it is
// a pure picture of one report at a given text width.

#include <optional>
#include <vector>

#include <QLayout>
#include <QList>
#include <QWidget>

#include "Parvelle/Cleaning/ProseHabits.h"
#include "Parvelle/Design/FlowLayout.h"

namespace Parvelle {

class Disclosure;

// The width of a histogram bar: none for an empty bucket, else its share of the
// track, never narrower than 4.
double histogramBarWidth(double trackWidth, std::int64_t count, std::int64_t peak);

// The spoken label of a habit row.
QString spokenHabit(const ProseHabit& habit);

class ProseHabitsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumChips = 12;

    ProseHabitsView(const ProseHabitsReport& report, double textWidth, QWidget* parent = nullptr);

    const ProseHabitsReport& report() const { return report_; }
    // The texts shown, top to bottom (headings in their upper-case form), for inspection.
    QStringList shownTexts() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    ProseHabitsReport report_;
    double textWidth_;
};

// The popover's "See your prose habits" row: unfolds the view of the report
// the host hands in (nothing while it has none). The expansion lives in the
// host: a click emits expansionRequested, and the host stores the flag,
// refreshes the report and calls setExpanded/setReport.
class HabitsDisclosure : public QWidget {
    Q_OBJECT
public:
    explicit HabitsDisclosure(QWidget* parent = nullptr);

    void setExpanded(bool expanded);
    bool isExpanded() const;
    // Shows a new view only when the report differs from the one on show.
    void setReport(const std::optional<ProseHabitsReport>& report);
    ProseHabitsView* view() const { return view_; }

signals:
    void expansionRequested(bool expanded);

private:
    Disclosure* disclosure_;
    ProseHabitsView* view_ = nullptr;
    std::optional<ProseHabitsReport> report_;
};

}  // namespace Parvelle
