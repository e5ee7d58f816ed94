/*
 * Starts the Qt application, sets its names and window icon, then hands control to RunProgram,
 * whose result becomes the exit code.
 */
#include "app/program.h"
#include "core/pictures.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velantis"));
    QApplication::setOrganizationName(QStringLiteral("Velantis"));
    QApplication::setApplicationVersion(QStringLiteral("7.0.5"));
    QApplication::setWindowIcon(ProgramPicture("velantis"));
    return RunProgram();
}
