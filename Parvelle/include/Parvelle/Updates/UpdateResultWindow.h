#pragma once
// The window that tells the outcome of an update check: a new version (its
// one action opens the download page in the browser; nothing is downloaded),
// up to date, or why the check did not finish. Built when the first result is
// shown; a later result replaces what the open window says.

#include <QPointer>
#include <QUrl>
#include "Parvelle/Design/DialogPanel.h"
#include <functional>

#include "Parvelle/Updates/AppcastUpdater.h"

namespace Parvelle {

class ParvelleButton;
class TextLabel;

class UpdateResultView : public DialogPanel {
    Q_OBJECT
public:
    explicit UpdateResultView(QWidget* parent = nullptr);

    void setResult(const UpdateCheckResult& result);
    const UpdateCheckResult& result() const { return m_result; }

    TextLabel* body() const { return m_body; }
    ParvelleButton* openButton() const { return m_open; }
    ParvelleButton* closeButton() const { return m_close; }

signals:
    void openRequested(const QUrl& page);
    void closeRequested();

private:
    UpdateCheckResult m_result;
    TextLabel* m_body;
    ParvelleButton* m_open;
    ParvelleButton* m_close;
};

class UpdateResultPresenter : public QObject {
    Q_OBJECT
public:
    // openUrl: shows a web page; empty: the desktop's browser.
    explicit UpdateResultPresenter(std::function<bool(const QUrl&)> openUrl = {}, QObject* parent = nullptr);
    ~UpdateResultPresenter() override;

    void show(const UpdateCheckResult& result);
    UpdateResultView* window() const { return m_window; }

private:
    std::function<bool(const QUrl&)> m_openUrl;
    QPointer<UpdateResultView> m_window;
};

}  // namespace Parvelle
