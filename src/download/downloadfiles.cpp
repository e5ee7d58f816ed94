/*
 * Turns page-slot names into paths inside the download folder, reads a page file as lines of
 * Windows-1252 text, and lists or deletes the folder's files that match a wildcard.
 * DeleteMatchingFiles works on the list that MatchingFiles gives.
 */
#include "download/downloadfiles.h"
#include "core/files.h"
#include "core/textcodec.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

QString DownloadFilePath(const QString& folder, const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            return {};
    return folder + name;
}

std::optional<QStringList> ReadPageLines(const QString& path, QString* failure) {
    const RegularFileRead file = ReadRegularFile(path, kMaxPageFileBytes);
    if (!file.result) {
        if (failure)
            *failure = file.reason.isEmpty() ? file.result.error() : file.reason;
        return std::nullopt;
    }
    // A Yahoo answer keeps the line ends its server sent; the converted pages end in CR LF.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // The split keeps the piece after the last line end, so "a\r\nb\r\n" gives "a", "b", "", and
    // the empty last piece is then dropped.
    QStringList lines = FromWindows1252(file.bytes).split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QFileInfoList MatchingFiles(const QString& folder, const QString& pattern) {
    // The wildcard is anchored to the whole name, so "B_*.htm" matches "b_1.HTM" but not
    // "xB_1.htm".
    const QRegularExpression matches = QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive);
    QFileInfoList found;
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (matches.match(file.fileName()).hasMatch())
            found.append(file);
    return found;
}

void DeleteMatchingFiles(const QString& folder, const QString& pattern) {
    for (const QFileInfo& file : MatchingFiles(folder, pattern))
        QFile::remove(file.filePath());
}
