/*
 * Registers each archive window's factory under its name, so the registry can create it later with
 * a given parent. Each lambda only constructs the window. The show mode sets how it appears: the
 * chooser is kept between uses, the archive and both grids open as child windows, and the rest use
 * the registry's default.
 */
#include "archive/registerarchive.h"
#include "archive/f_filtri.h"
#include "archive/f_grid.h"
#include "archive/f_gridtit.h"
#include "archive/f_note.h"
#include "archive/f_trasf.h"
#include "archive/frmparametrititoli.h"
#include "archive/frmtitoli.h"
#include "archive/f_scegli2.h"
#include "core/names.h"
#include "core/windowregistry.h"

void RegisterArchive() {
    using WindowRegistry::registerWindow;
    registerWindow(
        QLatin1String(Names::SecurityChooser), [](QWidget* p) { return new f_scegli2(p); },
        WindowRegistry::Show::Kept);
    registerWindow(QLatin1String(Names::TradingNotes), [](QWidget* p) { return new f_note(p); });
    registerWindow(QStringLiteral("f_trasf"), [](QWidget* p) { return new f_trasf(p); });
    registerWindow(QLatin1String(Names::SecurityParamsEditor), [](QWidget* p) { return new frmParametriTitoli(p); });
    registerWindow(QLatin1String(Names::RecordFilter), [](QWidget* p) { return new f_filtri(p); });
    registerWindow(
        QLatin1String(Names::SecuritiesArchive), [](QWidget* p) { return new frmTitoli(p); },
        WindowRegistry::Show::Child);
    registerWindow(
        QStringLiteral("f_grid"), [](QWidget* p) { return new f_grid(p); }, WindowRegistry::Show::Child);
    registerWindow(
        QLatin1String(Names::SecuritiesGrid), [](QWidget* p) { return new f_gridtit(p); },
        WindowRegistry::Show::Child);
}
