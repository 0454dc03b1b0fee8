#pragma once
// One document in the list of the "Clean files" window: its name, a line on
// where it stands or what was found, a state chip, the one command that fits
// the state, and a chevron to its report. A row holds no state of its own: the
// window hands it the job each time the job changes and answers its signals.

#include <QWidget>

#include "Parvelle/Batch/DocumentJob.h"
#include "Parvelle/Design/Palette.h"

namespace Parvelle {

class Panel;
class ParvelleButton;
class PlainButton;
class TextLabel;

// The state as a small capsule: "Queued", "Reading", ... in the state's colours.
class DocumentStateChip : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumWidth = 74;

    explicit DocumentStateChip(DocumentFileState state, QWidget* parent = nullptr);
    void setState(DocumentFileState state);
    DocumentFileState state() const { return state_; }
    QString text() const;

    static QColor ink(DocumentFileState state, const Palette& palette);
    static QColor fill(DocumentFileState state, const Palette& palette);

private:
    DocumentFileState state_;
    Panel* capsule_;
    TextLabel* label_;
};

class BatchRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int commandWidth = 96;

    explicit BatchRow(const DocumentJob& job, QWidget* parent = nullptr);

    // Draws the row for the job as it stands now.
    void setJob(const DocumentJob& job);
    const DocumentJob& job() const { return job_; }

    // The line under the name.
    static QString detail(const DocumentJob& job);

    // --- inspection ---
    TextLabel* nameLabel() const { return name_; }
    TextLabel* detailLabel() const { return detail_; }
    DocumentStateChip* chip() const { return chip_; }
    // The command shown, or null.
    ParvelleButton* command() const;
    PlainButton* chevron() const { return chevron_; }
    // The context menu's items, in order.
    QStringList menuItems() const;

signals:
    void openReportRequested();
    void cleanRequested();
    void cancelRequested();
    void removeRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    DocumentJob job_;
    TextLabel* name_;
    TextLabel* detail_;
    DocumentStateChip* chip_;
    ParvelleButton* stop_;
    ParvelleButton* clean_;
    PlainButton* chevron_;
};

}  // namespace Parvelle
