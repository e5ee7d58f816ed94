/*
 * Registers eight window names with the window registry, each with a factory that builds its
 * window under the given parent. Seven are shown as children, while the advisor is registered
 * without a show mode. This must run before any of these names is opened through the registry, as
 * the advisor does for the composition window.
 */
#include "portfolio/registerportfolio.h"
#include "portfolio/f_anaf.h"
#include "portfolio/f_anafp.h"
#include "portfolio/f_anap.h"
#include "portfolio/f_anapp.h"
#include "portfolio/f_fondip.h"
#include "portfolio/f_oper.h"
#include "portfolio/f_port.h"
#include "portfolio/frmtip.h"
#include "portfolio/portfolionames.h"
#include "core/windowregistry.h"

void RegisterPortfolio() {
    using WindowRegistry::registerWindow;
    using WindowRegistry::Show;
    registerWindow(QLatin1String(PortfolioNames::Archive), [](QWidget* p) { return new f_port(p); }, Show::Child);
    registerWindow(
        QLatin1String(PortfolioNames::SecuritiesList), [](QWidget* p) { return new f_fondip(p); }, Show::Child);
    registerWindow(
        QLatin1String(PortfolioNames::OperationsList), [](QWidget* p) { return new f_oper(p); }, Show::Child);
    registerWindow(
        QLatin1String(PortfolioNames::ReturnsAnalysis), [](QWidget* p) { return new f_anap(p); }, Show::Child);
    registerWindow(QLatin1String(PortfolioNames::CompositionAnalysis), [](QWidget* p) { return new f_anapp(p); },
                   Show::Child);
    // No show mode is given here, unlike the seven other windows.
    registerWindow(QLatin1String(PortfolioNames::Advisor), [](QWidget* p) { return new frmTip(p); });
    registerWindow(QLatin1String(PortfolioNames::SecurityReturnsAnalysis), [](QWidget* p) { return new f_anaf(p); },
                   Show::Child);
    registerWindow(QLatin1String(PortfolioNames::PerformanceAnalysis), [](QWidget* p) { return new f_anafp(p); },
                   Show::Child);
}
