#pragma once
// Makes a window a place to drop files: while a drag it accepts hovers over
// it, a dashed primary outline lies over the whole window; a drop hands its
// URLs on. The window keeps its own rules for which drags it takes and what a
// drop does.

#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <functional>

class QDropEvent;
class QMimeData;
class QWidget;

namespace Parvelle {

class DashedOutline;

class FileDropTarget : public QObject {
    Q_OBJECT
public:
    // Whether a drag carrying this data is taken at all.
    using Accepts = std::function<bool(const QMimeData*)>;
    // What a drop does; false when it did nothing (the drop is then refused).
    using Drop = std::function<bool(const QList<QUrl>&)>;

    // Watches `host` (which it also accepts drops for) and lives as its child.
    FileDropTarget(QWidget* host, Accepts accepts, Drop drop);

    // Also takes drags of local files over a part of the host that takes drops of
    // its own (a text box): such a drag is the host's wherever it lands, while
    // every other drag (text, a link) stays the part's.
    void watchPart(QWidget* part);

    bool isTargeted() const { return targeted_; }
    // Whether a drag carries at least one local file.
    static bool carriesLocalFiles(const QMimeData* mime);
    QWidget* highlight() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTargeted(bool targeted);
    bool partEvent(QEvent* event);
    // Hands a drop's URLs on and answers it; always true (the drop is taken here).
    bool deliver(QDropEvent* drop);

    QWidget* host_;
    Accepts accepts_;
    Drop drop_;
    DashedOutline* highlight_;
    bool targeted_ = false;
    QSet<QObject*> parts_;
};

}  // namespace Parvelle
