#include "core/files.h"

#include <QDir>
#include <QFileInfo>

QString FindFileNoCase(const QString& folder, const QString& name) {
    const QString exact = QDir(folder).filePath(name);
    if (QFileInfo(exact).isFile())
        return exact;
    return FolderFiles(folder).find(name);
}

FolderFiles::FolderFiles(const QString& folder) : folder_(folder) {
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : all)
        if (!byLowerName_.contains(name.toLower()))
            byLowerName_.insert(name.toLower(), name);
}

QString FolderFiles::find(const QString& name) const {
    const QString exact = QDir(folder_).filePath(name);
    if (QFileInfo(exact).isFile())
        return exact;
    const auto it = byLowerName_.constFind(name.toLower());
    return it == byLowerName_.constEnd() ? QString() : QDir(folder_).filePath(*it);
}
