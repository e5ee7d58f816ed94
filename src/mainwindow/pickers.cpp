/*
 * Registers four dialogs under their names, each built by a factory that takes the parent widget,
 * and one command that runs the quote lookup. Callers later open them through the window registry
 * by the same names.
 */
#include "mainwindow/pickers.h"
#include "core/f_cha.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "mainwindow/f_cale.h"
#include "mainwindow/f_open.h"
#include "mainwindow/f_setpr.h"
#include "mainwindow/quotelookup.h"

void RegisterPickers() {
    using WindowRegistry::registerWindow;
    registerWindow(QLatin1String(Names::PasswordChange), [](QWidget* p) { return new f_cha(p); });
    registerWindow(QLatin1String(Names::UserPreferences), [](QWidget* p) { return new f_setpr(p); });
    registerWindow(QLatin1String(Names::PortfolioOpener), [](QWidget* p) { return new f_open(p); });
    registerWindow(QLatin1String(Names::DatePicker), [](QWidget* p) { return new f_cale(p); });
    WindowRegistry::registerCommand(QLatin1String(Names::QuoteLookupWork), [] { QuoteLookupCommand(); });
}
