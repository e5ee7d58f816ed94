#include "core/password.h"
#include "core/database.h"
#include "core/f_ts.h"
#include "core/helpers.h"
#include "core/secrets.h"

#include <QSqlQuery>

QString StoredPasswordForm(const QString& typed) {
    return ValueOrSpace(typed).toString();
}

bool PasswordMatches(const QString& typed, const QString& storedHash) {
    // Both sides are compared trimmed: an empty entry and a stored blank are alike.
    return VerifySecret(StoredPasswordForm(typed), storedHash);
}

bool CommandLineUnlocks(const QString& commandLine, const QString& storedHash) {
    const QString trimmed = StoredPasswordForm(commandLine);
    if (trimmed == QLatin1String(" "))
        return false;
    return VerifySecret(trimmed, storedHash);
}

QString ReadStoredPassword() {
    QSqlQuery q(ConfigDatabase());
    if (!q.exec(QStringLiteral("SELECT \"Default\" FROM TradingSystems ORDER BY RN LIMIT 1")) || !q.next())
        return {};
    return q.value(0).toString();
}

bool StoreAccessPassword(const QString& typed) {
    QSqlQuery q(ConfigDatabase());
    q.prepare(QStringLiteral("UPDATE TradingSystems SET \"Default\" = ? "
                             "WHERE RN = (SELECT MIN(RN) FROM TradingSystems)"));
    q.addBindValue(HashSecret(StoredPasswordForm(typed)));
    return q.exec() && q.numRowsAffected() == 1;
}

bool ShowPasswordDialog() {
    f_ts prompt;
    return prompt.exec() == QDialog::Accepted;
}
