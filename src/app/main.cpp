#include "archive/registerarchive.h"
#include "core/mmanager.h"
#include "core/startup.h"
#include "import/registerimport.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/pickers.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velantis"));
    QApplication::setOrganizationName(QStringLiteral("Velantis"));
    QApplication::setApplicationVersion(QStringLiteral("7.0.5"));

    // Each library makes its windows and commands known before start-up runs.
    RegisterMainWindow();
    RegisterPickers();
    RegisterImport();
    RegisterArchive();

    if (!MManager::Main())
        return 0;
    return QApplication::exec();
}
