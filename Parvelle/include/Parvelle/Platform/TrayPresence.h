#pragma once
// Whether a system tray is there to hold the app's mark, watched for the whole
// session: at login the panel usually starts after the app, and a panel can
// restart. Also the foreground colour a tray publishes for the icons it holds.

#include <QColor>
#include <QObject>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace Parvelle {

class TrayPresence : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A tray is there now.
    virtual bool available() const = 0;
    // The colour the tray asks its icons to draw in, when it publishes one.
    virtual std::optional<QColor> foreground() const { return std::nullopt; }

    // The desktop's own tray (on X11 the owner of the tray selection).
    static std::unique_ptr<TrayPresence> system();

signals:
    // A tray came or went (or another took its place).
    void changed();
};

// A tray that is there, or not, as a test says.
class FixedTrayPresence : public TrayPresence {
    Q_OBJECT
public:
    explicit FixedTrayPresence(bool available, std::optional<QColor> foreground = std::nullopt)
        : m_available(available), m_foreground(foreground) {}
    bool available() const override { return m_available; }
    std::optional<QColor> foreground() const override { return m_foreground; }
    void set(bool available, std::optional<QColor> foreground = std::nullopt) {
        m_available = available;
        m_foreground = foreground;
        emit changed();
    }

private:
    bool m_available;
    std::optional<QColor> m_foreground;
};

namespace TrayColors {
// The foreground out of a tray's published colours: twelve 16-bit channels,
// red, green and blue of the foreground, error, warning and success colours.
// None when fewer than three values came.
std::optional<QColor> foreground(std::span<const std::uint32_t> values);
}  // namespace TrayColors

}  // namespace Parvelle
