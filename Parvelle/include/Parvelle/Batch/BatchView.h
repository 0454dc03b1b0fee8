#pragma once
// The content of the "Clean files" window: the list page (totals and status,
// one row per document or an invitation to drop files, the batch commands and
// two notes) or the report page of one document in its place. Files dropped
// anywhere on it go to the queue. It owns no document state: everything it
// shows it reads from the queue, live.

#include <optional>
#include <vector>

#include <QUrl>
#include <QUuid>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include "Parvelle/Cleaning/CleanModel.h"

class QTimer;

namespace Parvelle {

class BatchCleaner;
class BatchRow;
class BatchRowList;
class FileDropTarget;
class DocumentReportView;
class ParvelleButton;
class TextLabel;
class SummaryTiles;

struct BatchViewOptions {
    // The job whose report page shows first; none: the list page.
    std::optional<QUuid> openReport;
    // Every row and the whole report at full height, without scrolling.
    bool designRender = false;
};

class BatchView : public QWidget {
    Q_OBJECT
public:
    using Options = BatchViewOptions;

    explicit BatchView(BatchCleaner& queue, Options options = {}, QWidget* parent = nullptr);
    ~BatchView() override;

    std::optional<QUuid> openReport() const { return openReport_; }
    // Shows the report page of that job (the list page when it names no job).
    void setOpenReport(std::optional<QUuid> id);
    bool isDropTargeted() const;
    // Puts the keyboard focus on the page's main action ("Clean all" while it
    // can run, else "Add files..."; on a report page, that page's).
    void focusMainAction();
    // "Show in Files" could not show this copy: its report page says so.
    void showRevealFailure(const QString& path);
    // What a drop does: the local files to the queue, then the window forward.
    // False (nothing done) when the drop carries no local file.
    bool dropUrls(const QList<QUrl>& urls);

    // --- inspection ---
    QWidget* listPage() const { return list_; }
    QWidget* header() const { return header_; }
    TextLabel* headerLine() const { return headerLine_; }
    SummaryTiles* tiles() const { return tiles_; }
    QWidget* emptyState() const { return empty_; }
    // The rows made so far, in the queue's order (many new jobs get theirs over
    // a few turns of the event loop).
    const std::vector<BatchRow*>& rows() const { return rows_; }
    DocumentReportView* reportPage() const { return report_; }
    ParvelleButton* cleanAllButton() const { return cleanAll_; }
    ParvelleButton* addButton() const { return add_; }
    ParvelleButton* stopButton() const { return stop_; }
    ParvelleButton* clearButton() const { return clear_; }
    ParvelleButton* chooseButton() const { return choose_; }
    QWidget* dropHighlight() const;

signals:
    // "Add files..." or "Choose files...": the open dialog.
    void chooseFilesRequested();
    // Files were dropped: bring the window forward.
    void presentRequested();
    // "Show in Files" on a report page.
    void revealRequested(const QString& path);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void sync();
    void syncPage();
    void syncHeader();
    void syncRows();
    void syncFooter();
    void fitToContent();
    // Scrolls the row of the newest job added into view, once it is laid out.
    void revealNewestRow();

    BatchCleaner& queue_;
    Options options_;
    std::optional<QUuid> openReport_;

    QWidget* list_;
    QWidget* header_;
    QWidget* tilesHost_;
    SummaryTiles* tiles_ = nullptr;
    std::optional<std::pair<CleanSummary, bool>> tilesKey_;
    TextLabel* headerLine_;
    QWidget* rowsHost_;
    BatchRowList* rowsBox_;
    QWidget* empty_;
    std::vector<BatchRow*> rows_;
    ParvelleButton* cleanAll_;
    ParvelleButton* add_;
    ParvelleButton* stop_;
    ParvelleButton* clear_;
    ParvelleButton* choose_;
    DocumentReportView* report_ = nullptr;
    // Rows of jobs that have none yet are to be made on a later turn.
    bool rowsPending_ = false;
    QTimer* moreRows_;
    // The jobs listed when the window was made (their rows are not news), and
    // the row of a job added since that waits to be scrolled into view.
    QSet<QUuid> listedAtStart_;
    QPointer<BatchRow> newestRow_;
    FileDropTarget* drop_;
};

}  // namespace Parvelle
