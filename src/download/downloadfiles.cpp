#include "download/downloadfiles.h"
#include "core/files.h"
#include "core/textcodec.h"

#include <QRegularExpression>

QString DownloadFilePath(const QString& folder, const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QChar(0))
            return {};
    return folder + name;
}

std::optional<QStringList> ReadPageLines(const QString& path) {
    const RegularFileRead file = ReadRegularFile(path, kMaxPageFileBytes);
    if (!file.result)
        return std::nullopt;
    // A Yahoo answer keeps the line ends its server sent; the converted pages end in CR LF.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = FromWindows1252(file.bytes).split(lineEnd);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
