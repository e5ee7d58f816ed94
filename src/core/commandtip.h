#pragma once
// The command-tip gate: before a command runs, its tip may be shown and the
// user may cancel. -1 means go on, 0 means cancelled; the answer is also left
// in MManager::TipResult.

#include <QString>
#include <QtGlobal>

qint16 ShowCommandTip(qint16 level, const QString& code);
