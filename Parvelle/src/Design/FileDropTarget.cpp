/*
 * Makes a widget accept drops of local files. It filters the host's drag events, shows a dashed
 * outline over the host while an accepted drag hovers, and hands the dropped URLs to the drop
 * callback. The accepts callback judges drags over the host itself, while child parts registered
 * with watchPart are judged by carriesLocalFiles instead. Both paths share the targeted_ flag and
 * the single outline, which deliver hides before calling the drop callback.
 */
#include "Parvelle/Design/FileDropTarget.h"

#include <algorithm>

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Design/TextLabel.h"

namespace Parvelle {

FileDropTarget::FileDropTarget(QWidget* host, Accepts accepts, Drop drop)
    : QObject(host), host_(host), accepts_(std::move(accepts)), drop_(std::move(drop)) {
    // The outline is a child of the host and is resized to the host's rect on each resize and each
    // targeted change.
    highlight_ = new DashedOutline({paletteColor(&Palette::primary), 2, 6, 4, Tokens::rSm, 2}, host);
    highlight_->setObjectName(QStringLiteral("dropHighlight"));
    highlight_->hide();
    host->setAcceptDrops(true);
    host->installEventFilter(this);
}

QWidget* FileDropTarget::highlight() const { return highlight_; }

void FileDropTarget::watchPart(QWidget* part) {
    // Null parts and parts already watched are ignored, so the filter is installed only once per
    // part.
    if (!part || parts_.contains(part)) return;
    parts_.insert(part);
    part->installEventFilter(this);
    // Destroyed parts leave the set, so a later object at the same address is not mistaken for a
    // part.
    connect(part, &QObject::destroyed, this, [this, part] { parts_.remove(part); });
}

bool FileDropTarget::carriesLocalFiles(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return false;
    const QList<QUrl> urls = mime->urls();
    // True when at least one URL is a local file, so a drop that mixes web links with one file
    // still qualifies.
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

bool FileDropTarget::deliver(QDropEvent* drop) {
    setTargeted(false);
    // The drop callback's answer decides whether the proposed action is accepted. Either way the
    // event counts as handled.
    if (drop_(drop->mimeData()->urls())) drop->acceptProposedAction();
    else drop->ignore();
    return true;
}

bool FileDropTarget::partEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!carriesLocalFiles(drag->mimeData())) return false;
        // The flag check avoids re-laying out and raising the outline on every DragMove.
        if (!targeted_) setTargeted(true);
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        if (targeted_) setTargeted(false);
        return false;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        return carriesLocalFiles(drop->mimeData()) && deliver(drop);
    }
    default:
        return false;
    }
}

void FileDropTarget::setTargeted(bool targeted) {
    targeted_ = targeted;
    highlight_->setGeometry(host_->rect());
    highlight_->setVisible(targeted);
    highlight_->raise();
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    // Events of watched parts go to partEvent, and any other object falls through to the base
    // filter.
    if (watched != host_) return parts_.contains(watched) ? partEvent(event) : QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        // Returns false so the host still gets its own resize handling.
        highlight_->setGeometry(host_->rect());
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (accepts_(drag->mimeData())) {
            // On the host, only DragEnter turns the outline on. Later moves just keep accepting
            // the drag.
            if (event->type() == QEvent::DragEnter) setTargeted(true);
            drag->acceptProposedAction();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        setTargeted(false);
        return true;
    case QEvent::Drop:
        return deliver(static_cast<QDropEvent*>(event));
    default:
        return false;
    }
}

}  // namespace Parvelle
