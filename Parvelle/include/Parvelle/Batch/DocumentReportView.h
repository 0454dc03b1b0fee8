#pragma once
// The report page of one document, shown in the "Clean files" window in place
// of the list: the file's name and facts, a verdict card (headline, count
// tiles, whether a copy was written, with "Show in Files" or "Clean"), the
// text parts that hold findings, every character found, and the prose habits
// of the document's text. A read-only view over the job: the window hands it
// the job again whenever the job changes, and answers its signals.

#include <optional>

#include <QWidget>

#include "Parvelle/Batch/DocumentJob.h"

class QScrollArea;
class QVBoxLayout;

namespace Parvelle {

class Disclosure;
class TextLabel;

struct DocumentReportOptions {
    bool showFindings = false;
    bool showHabits = false;
    // Everything at full height, without a scroll view (the design renders).
    bool designRender = false;
};

class DocumentReportView : public QWidget {
    Q_OBJECT
public:
    using Options = DocumentReportOptions;

    explicit DocumentReportView(const DocumentJob& job, Options options = {}, QWidget* parent = nullptr);

    void setJob(const DocumentJob& job);
    const DocumentJob& job() const { return job_; }

    // Puts the keyboard focus on the page's main action: "Show in Files" once a
    // copy is written, "Clean" while it can be cleaned, else the back control.
    void focusMainAction();

    // "Show in Files" could not show this copy: the page says so, under the
    // button, for as long as the copy it shows is that one.
    void showRevealFailure(const QString& path);

    // The verdict's headline for a report, written or not.
    static QString headline(const DocumentReport& report, bool written);

    // --- inspection ---
    QWidget* header() const { return header_; }
    QWidget* content() const { return content_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The texts shown, top to bottom (not those inside the findings and habits).
    QStringList shownTexts() const;
    Disclosure* findingsDisclosure() const { return findings_; }
    Disclosure* habitsDisclosure() const { return habits_; }

signals:
    void backRequested();
    void cleanRequested();
    // "Show in Files" for the written copy.
    void revealRequested(const QString& path);

protected:
    // The page's paper, as in the window (a design render draws the page alone).
    void paintEvent(QPaintEvent* event) override;

private:
    void build();
    QWidget* verdict(const DocumentReport& report, bool written);
    QWidget* outcome(const DocumentReport& report, bool written);
    QWidget* parts(const DocumentReport& report);

    DocumentJob job_;
    Options options_;
    QVBoxLayout* layout_;
    QWidget* header_ = nullptr;
    QWidget* content_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    // Where the page was scrolled to, brought back once a page built again is
    // laid out (the page is built anew whenever its job changes).
    int scrolledTo_ = 0;
    bool restoring_ = false;
    std::optional<QString> revealFailedFor_;
    Disclosure* findings_ = nullptr;
    Disclosure* habits_ = nullptr;
};

}  // namespace Parvelle
