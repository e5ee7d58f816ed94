#pragma once
// The look the archive's windows share: small modal dialogs closed only by their own buttons (no
// close box; each dialog's reject() does nothing), the program's font bold at 8.25, captions in dark
// blue, notes in a small font.

#include "core/fonts.h"
#include "core/mmanager.h"
#include "core/seams.h"

#include <QDialog>
#include <QLabel>

#include <algorithm>

inline void SetUpButtonsOnlyDialog(QDialog* dialog, const char* name, const QString& title) {
    dialog->setObjectName(QLatin1String(name));
    dialog->setWindowTitle(title);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setModal(true);
    dialog->setFont(ProgramFont(8.25, true));
}

inline QLabel* DarkBlueLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #000080;"));
    return l;
}

// A wrapped note in a smaller font; blue for the grids' hints.
inline QLabel* SmallNote(const QString& text, QWidget* parent, bool blue = false) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    QFont small = l->font();
    small.setPointSizeF(std::max(small.pointSizeF() * 0.85, SmallestReadablePoints));
    l->setFont(small);
    if (blue)
        l->setStyleSheet(QStringLiteral("color: #0000c0;"));
    return l;
}

// A write the database refused while a bound window stored its record, OK only, titled MainCaption.
inline void ShowDataError(const QString& description) {
    Dialogs::Message m;
    m.text = QStringLiteral("Data error event hit err:") + description;
    m.title = MManager::MainCaption;
    Seams::dialogs().messageBox(m);
}
