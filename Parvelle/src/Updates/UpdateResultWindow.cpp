/*
 * Shows the outcome of an update check. UpdateResultView sets a heading and body text for the
 * outcome and shows either the download-page button or the close button. UpdateResultPresenter
 * keeps a single window, reuses it for later results, sizes and centres it, and opens the download
 * page through an opener that callers can replace.
 */
#include "Parvelle/Updates/UpdateResultWindow.h"

#include <QDesktopServices>
#include <QVBoxLayout>

#include "Parvelle/Copy/AppStrings.h"
#include "Parvelle/Design/ButtonStyle.h"
#include "Parvelle/Design/Symbols.h"
#include "Parvelle/Design/TextLabel.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Design/WindowCentering.h"
#include "Parvelle/Platform/WindowPresenting.h"

namespace Parvelle {

namespace {
constexpr int kWidth = 420;
}  // namespace

// The panel width is fixed; its height follows the text and is set by the presenter.
UpdateResultView::UpdateResultView(QWidget* parent) : DialogPanel(kWidth, parent) {
    setObjectName(QStringLiteral("updateResult"));
    QVBoxLayout* stack = content();

    m_body = new TextLabel(QString(), Fonts::ui(Tokens::tBody), paletteColor(&Palette::ink2));
    m_body->setObjectName(QStringLiteral("body"));
    stack->addWidget(m_body);

    m_open = new ParvelleButton(AppStrings::Updates::openDownloadPage, ParvelleButton::Kind::primary,
                                ParvelleButton::Size::regular);
    m_open->setObjectName(QStringLiteral("openButton"));
    m_close = new ParvelleButton(AppStrings::Updates::close, ParvelleButton::Kind::secondary,
                                 ParvelleButton::Size::regular);
    m_close->setObjectName(QStringLiteral("closeButton"));
    addButtonRow({m_open, m_close});

    // Sends the newest item's link, or nothing when the result has no newest item.
    connect(m_open, &QAbstractButton::clicked, this, [this] {
        if (m_result.newest) emit openRequested(m_result.newest->link);
    });
    connect(m_close, &QAbstractButton::clicked, this, &UpdateResultView::closeRequested);
    // Fills the labels from the default result, so the view is never blank.
    setResult(m_result);
}

void UpdateResultView::setResult(const UpdateCheckResult& result) {
    m_result = result;
    using Outcome = UpdateCheckResult::Outcome;
    const QString version = AppStrings::Updates::installedLine(result.installedVersion);
    switch (result.outcome) {
    case Outcome::updateAvailable:
        setHeading(QStringLiteral("arrow.down.app"), paletteColor(&Palette::primary),
                   AppStrings::Updates::availableTitle(result.newest->version.text()));
        m_body->setText(version + u' ' + AppStrings::Updates::neverDownloads);
        break;
    case Outcome::upToDate:
        setHeading(QStringLiteral("checkmark.circle"), paletteColor(&Palette::primary),
                   AppStrings::Updates::upToDateTitle);
        m_body->setText(AppStrings::Updates::upToDateBody(result.installedVersion));
        break;
    case Outcome::failed:
        setHeading(QStringLiteral("exclamationmark.triangle"), paletteColor(&Palette::clay),
                   AppStrings::Updates::failedTitle);
        m_body->setText(AppStrings::Updates::checkFailure(result));
        break;
    }
    // The download page is the only action, and only when there is a new version.
    const bool available = result.outcome == Outcome::updateAvailable;
    m_open->setVisible(available);
    m_close->setVisible(!available);
    // A different text can change the height, so the layout is asked to work out the size again.
    updateGeometry();
}

UpdateResultPresenter::UpdateResultPresenter(std::function<bool(const QUrl&)> openUrl, QObject* parent)
    : QObject(parent), m_openUrl(std::move(openUrl)) {
    // When no opener is given, URLs go to the desktop's default handler.
    if (!m_openUrl) m_openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

UpdateResultPresenter::~UpdateResultPresenter() { delete m_window; }

void UpdateResultPresenter::show(const UpdateCheckResult& result) {
    if (!m_window) {
        auto* window = new UpdateResultView;
        window->setWindowTitle(AppStrings::Updates::resultWindowTitle);
        // The window gets a title bar with only a close button; other window hints are left off.
        window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
        // The window deletes itself when it is closed.
        window->setAttribute(Qt::WA_DeleteOnClose);
        Theme::followSystem(window);
        connect(window, &UpdateResultView::closeRequested, window, &QWidget::close);
        connect(window, &UpdateResultView::openRequested, this, [this, window](const QUrl& page) {
            // Only a web page is ever opened.
            if (page.scheme() == u"https" || page.scheme() == u"http") m_openUrl(page);
            // The window closes whether or not the page was opened.
            window->close();
        });
        m_window = window;
    }
    m_window->setResult(result);
    // The height is fixed to the size hint for the current text, so each result gets a window that
    // fits it.
    m_window->setFixedHeight(m_window->sizeHint().height());
    // Only a window that is not already shown gets centred; a visible one stays where it is.
    if (!m_window->isVisible()) WindowCentering::center(m_window);
    presentWindow(m_window);
}

}  // namespace Parvelle
