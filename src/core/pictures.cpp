#include "core/pictures.h"

namespace {
// Breeze answers whatever the desktop's theme lacks. A platform without a desktop names
// neither a theme nor the system's icon folders: it gets both.
void useFallbackTheme() {
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList dataFolders =
            qEnvironmentVariable("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                .split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString& data : dataFolders)
            if (const QString folder = data + QStringLiteral("/icons"); !paths.contains(folder))
                paths.append(folder);
        QIcon::setThemeSearchPaths(paths);
        QIcon::setFallbackThemeName(QStringLiteral("breeze"));
        if (QIcon::themeName().isEmpty())
            QIcon::setThemeName(QStringLiteral("breeze"));
        return true;
    }();
    (void)done;
}
} // namespace

QIcon ThemeIcon(const char* name) {
    useFallbackTheme();
    return QIcon::fromTheme(QLatin1String(name));
}

QIcon ProgramPicture(const char* name) {
    return QIcon(QStringLiteral(":/pictures/") + QLatin1String(name) + QStringLiteral(".svg"));
}
