#pragma once
// Tooltips in the app's palette: each tooltip takes the palette of the tree
// its widget sits in (the card colour with ink text and a hairline edge in the
// line colour) and the app's small font, in place of the platform's yellow box.

class QStyle;

namespace Parvelle::ToolTips {

// Themes every tooltip of the application from now on; later calls do nothing.
// Theme::followSystem and Theme::setScheme call it.
void followTheme();

// The style the tooltip label is drawn with (its panel: card fill, line edge).
QStyle* panelStyle();

}  // namespace Parvelle::ToolTips
