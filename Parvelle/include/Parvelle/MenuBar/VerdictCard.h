#pragma once
// What happened to the text in one card (headline, notes, three count tiles),
// the row of tiles on its own, and the popover's verdict section that stacks
// the card, the findings disclosure and the prose-habits disclosure.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include "Parvelle/Cleaning/CleanModel.h"
#include "Parvelle/Design/Surfaces.h"

class QVBoxLayout;

namespace Parvelle {

class Disclosure;
class FindingsList;
class TextLabel;
class TileNumber;

// Past ("removed", "kept") for a clean that was done; future ("to remove",
// "to keep") for what a clean would do.
enum class TileVoice { whatHappened, whatIsThere };

namespace Verdict {
// removed + replaced, saturating instead of overflowing.
std::int64_t changedTotal(const CleanSummary& summary);
QString headline(const CleanResult& result);
QStringList notes(const CleanSummary& summary);
// The spoken label of a tile: "3 removed, hidden".
QString tileAccessibility(std::int64_t value, const QString& label, const QString& detail);
}  // namespace Verdict

class SummaryTiles : public QWidget {
    Q_OBJECT
public:
    SummaryTiles(const CleanSummary& summary, TileVoice voice, QWidget* parent = nullptr);
    // The three tiles, in order (removed, kept, found).
    QList<Panel*> tiles() const { return tiles_; }
    // Their counts, in the same order.
    const std::array<TileNumber*, 3>& numbers() const { return numbers_; }
    std::array<std::int64_t, 3> counts() const;
    // Each count that differs rolls from the one given to its own over `seconds`.
    void rollFrom(const std::array<std::int64_t, 3>& counts, double seconds);
    // Leaves the counts out of the tiles' picture (the tiles keep their place).
    void setCountsHidden(bool hidden);

private:
    QList<Panel*> tiles_;
    std::array<TileNumber*, 3> numbers_{};
};

class VerdictCard : public Panel {
    Q_OBJECT
public:
    explicit VerdictCard(const CleanResult& result, QWidget* parent = nullptr);
    // Nothing found and the text unchanged.
    bool isQuiet() const { return quiet_; }
    QString headline() const;
    QStringList notes() const;
    SummaryTiles* tiles() const { return tiles_; }

private:
    bool quiet_;
    TextLabel* headline_ = nullptr;
    QList<TextLabel*> notes_;
    SummaryTiles* tiles_ = nullptr;
};

// The verdict card, the findings disclosure (when there are findings or only
// formatting changed) and, last, the prose-habits disclosure its host supplies.
class VerdictSection : public QWidget {
    Q_OBJECT
public:
    explicit VerdictSection(QWidget* parent = nullptr);

    void setResult(const CleanResult& result);
    // A new result in place of the one on show, as a change its host animates
    // over `seconds`: returns the section's picture from before the change,
    // for the host to dissolve into the new one. Where the old and the new
    // card both show tiles, the counts are left out of that picture and roll
    // from their old values to the new ones instead.
    QPixmap changeTo(const CleanResult& result, double seconds);
    // Placed after the findings disclosure; ownership passes to the section.
    void setHabitsView(QWidget* habits);
    void setFindingsExpanded(bool expanded);
    bool isFindingsExpanded() const;

    VerdictCard* card() const { return card_; }
    Disclosure* findingsDisclosure() const { return findings_; }
    FindingsList* findingsList() const { return list_; }
    QWidget* habitsView() const { return habits_; }

    // The soft shadow under a card with findings: its colour, the blur's
    // standard deviation and how far down it falls.
    static QColor cardShadowColor();
    static constexpr double cardShadowBlur = 10;
    static constexpr int cardShadowOffset = 4;

signals:
    // The user unfolded or folded the findings.
    void findingsExpandedChanged(bool expanded);

protected:
    // The card's shadow, painted here beneath it rather than as an effect on
    // it: the section's reveal is an effect, and an effect inside another fails to paint.
    void paintEvent(QPaintEvent* event) override;

private:
    // Builds the rows of the findings held back while the list was folded.
    void buildPendingRows();

    QVBoxLayout* layout_;
    VerdictCard* card_ = nullptr;
    Disclosure* findings_;
    FindingsList* list_;
    QWidget* habits_ = nullptr;
    // While the list is folded its rows are not built: the first findings
    // (as many as the list shows), how many there are, and the formatting flag.
    struct PendingRows {
        std::vector<Finding> first;
        std::size_t total = 0;
        bool adjustedFormattingOnly = false;
    };
    std::optional<PendingRows> pending_;
};

}  // namespace Parvelle
