#include "Parvelle/Design/FileDropTarget.h"

#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include "Parvelle/Design/Surfaces.h"
#include "Parvelle/Design/Theme.h"
#include "Parvelle/Design/TextLabel.h"

namespace Parvelle {

FileDropTarget::FileDropTarget(QWidget* host, Accepts accepts, Drop drop)
    : QObject(host), host_(host), accepts_(std::move(accepts)), drop_(std::move(drop)) {
    highlight_ = new DashedOutline({paletteColor(&Palette::primary), 2, 6, 4, Tokens::rSm, 2}, host);
    highlight_->setObjectName(QStringLiteral("dropHighlight"));
    highlight_->hide();
    host->setAcceptDrops(true);
    host->installEventFilter(this);
}

QWidget* FileDropTarget::highlight() const { return highlight_; }

void FileDropTarget::setTargeted(bool targeted) {
    targeted_ = targeted;
    highlight_->setGeometry(host_->rect());
    highlight_->setVisible(targeted);
    highlight_->raise();
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != host_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        highlight_->setGeometry(host_->rect());
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (accepts_(drag->mimeData())) {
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
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        setTargeted(false);
        if (drop_(drop->mimeData()->urls())) drop->acceptProposedAction();
        else drop->ignore();
        return true;
    }
    default:
        return false;
    }
}

}  // namespace Parvelle
