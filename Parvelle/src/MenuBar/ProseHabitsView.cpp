/*
 * Turns a prose-habits report into a column of widgets: a lede with word, sentence and paragraph
 * counts, then, unless the text has no words, sections for sentence rhythm as a histogram,
 * per-thousand rates and in-text counts as tables, tells and openers as chips, and observations as
 * cards with a severity stripe. Every widget is built once in the constructor from the report and
 * a text width; heightForWidth and sizeHint report the stacked height of the sections that are not
 * hidden. HabitsDisclosure holds the view inside a Disclosure, builds a new view when the report
 * changes and clears its content when there is no report. The helpers make labels, rounded
 * backdrops and bars that read their colors from the theme palette at paint time.
 */
#include "Parvelle/MenuBar/ProseHabitsView.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/Disclosure.h"
#include "Parvelle/MenuBar/GlyphView.h"
#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Palette.h"
#include "Parvelle/Design/Theme.h"

namespace Parvelle {

// --- pieces ---

double histogramBarWidth(double trackWidth, std::int64_t count, std::int64_t peak) {
    // A count below one gets no bar; otherwise the bar is the count's share of the peak with a
    // 4-pixel floor, so on a 200-pixel track count 3 of peak 12 gives 50, while count 1 of peak
    // 100 gives 2 and is raised to 4; a peak below one is treated as one.
    if (count < 1) return 0;
    const double share = trackWidth * double(count) / double(std::max<std::int64_t>(peak, 1));
    return std::max(4.0, share);
}

QString spokenHabit(const ProseHabit& habit) {
    const QString label = QString::fromStdString(habit.label);
    const QString value = QString::fromStdString(habit.value());
    // Rates are read with the per-thousand heading after the value; other habits are read as just
    // label and value.
    if (std::holds_alternative<ProseHabit::PerThousandWords>(habit.measure))
        return label + QStringLiteral(": ") + value + QLatin1Char(' ') + AppStrings::Habits::perThousandHeading;
    return label + QStringLiteral(": ") + value;
}

namespace {

// Decodes as UTF-8 with the explicit byte length, so the whole string is converted even if it
// holds a null byte.
QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Plain UI-font label that wraps unless told otherwise; the color is a palette member resolved by
// paletteColor.
TextLabel* text(const QString& value, double size, QFont::Weight weight, QColor Palette::*color, bool wraps = true) {
    auto* label = new TextLabel(value, Fonts::ui(size, weight), paletteColor(color));
    label->setWrapping(wraps);
    return label;
}

// Monospaced labels never wrap, so numbers stay on one line.
TextLabel* mono(const QString& value, double size, QFont::Weight weight, QColor Palette::*color) {
    auto* label = new TextLabel(value, Fonts::mono(size, weight), paletteColor(color));
    label->setWrapping(false);
    return label;
}

QVBoxLayout* vstack(QWidget* host, int spacing) {
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Track, bar and border of one histogram row.
class HistogramBar : public QWidget {
public:
    // Fixed at the 12-pixel track height and stretched across whatever width the row gives it.
    HistogramBar(std::int64_t count, std::int64_t peak) : count_(count), peak_(peak) {
        setFixedHeight(12);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Palette& palette = Theme::palette(this);
        const QRectF track(0, 0, width(), 12);
        QPainterPath trackPath;
        trackPath.addRoundedRect(track, 3, 3);
        painter.fillPath(trackPath, palette.paper2);
        // The width is recomputed on each paint, so the bar rescales with the row; the border is
        // inset by half a pixel so the 1-pixel line falls on whole pixels.
        const double w = histogramBarWidth(width(), count_, peak_);
        if (w > 0) {
            QPainterPath bar;
            bar.addRoundedRect(QRectF(0, 0, w, 12), 3, 3);
            painter.fillPath(bar, palette.primary);
        }
        QPainterPath border;
        border.addRoundedRect(track.adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
        painter.strokePath(border, QPen(palette.line, 1));
    }

private:
    std::int64_t count_;
    std::int64_t peak_;
};

// A rounded background with a border, optionally a capsule or with a leading stripe.
class Backdrop : public QWidget {
public:
    Backdrop(QColor Palette::*fill, QColor Palette::*border, double radius, QWidget* parent = nullptr)
        : QWidget(parent), fill_(fill), border_(border), radius_(radius) {}
    // An empty role means no stripe is painted.
    void setStripe(ColorRole stripe) { stripe_ = std::move(stripe); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Palette& palette = Theme::palette(this);
        const QRectF r(rect());
        // A negative radius makes a capsule: a 20-pixel-tall backdrop gets a radius of 10.
        const double radius = radius_ < 0 ? r.height() / 2 : radius_;
        QPainterPath path;
        path.addRoundedRect(r, radius, radius);
        painter.fillPath(path, palette.*fill_);
        if (stripe_) {
            painter.save();
            // Clipping to the rounded shape makes the 3-pixel stripe follow the left corners
            // instead of poking out of them.
            painter.setClipPath(path);
            painter.fillRect(QRectF(0, 0, 3, r.height()), stripe_(palette));
            painter.restore();
        }
        QPainterPath edge;
        // The border's radius shrinks by the same half pixel as its inset rectangle and never
        // drops below zero.
        edge.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, radius - 0.5), std::max(0.0, radius - 0.5));
        painter.strokePath(edge, QPen(palette.*border_, 1));
    }

private:
    QColor Palette::*fill_;
    QColor Palette::*border_;
    double radius_;
    ColorRole stripe_;
};

QWidget* histogramRow(const SentenceRhythm::Bucket& bucket, std::int64_t peak) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The fixed label width makes the bars in every row start at the same x.
    auto* label = text(AppStrings::Habits::bucketLabel(q(bucket.id)), Tokens::tMicro, QFont::Medium, &Palette::ink2, false);
    label->setFixedWidth(static_cast<int>(Tokens::habitBucketColumn));
    layout->addWidget(label);
    layout->addWidget(new HistogramBar(bucket.count, peak), 1, Qt::AlignVCenter);
    auto* count = mono(decimal(bucket.count), Tokens::tMicro, QFont::DemiBold, &Palette::ink);
    count->setFixedWidth(18);
    layout->addWidget(count);
    row->setAccessibleName(AppStrings::Habits::bucketLabel(q(bucket.id)) + QStringLiteral(": ") +
                           AppStrings::Habits::bucketCount(bucket.count));
    row->setObjectName(QStringLiteral("histogramRow"));
    return row;
}

QWidget* glyphChips(const std::vector<std::string>& glyphs) {
    auto* chips = new QWidget;
    // Chips run left to right even under a right-to-left interface.
    chips->setLayoutDirection(Qt::LeftToRight);
    auto* layout = new QHBoxLayout(chips);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    for (const auto& glyph : glyphs) {
        auto* chip = new Backdrop(&Palette::paper2, &Palette::line2, 4);
        auto* inner = new QHBoxLayout(chip);
        inner->setContentsMargins(2, 0, 2, 0);
        inner->addWidget(new GlyphView(GlyphShape::char_, q(glyph), false, GlyphView::Design::default_));
        layout->addWidget(chip);
    }
    chips->setObjectName(QStringLiteral("glyphChips"));
    return chips;
}

QWidget* habitRow(const ProseHabit& habit, double textWidth) {
    auto* row = new QWidget;
    row->setMinimumHeight(28);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(8);
    auto* labelColumn = new QWidget;
    auto* labelRow = new QHBoxLayout(labelColumn);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(4);
    labelRow->addWidget(text(q(habit.label), Tokens::tSmall, QFont::Medium, &Palette::ink, false));
    if (!habit.glyphs.empty()) labelRow->addWidget(glyphChips(habit.glyphs));
    labelRow->addStretch();
    // The label column takes what is left after 16 pixels of row margins, the value column and 8
    // pixels of spacing: with a 300-pixel text width and a 60-pixel value column it gets 216, and
    // it never goes below zero.
    labelColumn->setFixedWidth(std::max(0, static_cast<int>(textWidth - 16 - Tokens::habitValueColumn - 8)));
    layout->addWidget(labelColumn);
    auto* value = mono(q(habit.value()), Tokens::tSmall, QFont::DemiBold, &Palette::ink);
    value->setFixedWidth(static_cast<int>(Tokens::habitValueColumn));
    value->setLayoutDirection(Qt::RightToLeft);
    layout->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
    row->setAccessibleName(spokenHabit(habit));
    row->setObjectName(QStringLiteral("habitRow"));
    return row;
}

QWidget* table(const std::vector<ProseHabit>& habits, double textWidth) {
    auto* card = new Backdrop(&Palette::card, &Palette::line, Tokens::rSm);
    auto* layout = vstack(card, 0);
    bool first = true;
    for (const auto& habit : habits) {
        // A divider goes between rows, never before the first.
        if (!first) layout->addWidget(new Divider);
        first = false;
        layout->addWidget(habitRow(habit, textWidth));
    }
    return card;
}

QWidget* termChip(const ProseTerm& term) {
    // A radius of -1 makes the chip a capsule.
    auto* chip = new Backdrop(&Palette::card, &Palette::line, -1);
    auto* layout = new QHBoxLayout(chip);
    layout->setContentsMargins(7, 3, 7, 3);
    layout->setSpacing(4);
    layout->addWidget(text(q(term.term), Tokens::tMicro, QFont::DemiBold, &Palette::ink2, false));
    layout->addWidget(mono(QStringLiteral("\u00D7") + decimal(term.count), Tokens::tMicro, QFont::Medium, &Palette::ink3));
    chip->setAccessibleName(AppStrings::Habits::termLabel(term));
    chip->setObjectName(QStringLiteral("termChip"));
    // A fixed size keeps the flow layout from squeezing a chip; it wraps whole chips to the next
    // line instead.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

QWidget* termChips(const std::vector<ProseTerm>& terms) {
    auto* host = new QWidget;
    auto* flow = new FlowLayout(4, 4, host);
    // At most maximumChips chips are shown; with n terms over a limit of m, m chips appear
    // followed by a label carrying the count n minus m.
    const std::size_t shown = std::min<std::size_t>(terms.size(), ProseHabitsView::maximumChips);
    for (std::size_t i = 0; i < shown; ++i) flow->addWidget(termChip(terms[i]));
    if (terms.size() > shown) {
        auto* more = text(AppStrings::Habits::more(static_cast<std::int64_t>(terms.size() - shown)), Tokens::tMicro,
                          QFont::DemiBold, &Palette::ink3, false);
        more->setContentsMargins(7, 3, 7, 3);
        more->setObjectName(QStringLiteral("moreTerms"));
        flow->addWidget(more);
    }
    return host;
}

QWidget* observationCard(const ProseObservation& observation) {
    auto* card = new Backdrop(&Palette::card, &Palette::line, Tokens::rSm);
    card->setObjectName(QStringLiteral("observationCard"));
    auto* layout = vstack(card, 2);
    layout->setContentsMargins(9, 9, 12, 9);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(text(q(observation.title), Tokens::tBody, QFont::DemiBold, &Palette::ink), 1, Qt::AlignTop);
    QFont severityFont = Fonts::ui(Tokens::tMicro, QFont::Bold);
    severityFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    // The severity is captured by value in the color lambdas so the accent is looked up in
    // whichever palette is current at paint time.
    const HabitSeverity severity = observation.severity;
    auto* severityLabel = new TextLabel(AppStrings::Habits::severity(severity).toUpper(), severityFont,
                                        [severity](const Palette& p) { return accent(severity, p); });
    severityLabel->setWrapping(false);
    severityLabel->setObjectName(QStringLiteral("severity"));
    top->addWidget(severityLabel, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(text(q(observation.detail), Tokens::tSmall, QFont::Normal, &Palette::ink2));
    card->setAccessibleName(q(observation.title) + QStringLiteral(", ") + AppStrings::Habits::severity(severity) +
                            QStringLiteral(", ") + q(observation.detail));
    card->setStripe([severity](const Palette& p) { return accent(severity, p); });
    return card;
}

// Returns the new section widget and hands back its 8-spaced column through the reference, so the
// constructor can reuse one layout variable for every section.
QWidget* sectionBox(QVBoxLayout*& layout) {
    auto* box = new QWidget;
    layout = vstack(box, 8);
    return box;
}

}  // namespace

ProseHabitsView::ProseHabitsView(const ProseHabitsReport& report, double textWidth, QWidget* parent)
    : QWidget(parent), report_(report), textWidth_(textWidth) {
    setObjectName(QStringLiteral("proseHabitsView"));
    auto* column = vstack(this, static_cast<int>(Tokens::contentSpacing));

    // Lede.
    auto* lede = new QWidget;
    auto* ledeLayout = vstack(lede, 3);
    ledeLayout->addWidget(text(AppStrings::Habits::counts(report.words, report.sentences, report.paragraphs),
                               Tokens::tBody, QFont::DemiBold, &Palette::ink));
    // With no words only the lede and its empty message are built.
    const bool noWords = report.reach == ProseHabitsReport::Reach::noWords;
    if (!noWords) {
        ledeLayout->addWidget(text(AppStrings::Habits::onYourOwnText, Tokens::tMicro, QFont::Normal, &Palette::ink3));
        ledeLayout->addWidget(text(AppStrings::Habits::noScore, Tokens::tMicro, QFont::Normal, &Palette::ink3));
    } else {
        ledeLayout->addWidget(text(AppStrings::Habits::empty, Tokens::tSmall, QFont::Normal, &Palette::ink3));
    }
    column->addWidget(lede);

    if (!noWords) {
        QVBoxLayout* s = nullptr;
        // Rhythm.
        column->addWidget(sectionBox(s));
        s->addWidget(eyebrowLabel(AppStrings::Habits::rhythmHeading));
        if (report.rhythm) {
            auto* bars = new QWidget;
            auto* barsLayout = vstack(bars, 4);
            // One shared peak scales every bar against the largest bucket.
            const auto peak = report.rhythm->peak();
            for (const auto& bucket : report.rhythm->buckets) barsLayout->addWidget(histogramRow(bucket, peak));
            s->addWidget(bars);
            s->addWidget(text(AppStrings::Habits::rhythmSummary(report.rhythm->mean, report.rhythm->variation),
                              Tokens::tSmall, QFont::Medium, &Palette::ink2));
            s->addWidget(text(AppStrings::Habits::rhythmHint, Tokens::tMicro, QFont::Normal, &Palette::ink3));
        } else {
            // Without rhythm data the section shows a too-few message that includes the sentence
            // count.
            s->addWidget(text(AppStrings::Habits::rhythmTooFew(report.sentences), Tokens::tSmall, QFont::Normal, &Palette::ink3));
        }
        // Rates.
        column->addWidget(sectionBox(s));
        s->addWidget(eyebrowLabel(AppStrings::Habits::perThousandHeading));
        if (!report.rates.empty()) s->addWidget(table(report.rates, textWidth));
        else s->addWidget(text(AppStrings::Habits::ratesNeedMoreText(report.words), Tokens::tSmall, QFont::Normal, &Palette::ink3));
        // Counts.
        if (!report.counts.empty()) {
            column->addWidget(sectionBox(s));
            s->addWidget(eyebrowLabel(AppStrings::Habits::inThisTextHeading));
            s->addWidget(table(report.counts, textWidth));
        }
        // Tells.
        column->addWidget(sectionBox(s));
        s->addWidget(eyebrowLabel(AppStrings::Habits::tellsHeading));
        if (!report.tells.empty()) {
            s->addWidget(termChips(report.tells));
            s->addWidget(text(AppStrings::Habits::tellsNote, Tokens::tMicro, QFont::Normal, &Palette::ink3));
        } else {
            s->addWidget(text(AppStrings::Habits::tellsEmpty, Tokens::tSmall, QFont::Normal, &Palette::ink3));
        }
        // Openers.
        column->addWidget(sectionBox(s));
        s->addWidget(eyebrowLabel(AppStrings::Habits::openersHeading));
        if (!report.openers.empty()) s->addWidget(termChips(report.openers));
        else s->addWidget(text(AppStrings::Habits::openersEmpty, Tokens::tSmall, QFont::Normal, &Palette::ink3));
        // Observations.
        column->addWidget(sectionBox(s));
        auto* headingRow = new QHBoxLayout;
        headingRow->setSpacing(8);
        headingRow->addWidget(eyebrowLabel(AppStrings::Habits::observationsHeading));
        headingRow->addStretch();
        if (!report.observations.empty()) {
            auto* counts = text(AppStrings::Habits::observationCounts(report.high, report.medium, report.low),
                                Tokens::tMicro, QFont::DemiBold, &Palette::ink3, false);
            counts->setObjectName(QStringLiteral("observationCounts"));
            headingRow->addWidget(counts);
        }
        s->addLayout(headingRow);
        if (!report.observations.empty()) {
            auto* cards = new QWidget;
            auto* cardsLayout = vstack(cards, 8);
            for (const auto& observation : report.observations) cardsLayout->addWidget(observationCard(observation));
            s->addWidget(cards);
            s->addWidget(text(AppStrings::Habits::observationsNote, Tokens::tMicro, QFont::Normal, &Palette::ink3));
        } else {
            // With no observations, a measured report says none were found, and any other reach
            // says the text was too short.
            const bool measured = report.reach == ProseHabitsReport::Reach::measured;
            s->addWidget(text(measured ? AppStrings::Habits::observationsNone : AppStrings::Habits::observationsTooShort,
                              Tokens::tSmall, QFont::Normal, &Palette::ink2));
        }
    }
    // The trailing stretch has no widget, so heightForWidth leaves it out.
    column->addStretch();
}

int ProseHabitsView::heightForWidth(int width) const {
    // The sections stacked at this width, without the trailing stretch.
    int height = 0;
    int shown = 0;
    // Sums each visible child's height for the width, from heightForWidth when the child supports
    // it and from its size hint otherwise, then adds spacing between shown children: sections of
    // 40, 120 and 60 with spacing 12 give 244.
    for (int i = 0; i < layout()->count(); ++i) {
        QWidget* widget = layout()->itemAt(i)->widget();
        if (!widget || widget->isHidden()) continue;
        const int h = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
        height += h >= 0 ? h : widget->sizeHint().height();
        ++shown;
    }
    if (shown > 1) height += (shown - 1) * layout()->spacing();
    return height;
}

QSize ProseHabitsView::sizeHint() const {
    // Sized for the text width the view was built with.
    const int width = static_cast<int>(textWidth_);
    return QSize(width, heightForWidth(width));
}

QStringList ProseHabitsView::shownTexts() const {
    QStringList texts;
    // Depth-first walk in child order that skips hidden widgets along with everything under them,
    // collects each TextLabel's text and still descends into a label's own children.
    std::function<void(const QWidget*)> walk = [&](const QWidget* widget) {
        for (QObject* child : widget->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w || w->isHidden()) continue;
            if (auto* label = qobject_cast<TextLabel*>(w)) texts << label->text();
            walk(w);
        }
    };
    walk(this);
    return texts;
}

HabitsDisclosure::HabitsDisclosure(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("habitsDisclosure"));
    auto* layout = vstack(this, 0);
    disclosure_ = new Disclosure(AppStrings::Habits::disclosureRow);
    layout->addWidget(disclosure_);
    connect(disclosure_, &Disclosure::toggled, this, &HabitsDisclosure::expansionRequested);
}

void HabitsDisclosure::setExpanded(bool expanded) { disclosure_->setExpanded(expanded); }
bool HabitsDisclosure::isExpanded() const { return disclosure_->isExpanded(); }

void HabitsDisclosure::setReport(const std::optional<ProseHabitsReport>& report) {
    // Returns early when the report is unchanged and a view exists exactly when a report does, so
    // a view is built if one is missing even for the same report.
    if (report == report_ && (view_ != nullptr) == report.has_value()) return;
    report_ = report;
    if (!report) {
        disclosure_->setContent(nullptr);
        view_ = nullptr;
        return;
    }
    // Each new report gets a freshly built view at the popover's text width, replacing the
    // Disclosure's content.
    view_ = new ProseHabitsView(*report, Tokens::popoverText);
    disclosure_->setContent(view_);
}

}  // namespace Parvelle
