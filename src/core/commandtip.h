#pragma once
// The command-tip gate: before a command runs, its tip may be shown and the
// user may cancel. -1 means go on, 0 means cancelled; the answer is also left
// in MManager::TipResult.

#include "core/result.h"

#include <QString>
#include <QtGlobal>

qint16 ShowCommandTip(qint16 level, const QString& code);
// The gate as a question: true when the command may go on.
bool CommandTipAllows(qint16 level, const QString& code);

// The tip of that ToolTip row is not shown again (the tip window's check box).
Result SwitchTipOff(qint64 tipRN);
// Every command tip is shown again (the preferences window's button).
Result SwitchAllTipsOn();
