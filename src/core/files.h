#pragma once
// Finding files written on Windows, whose names may differ in letter case from what the program
// asks for ("MASTER", "f1.DAT", "velantis.ini").

#include <QHash>
#include <QString>

// `name` inside `folder`: the exact name when it is a file, else one whose name differs only in
// letter case; empty when there is none.
QString FindFileNoCase(const QString& folder, const QString& name);

// The files of one folder, listed once, for many lookups without regard to letter case.
class FolderFiles {
public:
    explicit FolderFiles(const QString& folder);
    // The full path as FindFileNoCase gives it, or empty. Where several names differ only in
    // case, the first in name order is taken.
    QString find(const QString& name) const;

private:
    QString folder_;
    QHash<QString, QString> byLowerName_;
};
