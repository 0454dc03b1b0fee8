#pragma once
// Launch at login through the XDG autostart file
// ~/.config/autostart/parvelle.desktop: on means the file exists and is not
// marked Hidden=true.

#include <QString>

namespace Parvelle {

class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    virtual bool isEnabled() const = 0;
    // Registers or unregisters; false (with a reason) when the change failed.
    virtual bool setEnabled(bool enabled, QString* error = nullptr) = 0;
    // The app now lives at another path: from here on the entry names that
    // executable, and an entry that is on is rewritten for it at once.
    virtual bool relocate(const QString& executable, QString* error = nullptr) = 0;
};

class XdgAutostartLoginItem : public LoginItemService {
public:
    // autostartDir defaults to $XDG_CONFIG_HOME/autostart; executable to this
    // process's own path.
    explicit XdgAutostartLoginItem(QString autostartDir = {}, QString executable = {});

    bool isEnabled() const override;
    bool setEnabled(bool enabled, QString* error = nullptr) override;
    bool relocate(const QString& executable, QString* error = nullptr) override;
    QString filePath() const;
    QString executable() const { return m_executable; }

    // The desktop entry written for the given executable.
    static QByteArray desktopEntry(const QString& executable);
    // The Exec value that runs the executable: quoted by the desktop-entry
    // rules where its path needs it, then escaped as a string value.
    static QString execValue(const QString& executable);

private:
    QString m_dir;
    QString m_executable;
};

struct FakeLoginItem : LoginItemService {
    bool enabled = false;
    bool refuse = false;
    QString executable;
    bool relocate(const QString& path, QString* = nullptr) override {
        executable = path;
        return true;
    }
    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool value, QString* error = nullptr) override {
        if (refuse) {
            if (error) *error = QStringLiteral("refused");
            return false;
        }
        enabled = value;
        return true;
    }
};

}  // namespace Parvelle
