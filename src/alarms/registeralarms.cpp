#include "alarms/registeralarms.h"
#include "alarms/alarmcommands.h"
#include "alarms/alarmtests.h"
#include "alarms/f_alarm.h"
#include "core/names.h"
#include "core/windowregistry.h"

void RegisterAlarms() {
    SetAlarmSink(ShowAlarm);
    WindowRegistry::registerCommand(QLatin1String(Names::TestStopLossTakeProfit), [] { TestStopLossTakeProfit(); });
    WindowRegistry::registerCommand(QLatin1String(Names::TestTrendlineBreaks), [] { TestTrendlineBreaks(); });
    WindowRegistry::registerCommand(QStringLiteral("m_testsl"), m_testsl);
    WindowRegistry::registerCommand(QStringLiteral("m_test"), m_test);
}
