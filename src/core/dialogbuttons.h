#pragma once
// The button row every dialog of the program shares: right-aligned, in the order the dialog
// gives (Ok before Annulla, whatever the desktop's habit), the default button marked.

#include <QList>
#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QPushButton;
class QWidget;

struct DialogButton {
    QPushButton** target; // receives the new button
    QString caption;
    QString toolTip;
    bool isDefault = false; // Enter presses it; the others never become default
    const char* objectName = nullptr;
};

// The row; `leading`, when given, takes the free space at its left (a check box, say).
QHBoxLayout* DialogButtonRow(QWidget* parent, std::initializer_list<DialogButton> buttons,
                             QWidget* leading = nullptr);
// The same from a list a window puts together (a family's buttons, then its own).
QHBoxLayout* DialogButtonRow(QWidget* parent, const QList<DialogButton>& buttons, QWidget* leading = nullptr);

// "&Ok" (default) and "&Annulla" with the usual tip of Annulla.
QHBoxLayout* OkAnnullaRow(QWidget* parent, const QString& okTip, QPushButton** ok, QPushButton** annulla);

// Makes the window at least as wide as the window manager needs to show its whole caption
// (the caption in a bold title font, plus the title bar's icon and buttons). Call it once the
// window has its caption and its top-level box layout.
void FitCaption(QWidget* window);

// Fixes the window's height to what its contents need at its fixed width, so that a dialog with
// a fixed border cannot be stretched. Call it once the width is fixed.
void FixHeightToContents(QWidget* window);
