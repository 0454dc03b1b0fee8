#pragma once
// What assistive technologies are told of a widget beyond its name: that it is
// left out of what they read, or that it is a status line that changes often.

class QWidget;

namespace Parvelle::AccessibleRoles {

// Leaves the widget and everything in it out of what assistive technologies
// read: a part whose words its container's name says already (as a row's
// label names its state chip). Called while the widget is made.
void hide(QWidget* widget);

// Marks the widget as a line of status that changes often (AT-SPI's status bar
// role: Qt on this platform has no other mark of a frequently updated line). Its
// words are its accessible name. Called while the widget is made.
void markUpdatingOften(QWidget* widget);

}  // namespace Parvelle::AccessibleRoles
