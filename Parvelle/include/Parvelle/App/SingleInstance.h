#pragma once
// One running copy per user: the first launch listens on a local socket in the
// user's runtime folder; a later launch finds it there, asks it to show the
// popover and ends.

#include <QObject>
#include <QString>

class QLocalServer;

namespace Parvelle {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // serverName: a socket path; empty means parvelle-instance in the runtime folder.
    explicit SingleInstance(QString serverName = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the first copy (it then listens); false after
    // another copy was told to show itself.
    bool claim();
    // Gives the claim up (stops listening), so that another copy can take it.
    void release();
    QString serverName() const { return m_name; }
    // Whether a running copy listens under the name; asks it for nothing.
    static bool answers(const QString& serverName);

signals:
    // Another launch asked this copy to show itself.
    void activationRequested();

private:
    bool notifyRunning() const;

    QString m_name;
    QLocalServer* m_server = nullptr;
};

}  // namespace Parvelle
