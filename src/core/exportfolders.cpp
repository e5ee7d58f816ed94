/*
 * Makes the export and model folders under appFolder and copies the four delivered templates into
 * Template/ where they are missing. The first failure, of a folder or of a template, is returned
 * and ends the work.
 */
#include "core/exportfolders.h"
#include "core/files.h"

#include <QFile>
#include <QFileInfo>

Result InstallExportFolders(const QString& appFolder) {
    const QString templates = appFolder + QStringLiteral("Template/");
    // appFolder must end in a separator, since the names are appended to it. Template/ is made
    // before its files are copied.
    for (const QString& folder :
         {templates, appFolder + QStringLiteral("Export/Txt/"), appFolder + QStringLiteral("Export/Html/"),
          appFolder + QStringLiteral("Export/Bitmap/"), appFolder + QStringLiteral("Modelli/")})
        if (const Result r = CreatePrivateFolder(folder); !r)
            return r;
    for (int i = 1; i <= 4; ++i) {
        const QString name = QStringLiteral("THtml%1.txt").arg(i);
        if (QFileInfo::exists(templates + name))
            continue;
        QFile delivered(QStringLiteral(":/templates/") + name);
        if (!delivered.open(QIODevice::ReadOnly))
            return Result::failure(delivered.errorString());
        // Only a missing template is written, so a user's copy is never overwritten.
        if (const Result r = WriteNewFile(templates + name, delivered.readAll()); !r)
            return r;
    }
    return Result::success();
}
