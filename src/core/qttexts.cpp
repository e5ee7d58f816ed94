/*
 * Installs Qt's Italian translation from Qt's translations folder, owned by the application
 * object, at most once; later calls return true at once.
 */
#include "core/qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallItalianQtTexts() {
    static QTranslator* texts = nullptr;
    if (texts)
        return true;
    auto* loaded = new QTranslator(QCoreApplication::instance());
    if (!loaded->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Nothing is kept on failure, so a later call tries to load again.
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    texts = loaded;
    return true;
}
