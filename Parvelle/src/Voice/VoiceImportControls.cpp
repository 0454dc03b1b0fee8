/*
 * Builds the import controls of the voice page: a counter of stored messages, a source picker, a
 * source-specific area, and a closing note. The user's picks live in the shared VoiceImportChoice
 * rather than in the widgets, so rebuild can throw the source area away and recreate it from the
 * choice at any point. Each rebuild resets the widget pointers to null. The actual work goes
 * through the Actions callbacks: choose opens a chooser, read lists an archive's users or senders,
 * and importMessages or importPasted start an import.
 */
#include "Parvelle/Voice/VoiceImportControls.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QPointer>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/ProgressIndicators.h"
#include "Parvelle/Design/SegmentedPicker.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Voice/VoicePageBlocks.h"
#include "Parvelle/Voice/VoiceText.h"

namespace Parvelle {

namespace {

// These thresholds appear only in the paste note's text.
constexpr int kPasteThresholdMessages = 60;
constexpr int kPasteThresholdWords = 2000;

ParvelleButton* primaryButton(const QString& title) {
    // The object name starts as the title. The choose button renames its own afterwards.
    auto* button = new ParvelleButton(title, ParvelleButton::Kind::primary, ParvelleButton::Size::regular);
    button->setObjectName(title);
    return button;
}

QComboBox* picker(const QString& label, int width) {
    auto* combo = new QComboBox;
    combo->setAccessibleName(label);
    combo->setFixedWidth(width);
    combo->setFont(Fonts::ui(Tokens::tBody));
    combo->setPlaceholderText(QString());
    return combo;
}

// Passing the size explicitly converts every byte of the string, regardless of any terminator.
QString fromStd(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Bytes that are not UTF-8 read as U+FFFD, which is text.
bool isBlank(const std::string& text) { return VoiceText::isBlank(fromStd(text)); }

}  // namespace

VoiceImportControls::VoiceImportControls(VoiceImportChoice& choice,
                                         const std::optional<VoiceEngine::VoiceCorpusMeta>& meta, Actions actions,
                                         QWidget* parent)
    : QWidget(parent), choice_(choice), meta_(meta), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("importControls"));
    auto* layout = VoiceBlocks::column(this, static_cast<int>(Tokens::s3));
    counter_ = VoiceBlocks::counter(meta_);
    layout->addWidget(counter_);

    QStringList titles;
    for (VoiceImportSource source : allVoiceImportSources) titles << VoiceImportSources::title(source);
    picker_ = new SegmentedPicker(titles);
    picker_->setObjectName(QStringLiteral("sourcePicker"));
    picker_->setAccessibleName(AppStrings::Voice::importSection);
    picker_->setFixedWidth(static_cast<int>(Tokens::voicePicker));
    // The cast relies on allVoiceImportSources listing the sources in enum order, because chosen
    // indices are mapped back through that array.
    picker_->setCurrentIndex(static_cast<int>(choice_.source));
    connect(picker_, &SegmentedPicker::chosen, this,
            [this](int index) { chooseSegment(allVoiceImportSources[static_cast<std::size_t>(index)]); });
    layout->addWidget(picker_, 0, Qt::AlignLeft);

    auto* dynamicHost = new QWidget;
    dynamic_ = new QVBoxLayout(dynamicHost);
    dynamic_->setContentsMargins(0, 0, 0, 0);
    dynamic_->setSpacing(0);
    layout->addWidget(dynamicHost);

    closingNote_ = VoiceBlocks::note(AppStrings::Voice::importAppends);
    closingNote_->setObjectName(QStringLiteral("closingNote"));
    layout->addWidget(closingNote_);
    rebuild();
    syncClosingNote();
}

void VoiceImportControls::setMeta(const std::optional<VoiceEngine::VoiceCorpusMeta>& meta) {
    meta_ = meta;
    counter_->setText(VoiceBlocks::counterText(meta_));
    syncClosingNote();
}

void VoiceImportControls::syncClosingNote() {
    // Said once there is something to add to.
    closingNote_->setVisible(meta_ && meta_->messages > 0);
}

void VoiceImportControls::chooseSegment(VoiceImportSource source) {
    // The picker is reset even when the source is unchanged, so it always shows choice_.source.
    picker_->setCurrentIndex(static_cast<int>(source));
    if (source == choice_.source) return;
    choice_.source = source;
    // Cleared before rebuilding, so the new area never shows the previous source's users, senders
    // or progress.
    choice_.clearSourceChoice();
    rebuild();
}

void VoiceImportControls::chooseSource() {
    if (!actions_.choose) return;
    QPointer<VoiceImportControls> self(this);
    // The chooser may answer after these controls are destroyed; the QPointer turns that answer
    // into a no-op.
    actions_.choose(choice_.source, [self](const Path& url) {
        if (self) self->sourceChosen(url);
    });
}

void VoiceImportControls::sourceChosen(const Path& url) {
    // Any users, senders or picks from an earlier choice are dropped first.
    choice_.clearSourceChoice();
    switch (choice_.source) {
    case VoiceImportSource::slack:
    case VoiceImportSource::mail:
        // Read off the main thread: the page shows how far it is meanwhile.
        choice_.reading = url;
        ++choice_.readNumber;
        // A mailbox tells how much of it is read; an export is unpacked first.
        choice_.readFraction = choice_.source == VoiceImportSource::mail ? 0 : -1;
        // The rebuild puts up the progress bar before the read starts.
        rebuild();
        if (actions_.read) actions_.read(choice_.source, url);
        return;
    case VoiceImportSource::textFile:
    case VoiceImportSource::paste:
    case VoiceImportSource::jsonl:
        // Rebuilding removes any leftover picker before the import is handed on.
        rebuild();
        if (actions_.importMessages)
            actions_.importMessages(url, importFormat(choice_.source), std::nullopt);
        return;
    }
}

void VoiceImportControls::choiceChanged() { rebuild(); }

// The fraction is stored even when negative. The bar is updated only when it exists and the
// fraction is real.
void VoiceImportControls::setReadFraction(double fraction) {
    choice_.readFraction = fraction;
    if (readingBar_ && fraction >= 0) readingBar_->setFraction(fraction);
}

QWidget* VoiceImportControls::readingProgress() {
    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("reading"));
    auto* layout = VoiceBlocks::column(host, 0);
    layout->addWidget(VoiceBlocks::working(choice_.source == VoiceImportSource::mail ? AppStrings::Voice::readingSenders
                                                                                      : AppStrings::Voice::readingUsers));
    // Kept so setReadFraction can move the bar in place without rebuilding.
    readingBar_ = new ProgressBar;
    readingBar_->setObjectName(QStringLiteral("readingBar"));
    readingBar_->setMaximumWidth(360);
    if (choice_.readFraction >= 0)
        readingBar_->setFraction(choice_.readFraction);
    else
        readingBar_->setIndeterminate();
    layout->addWidget(readingBar_);
    readingRow_ = host;
    return host;
}

void VoiceImportControls::rebuild() {
    // The old area is hidden and detached now but deleted later. rebuild can be reached from a
    // click on a button inside it, such as through importPicked, and that widget must outlive its
    // own signal.
    if (content_) {
        content_->hide();
        dynamic_->removeWidget(content_);
        content_->deleteLater();
    }
    // Null pointers tell later code that the new area has no such widget.
    chooseButton_ = nullptr;
    userPicker_ = senderPicker_ = nullptr;
    importButton_ = nullptr;
    pasteBox_ = nullptr;
    pasteImport_ = nullptr;
    readingRow_ = nullptr;
    readingBar_ = nullptr;

    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("sourceContent"));
    auto* layout = VoiceBlocks::column(content_, static_cast<int>(Tokens::s3));
    layout->addWidget(guidance());
    // The area stacks, in order: guidance, read progress, warnings, then whichever picker applies.
    if (choice_.reading) layout->addWidget(readingProgress());
    if (choice_.exportHasNoUsers) layout->addWidget(VoiceBlocks::warning(AppStrings::Voice::noUsersFound));
    if (choice_.mailboxHasNoSenders) layout->addWidget(VoiceBlocks::warning(AppStrings::Voice::noSendersFound));
    if (choice_.showsUserPicker()) layout->addWidget(userPickerCard());
    if (choice_.showsSenderPicker()) layout->addWidget(senderPickerCard());
    dynamic_->addWidget(content_);
}

QWidget* VoiceImportControls::guidance() {
    const VoiceImportSource source = choice_.source;
    // Each call creates a new button and wires it to chooseSource.
    auto makeChoose = [this, source] {
        chooseButton_ = primaryButton(VoiceImportSources::chooseTitle(source));
        chooseButton_->setObjectName(QStringLiteral("chooseButton"));
        connect(chooseButton_, &QAbstractButton::clicked, this, &VoiceImportControls::chooseSource);
        return VoiceBlocks::leading(chooseButton_);
    };
    // JSONL gets only the button, with no guidance block around it.
    if (source == VoiceImportSource::jsonl) return makeChoose();

    auto* host = new QWidget;
    host->setObjectName(QStringLiteral("guidance"));
    auto* layout = VoiceBlocks::column(host, static_cast<int>(Tokens::s2));
    switch (source) {
    case VoiceImportSource::slack:
        layout->addWidget(VoiceBlocks::steps({AppStrings::Voice::slackStepOpen, AppStrings::Voice::slackStepRange,
                                              AppStrings::Voice::slackStepWait, AppStrings::Voice::slackStepChoose}));
        layout->addWidget(VoiceBlocks::note(AppStrings::Voice::slackAdminNote));
        layout->addWidget(makeChoose());
        break;
    case VoiceImportSource::mail:
        layout->addWidget(VoiceBlocks::steps({AppStrings::Voice::mailStepSelect, AppStrings::Voice::mailStepExport,
                                              AppStrings::Voice::mailStepChoose}));
        layout->addWidget(VoiceBlocks::note(AppStrings::Voice::pickSenderNote));
        layout->addWidget(makeChoose());
        break;
    case VoiceImportSource::textFile:
        layout->addWidget(VoiceBlocks::note(AppStrings::Voice::textFileNote));
        layout->addWidget(makeChoose());
        break;
    case VoiceImportSource::paste: {
        pasteBox_ = new VoiceBlocks::DraftBox(AppStrings::Voice::pastePlaceholder,
                                              static_cast<int>(Tokens::voicePasteHeight));
        pasteBox_->setText(choice_.pasted);
        layout->addWidget(pasteBox_);
        pasteImport_ = primaryButton(AppStrings::Voice::pasteImport);
        // The import button stays disabled while the paste is blank after trimming.
        pasteImport_->setEnabled(!isBlank(choice_.pasted));
        // Edits keep choice_.pasted current, so the text survives a rebuild.
        connect(pasteBox_, &VoiceBlocks::DraftBox::edited, this, [this](const std::string& text) {
            choice_.pasted = text;
            if (pasteImport_) pasteImport_->setEnabled(!isBlank(text));
        });
        connect(pasteImport_, &QAbstractButton::clicked, this, &VoiceImportControls::importPaste);
        layout->addWidget(VoiceBlocks::leading(pasteImport_));
        layout->addWidget(
            VoiceBlocks::note(AppStrings::Voice::pasteNote(kPasteThresholdMessages, kPasteThresholdWords)));
        break;
    }
    // Already handled by the early return above.
    case VoiceImportSource::jsonl: break;
    }
    return host;
}

QWidget* VoiceImportControls::userPickerCard() {
    auto* content = new QWidget;
    auto* layout = VoiceBlocks::column(content, static_cast<int>(Tokens::s2));
    layout->addWidget(new TextLabel(AppStrings::Voice::pickUserTitle, Fonts::ui(Tokens::tBody, QFont::DemiBold),
                                    paletteColor(&Palette::ink)));
    userPicker_ = picker(AppStrings::Voice::pickUserTitle, static_cast<int>(Tokens::voiceUserPicker));
    userPicker_->setObjectName(QStringLiteral("userPicker"));
    for (const auto& user : choice_.exportUsers) userPicker_->addItem(fromStd(user.name), fromStd(user.id));
    // findData returns -1 when no user has been picked, which leaves the combo box with no
    // selection.
    userPicker_->setCurrentIndex(userPicker_->findData(fromStd(choice_.chosenUser)));
    layout->addWidget(userPicker_, 0, Qt::AlignLeft);
    layout->addWidget(VoiceBlocks::note(AppStrings::Voice::pickUserNote));
    importButton_ = primaryButton(AppStrings::Voice::pickUserConfirm);
    importButton_->setEnabled(!choice_.chosenUser.empty());
    layout->addWidget(VoiceBlocks::leading(importButton_));
    // An index of -1 clears the pick and disables the import button.
    connect(userPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        choice_.chosenUser = index < 0 ? std::string() : userPicker_->itemData(index).toString().toStdString();
        importButton_->setEnabled(!choice_.chosenUser.empty());
    });
    connect(importButton_, &QAbstractButton::clicked, this, &VoiceImportControls::importPicked);
    return VoiceBlocks::pickerCard(content);
}

QWidget* VoiceImportControls::senderPickerCard() {
    auto* content = new QWidget;
    auto* layout = VoiceBlocks::column(content, static_cast<int>(Tokens::s2));
    layout->addWidget(new TextLabel(AppStrings::Voice::pickSenderTitle, Fonts::ui(Tokens::tBody, QFont::DemiBold),
                                    paletteColor(&Palette::ink)));
    senderPicker_ = picker(AppStrings::Voice::pickSenderTitle, static_cast<int>(Tokens::voiceSenderPicker));
    senderPicker_->setObjectName(QStringLiteral("senderPicker"));
    for (const auto& sender : choice_.mailboxSenders)
        senderPicker_->addItem(AppStrings::Voice::senderRow(fromStd(sender.address), sender.messages),
                               fromStd(sender.address));
    senderPicker_->setCurrentIndex(senderPicker_->findData(fromStd(choice_.chosenSender)));
    layout->addWidget(senderPicker_, 0, Qt::AlignLeft);
    layout->addWidget(VoiceBlocks::note(AppStrings::Voice::pickSenderNote));
    // The sender card uses the same confirm title as the user card.
    importButton_ = primaryButton(AppStrings::Voice::pickUserConfirm);
    importButton_->setEnabled(!choice_.chosenSender.empty());
    layout->addWidget(VoiceBlocks::leading(importButton_));
    connect(senderPicker_, &QComboBox::currentIndexChanged, this, [this](int index) {
        choice_.chosenSender = index < 0 ? std::string() : senderPicker_->itemData(index).toString().toStdString();
        importButton_->setEnabled(!choice_.chosenSender.empty());
    });
    connect(importButton_, &QAbstractButton::clicked, this, &VoiceImportControls::importPicked);
    return VoiceBlocks::pickerCard(content);
}

// A Slack export with a user takes precedence over a mailbox with a sender. If neither is
// complete, nothing happens.
void VoiceImportControls::importPicked() {
    Path url;
    std::string user;
    VoiceEngine::VoiceImportFormat format;
    if (choice_.pendingExport && !choice_.chosenUser.empty()) {
        url = *choice_.pendingExport;
        user = choice_.chosenUser;
        format = VoiceEngine::VoiceImportFormat::slackExport;
    } else if (choice_.pendingMailbox && !choice_.chosenSender.empty()) {
        url = *choice_.pendingMailbox;
        user = choice_.chosenSender;
        format = VoiceEngine::VoiceImportFormat::mbox;
    } else {
        return;
    }
    // The picker goes at once, so a second press cannot start the same import.
    choice_.clearSourceChoice();
    rebuild();
    if (actions_.importMessages) actions_.importMessages(url, format, user);
}

void VoiceImportControls::importPaste() {
    if (isBlank(choice_.pasted)) return;
    // Copied before the field is cleared below.
    const std::string text = choice_.pasted;  // as typed, untrimmed
    choice_.pasted.clear();
    if (pasteBox_) pasteBox_->setText(choice_.pasted);
    if (pasteImport_) pasteImport_->setEnabled(false);
    if (actions_.importPasted) actions_.importPasted(fromStd(text));
}

// Gathers the texts of visible labels. It skips the counter, hidden labels, and anything outside
// the current source area except the closing note.
QStringList VoiceImportControls::guidanceTexts() const {
    QStringList texts;
    for (const TextLabel* label : findChildren<TextLabel*>()) {
        if (label == counter_ || !label->isVisibleTo(this)) continue;
        if (content_ && !content_->isAncestorOf(label) && label != closingNote_) continue;
        texts << label->text();
    }
    return texts;
}

}  // namespace Parvelle
