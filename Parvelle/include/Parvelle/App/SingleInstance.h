#pragma once
// One running copy per user: the first launch listens on a local socket in the
// user's runtime folder; a later launch finds it there, asks it to show the
// popover and ends. A plain Unix socket (what Qt's local sockets are on
// Linux), so that a launch needs no network library.

#include <QObject>
#include <QString>
#include <map>

class QSocketNotifier;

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
    bool listen();
    void accept();
    void read(int client);
    void drop(int client);

    struct Client {
        QSocketNotifier* notifier = nullptr;
        QByteArray received;
    };

    QString m_name;
    int m_server = -1;
    QSocketNotifier* m_accepting = nullptr;
    std::map<int, Client> m_clients;
};

}  // namespace Parvelle
