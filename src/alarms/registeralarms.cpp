/*
 * Connects the alarm code to the rest of the program: alarms raised by the tests open alarm
 * windows, and the window registry learns the test commands and the alarm windows by name.
 */
#include "alarms/registeralarms.h"
#include "alarms/alarmcommands.h"
#include "alarms/alarmlists.h"
#include "alarms/alarmtests.h"
#include "alarms/f_alarm.h"
#include "alarms/f_gridsl.h"
#include "core/names.h"
#include "core/windowregistry.h"

void RegisterAlarms() {
    // Set before the commands are registered, so an alarm raised by a registered test reaches a
    // window instead of being dropped.
    SetAlarmSink(ShowAlarm);
    WindowRegistry::registerCommand(QLatin1String(Names::TestStopLossTakeProfit), [] { TestStopLossTakeProfit(); });
    // Called with no day, so the test runs as of today.
    WindowRegistry::registerCommand(QLatin1String(Names::TestTrendlineBreaks), [] { TestTrendlineBreaks(); });
    WindowRegistry::registerCommand(QStringLiteral("m_testsl"), m_testsl);
    WindowRegistry::registerCommand(QStringLiteral("m_test"), m_test);
    using WindowRegistry::Show;
    WindowRegistry::registerWindow(QStringLiteral("f_sletp"), [](QWidget* p) { return new f_sletp(p); }, Show::Child);
    WindowRegistry::registerWindow(QStringLiteral("f_alist"), [](QWidget* p) { return new f_alist(p); }, Show::Child);
    WindowRegistry::registerWindow(QLatin1String(Names::StopLossTakeProfitGrid),
                                   [](QWidget* p) { return new f_gridsl(p); });
}
