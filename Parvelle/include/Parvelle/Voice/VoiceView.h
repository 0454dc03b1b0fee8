#pragma once
// The content of the Voice window: one page for the coordinator's state, in
// a 704-point column 20 points from the left of the 760-point window, on the
// palette's paper, scrolling vertically when the page is taller than the
// window. Each time it comes on screen it asks the coordinator to refresh.
// Besides the page it keeps what the window remembers while it is open: the
// import choice (with the reading of an export's users or a mailbox's
// senders) and whether the rewrite on show was copied. The refresh it starts
// on coming on screen stops when it is hidden or goes. After an import, the
// page that follows says how many messages it added.

#include <functional>
#include <memory>
#include <string>

#include <QUrl>
#include <QWidget>

#include "Parvelle/Voice/VoiceCoordinating.h"
#include "Parvelle/Voice/VoiceImportChoice.h"

class QScrollArea;
class QVBoxLayout;

namespace Parvelle {

class TextLabel;
class VoiceImportControls;

class VoiceView : public QWidget {
    Q_OBJECT
public:
    static constexpr int windowWidth = 760;
    static constexpr int columnWidth = 704;
    static constexpr int margin = 20;

    struct Environment {
        // The feature the window shows; required.
        std::shared_ptr<VoiceCoordinating> voice;
        // "Copy rewrite": puts the text on the clipboard as plain text and
        // tells clean-on-copy the write is the app's own; whether the
        // clipboard took it.
        std::function<bool(const std::string&)> copyText;
        // "Get Ollama"; empty: the desktop's browser.
        std::function<void(const QUrl&)> openUrl;
        // The open panel of an import source, calling back with the chosen
        // path on OK only; empty: the app's open panel.
        std::function<void(VoiceImportSource, std::function<void(const QString&)>)> choose;
    };

    explicit VoiceView(Environment environment, QWidget* parent = nullptr);
    ~VoiceView() override;

    VoiceCoordinating& voice() const { return *environment_.voice; }
    // The page on show and the state case it was made for.
    QWidget* page() const { return page_; }
    VoiceState::Case pageCase() const { return pageCase_; }
    template <class Page> Page* pageAs() const { return qobject_cast<Page*>(page_); }
    // The import page's controls, when that page is on show.
    VoiceImportControls* importControls() const;
    QScrollArea* scrollArea() const { return scroll_; }
    QWidget* column() const { return column_; }
    const VoiceImportChoice& importChoice() const { return choice_; }
    bool didCopy() const { return didCopy_; }
    // "N messages added" over the page that follows an import; hidden otherwise.
    TextLabel* addedLine() const { return addedLine_; }
    bool showsAddedLine() const { return !addedHost_->isHidden(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    bool update(const VoiceState& state);
    QWidget* makePage(const VoiceState& state);
    QWidget* importPage(const std::optional<VoiceCorpusMeta>& meta);
    QWidget* draftPage();
    QWidget* resultPage(const RewriteResult& result);
    void setDidCopy(bool didCopy);
    void read(VoiceImportSource source, const QString& path);
    void syncAddedLine();
    void stopAppearance();

    Environment environment_;
    QScrollArea* scroll_;
    QWidget* column_;
    QVBoxLayout* columnLayout_;
    QWidget* page_ = nullptr;
    VoiceState::Case pageCase_ = VoiceState::Case::checkingOllama;
    VoiceImportChoice choice_;
    bool didCopy_ = false;
    QWidget* addedHost_;
    TextLabel* addedLine_;
    // The refresh of the last appearance, stopped when the view is hidden or goes.
    std::optional<VoiceRuntime::CancellationToken> appearance_;
};

}  // namespace Parvelle
