#pragma once
// What the About box's "System Info..." shows when no system information program is set: the
// system's facts that matter when the program misbehaves, in a small window of its own.

#include <QList>
#include <QString>

class QWidget;

struct SystemFact {
    QString label;
    QString value;
};

// Operating system and version, kernel, processor architecture, Qt version, the data folder and
// the size of both database files (a missing file says so).
QList<SystemFact> SystemFacts();

// The facts in a modal window over `parent`, closed by its OK button.
void ShowSystemInfoWindow(QWidget* parent);
