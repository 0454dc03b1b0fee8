/*
 * Shows the voice feature one page at a time, in a fixed-width scrolling column chosen by the
 * coordinator's current state. Every stateChanged signal runs sync. When the case is unchanged and
 * update can apply the new state, sync updates the page in place; otherwise it builds a new page
 * with makePage and drops the old one. Page actions call back into the coordinator. Import choices
 * read a mailbox or Slack export asynchronously into choice_, and answers from a superseded
 * reading are ignored. A line counting added messages sits above the page in the ready and
 * corpus-not-ready cases.
 */
#include "Parvelle/Voice/VoiceView.h"

#include <QDesktopServices>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ScrollBar.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Voice/VoiceCoordinator.h"
#include "Parvelle/Voice/VoiceDraftPage.h"
#include "Parvelle/Voice/VoiceImportControls.h"
#include "Parvelle/Voice/VoiceOpenPanel.h"
#include "Parvelle/Voice/VoicePageBlocks.h"
#include "Parvelle/Voice/VoiceResultPage.h"
#include "Parvelle/Voice/VoiceRewritingPage.h"
#include "Parvelle/Voice/VoiceSetupPages.h"

namespace Parvelle {

namespace {

using Case = VoiceState::Case;

// Joins the state's progress with the coordinator's seed and block counts, which the state does
// not carry.
VoiceRewritingPage::Progress progressOf(const VoiceState::Rewriting& rewriting, const VoiceCoordinating& voice) {
    VoiceRewritingPage::Progress progress;
    progress.seedsRun = rewriting.seedsRun;
    progress.seed = rewriting.seed;
    progress.fraction = rewriting.fraction;
    progress.partial = rewriting.partial;
    progress.pass = rewriting.pass;
    progress.seedCount = voice.seedsPerRun();
    progress.blockCount = voice.blocksInRun();
    return progress;
}

std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

// A missing openUrl or choose gets a default: the desktop's URL handler, or a VoiceOpenPanel shown
// over this view's window.
VoiceView::VoiceView(Environment environment, QWidget* parent) : QWidget(parent), environment_(std::move(environment)) {
    setObjectName(QStringLiteral("voiceView"));
    if (!environment_.openUrl) environment_.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    if (!environment_.choose) {
        environment_.choose = [this](VoiceImportSource source, std::function<void(const QString&)> completion) {
            VoiceOpenPanel::begin(source, window(), std::move(completion));
        };
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("voiceScroll"));
    useColumnScroll(scroll_);
    outer->addWidget(scroll_);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("voiceContent"));
    content->setAutoFillBackground(false);
    // A row, so that the column's height is asked at its own width.
    auto* contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(margin, margin, margin, margin);
    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("voiceColumn"));
    // The column keeps columnWidth at any window width. The stretch after it takes the rest of the
    // row, so the column sits at the left.
    column_->setFixedWidth(columnWidth);
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setContentsMargins(0, 0, 0, 0);
    columnLayout_->setSpacing(0);
    // The line after an import, 12 points over the page.
    addedHost_ = new QWidget;
    auto* addedLayout = new QVBoxLayout(addedHost_);
    addedLayout->setContentsMargins(0, 0, 0, static_cast<int>(Tokens::s3));
    addedLine_ = new TextLabel(QString(), Fonts::ui(Tokens::tBody, QFont::DemiBold), paletteColor(&Palette::primaryInk));
    addedLine_->setObjectName(QStringLiteral("addedLine"));
    addedLayout->addWidget(addedLine_);
    // Hidden until syncAddedLine finds an import count and a page that shows it.
    addedHost_->hide();
    columnLayout_->addWidget(addedHost_);
    contentLayout->addWidget(column_, 0, Qt::AlignTop);
    contentLayout->addStretch(1);
    scroll_->setWidget(content);

    VoiceCoordinating* voice = environment_.voice.get();
    connect(voice, &VoiceCoordinating::stateChanged, this, &VoiceView::sync);
    // Draft changes reach the draft page only while it is on show; other pages read the draft when
    // they are next built.
    connect(voice, &VoiceCoordinating::draftChanged, this, [this] {
        if (auto* draft = pageAs<VoiceDraftPage>()) {
            draft->setDraft(utf8(this->voice().draft()));
            draft->setCanRewrite(this->voice().canRewrite());
        }
    });
    connect(voice, &VoiceCoordinating::rewrittenDraftChanged, this, [this] {
        if (auto* rewriting = pageAs<VoiceRewritingPage>()) rewriting->setDraft(utf8(this->voice().rewrittenDraft()));
    });
    connect(voice, &VoiceCoordinating::importAddedChanged, this, &VoiceView::syncAddedLine);
    // Builds the first page now, so the column is never empty.
    sync();
}

// Cancelling here stops the refresh work tied to the token once the view is gone.
VoiceView::~VoiceView() { stopAppearance(); }

void VoiceView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each time the content comes on screen (not when the desktop un-minimises it).
    if (event->spontaneous()) return;
    // Each showing cancels the previous token first, so refreshOnAppear work from an earlier
    // showing stops before a new token starts.
    stopAppearance();
    appearance_.emplace();
    voice().refreshOnAppear(*appearance_);
}

void VoiceView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closed or taken away (not minimised by the desktop): its refresh stops.
    if (!event->spontaneous()) stopAppearance();
}

void VoiceView::stopAppearance() {
    if (appearance_) appearance_->cancel();
    appearance_.reset();
}

void VoiceView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Theme::palette(this).paper);
}

void VoiceView::sync() {
    const VoiceState& state = voice().state();
    // A page of the same case is kept when update can bring it in line, so progress ticks do not
    // rebuild the widgets.
    if (page_ && state.kind() == pageCase_ && update(state)) return;
    QWidget* next = makePage(state);
    if (page_) {
        page_->hide();
        columnLayout_->removeWidget(page_);
        // Later: the old page may be the sender of the signal that led here.
        page_->deleteLater();
    }
    page_ = next;
    // pageCase_ records the case the page was built for; update, importControls and syncAddedLine
    // rely on it.
    pageCase_ = state.kind();
    columnLayout_->addWidget(page_);
    // The added line's visibility depends on the page case, so it is refreshed after every page
    // change.
    syncAddedLine();
}

void VoiceView::syncAddedLine() {
    const auto added = voice().importAdded();
    // The text follows the count even while hidden, so it is already right when a ready or
    // corpus-not-ready page shows it.
    const bool shows = added && (pageCase_ == Case::ready || pageCase_ == Case::corpusNotReady);
    if (added) addedLine_->setText(AppStrings::Voice::messagesAdded(*added));
    addedHost_->setVisible(shows);
}

// Brings the page on show in line with a new state of its own case; false
// when the page has to be made anew.
bool VoiceView::update(const VoiceState& state) {
    // Each cast is to the page type makePage built for this case, because sync calls this only
    // when pageCase_ matches. Result and failed pages are always rebuilt.
    switch (state.kind()) {
    case Case::pullingModel:
        pageAs<VoicePages::Pulling>()->setProgress(state.asPullingModel()->completed, state.asPullingModel()->total);
        return true;
    case Case::corpusNotReady:
        // The import controls sit inside the setup frame, so they are found as a child by type.
        pageAs<VoiceBlocks::SetupFrame>()->findChild<VoiceImportControls*>()->setMeta(state.asCorpusNotReady()->meta);
        return true;
    case Case::importing:
        pageAs<VoiceBlocks::ImportingPage>()->setProgress(state.asImporting()->fraction,
                                                          state.asImporting()->messagesRead);
        return true;
    case Case::rewriting:
        pageAs<VoiceRewritingPage>()->setProgress(progressOf(*state.asRewriting(), voice()));
        return true;
    case Case::result:
    case Case::failed: return false;
    default: return true;  // the other pages show nothing of the state's own
    }
}

QWidget* VoiceView::makePage(const VoiceState& state) {
    VoiceCoordinating* voice = environment_.voice.get();
    // The refresh action captures only the coordinator pointer, not this view.
    auto refresh = [voice] { voice->refresh(); };
    switch (state.kind()) {
    case Case::pullingModel:
        return new VoicePages::Pulling(state.asPullingModel()->completed, state.asPullingModel()->total);
    case Case::corpusNotReady: return importPage(state.asCorpusNotReady()->meta);
    case Case::importing:
        return new VoiceBlocks::ImportingPage(state.asImporting()->fraction, state.asImporting()->messagesRead);
    case Case::rewriting:
        return new VoiceRewritingPage(utf8(voice->rewrittenDraft()), progressOf(*state.asRewriting(), *voice));
    case Case::result: return resultPage(*state.asResult());
    case Case::failed: return VoicePages::failure(state.asFailed()->error, refresh);
    case Case::checkingOllama: return VoiceBlocks::working(AppStrings::Voice::checking);
    case Case::ollamaMissing:
        return VoicePages::ollamaMissing([this] { environment_.openUrl(VoiceCoordinator::ollamaHomepage()); },
                                         refresh);
    case Case::insufficientMemory: return VoicePages::memoryGate();
    case Case::modelMissing: return VoicePages::modelOffer([voice] { voice->downloadModel(); });
    case Case::buildingProfile: return VoiceBlocks::buildingPage();
    case Case::ready: return draftPage();
    case Case::clipboardEmpty: return VoicePages::clipboardEmpty(refresh);
    }
    // Reached only for a case value outside the enumeration; it shows the checking page.
    return VoiceBlocks::working(AppStrings::Voice::checking);
}

QWidget* VoiceView::importPage(const std::optional<VoiceCorpusMeta>& meta) {
    VoiceCoordinating* voice = environment_.voice.get();
    VoiceImportControls::Actions actions;
    // Reading a chosen file goes through this view's read, so its answers land in choice_. The
    // imports themselves go straight to the coordinator.
    actions.read = [this](VoiceImportSource source, const QString& path) { read(source, path); };
    actions.importMessages = [voice](const QString& path, VoiceEngine::VoiceImportFormat format,
                                     const std::optional<std::string>& user) {
        voice->importMessages(path, format, user);
    };
    actions.importPasted = [voice](const QString& text) { voice->importPasted(text); };
    actions.choose = environment_.choose;
    auto* page = new VoiceBlocks::SetupFrame(QStringLiteral("tray.and.arrow.down"), AppStrings::Voice::corpusTitle,
                                             AppStrings::Voice::corpusBody,
                                             new VoiceImportControls(choice_, meta, std::move(actions)));
    page->setObjectName(QStringLiteral("importPanel"));
    return page;
}

QWidget* VoiceView::draftPage() {
    auto* page = new VoiceDraftPage(utf8(voice().draft()), voice().canRewrite());
    connect(page, &VoiceDraftPage::draftEdited, this,
            [this](const std::string& draft) { voice().setDraft(QString::fromStdString(draft)); });
    connect(page, &VoiceDraftPage::rewriteRequested, this, [this] { voice().rewrite(); });
    return page;
}

QWidget* VoiceView::resultPage(const RewriteResult& result) {
    // didCopy_ is passed in so that a rebuilt result page still shows whether the text was copied.
    auto* page = new VoiceResultPage(utf8(voice().rewrittenDraft()), result, didCopy_);
    connect(page, &VoiceResultPage::copyRequested, this, [this, page](const std::string& text) {
        // "Copied" only once the clipboard took the text; otherwise the page says it did not.
        const bool copied = environment_.copyText && environment_.copyText(text);
        setDidCopy(copied);
        page->setCopyFailed(!copied);
    });
    connect(page, &VoiceResultPage::tryAgainRequested, this, [this] {
        // Trying again or going back clears the copied mark, so the next result starts uncopied.
        setDidCopy(false);
        voice().tryAgain();
    });
    connect(page, &VoiceResultPage::backRequested, this, [this] {
        setDidCopy(false);
        voice().backToDraft();
    });
    return page;
}

void VoiceView::read(VoiceImportSource source, const QString& path) {
    QPointer<VoiceView> self(this);
    // Each answer is checked against the reading it started for. The QPointer catches a destroyed
    // view, clearing choice_.reading ends a reading, and a different readNumber marks a newer one.
    // For example, an answer for reading 3 that arrives when readNumber is 4 is dropped.
    const std::uint64_t number = choice_.readNumber;
    // An answer counts only while its reading is the choice's.
    const auto current = [self, number]() -> VoiceView* {
        return self && self->choice_.reading && self->choice_.readNumber == number ? self.data() : nullptr;
    };
    const auto controls = [current]() -> VoiceImportControls* {
        VoiceView* view = current();
        return view ? view->importControls() : nullptr;
    };
    if (source == VoiceImportSource::slack) {
        voice().slackUsers(path, [current, path](VoiceCoordinating::Users users) {
            VoiceView* view = current();
            if (!view) return;
            // Clearing the reading ends it. The users are then stored with their path for the next
            // step, or the export is marked as having none.
            view->choice_.reading.reset();
            if (users.empty()) {
                view->choice_.exportHasNoUsers = true;  // or it could not be read
            } else {
                view->choice_.pendingExport = path;
                view->choice_.exportUsers = std::move(users);
            }
            if (auto* c = view->importControls()) c->choiceChanged();
        });
        return;
    }
    voice().mboxSenders(
        path,
        [controls](double fraction) {
            // Progress reaches the controls only while this reading is current and the import page
            // is on show.
            if (auto* c = controls()) c->setReadFraction(fraction);
        },
        [current, path](VoiceCoordinating::Senders senders) {
            VoiceView* view = current();
            if (!view) return;
            view->choice_.reading.reset();
            if (senders.empty()) {
                // Otherwise the path and its senders are kept together for the import that
                // follows.
                view->choice_.mailboxHasNoSenders = true;
            } else {
                view->choice_.pendingMailbox = path;
                view->choice_.mailboxSenders = std::move(senders);
            }
            if (auto* c = view->importControls()) c->choiceChanged();
        });
}

VoiceImportControls* VoiceView::importControls() const {
    // Null unless the page on show is the corpus-not-ready import page, so callbacks meant for it
    // touch nothing on other pages.
    return page_ && pageCase_ == Case::corpusNotReady ? page_->findChild<VoiceImportControls*>() : nullptr;
}

void VoiceView::setDidCopy(bool didCopy) {
    // Kept in the view as well as on the page, so it survives a rebuild of the result page.
    didCopy_ = didCopy;
    if (auto* result = pageAs<VoiceResultPage>()) result->setDidCopy(didCopy);
}

}  // namespace Parvelle
