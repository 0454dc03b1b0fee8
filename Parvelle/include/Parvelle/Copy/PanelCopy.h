#pragma once
// The fixed texts of the paste box and the clean-options panel that the shared
// copy does not hold.

#include <QString>

namespace Parvelle::PanelCopy {

namespace PasteBox {
inline const QString eyebrow = QStringLiteral("Paste your text");
inline const QString placeholder = QStringLiteral("Paste or type here");
inline const QString note = QStringLiteral("Nothing is uploaded. The cleaning happens on this computer.");
inline const QString clean = QStringLiteral("Clean text");
inline const QString copy = QStringLiteral("Copy");
inline const QString clear = QStringLiteral("Clear");
}  // namespace PasteBox

namespace Options {
inline const QString reset = QStringLiteral("Reset to Standard");
}

}  // namespace Parvelle::PanelCopy
