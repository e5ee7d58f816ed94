/*
 * Applies the access password rules and keeps the password's hash in the Default column of the
 * lowest-RN TradingSystems row of the configuration database. Each function brings typed text to
 * StoredPasswordForm before hashing or checking it, so the prompt, the command line and the stored
 * hash agree on blanks.
 */
#include "core/password.h"
#include "core/database.h"
#include "core/f_ts.h"
#include "core/helpers.h"
#include "core/mmanager.h"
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
    // An empty or all-blank command line becomes the single blank and is refused before any hash
    // check.
    if (trimmed == QLatin1String(" "))
        return false;
    return VerifySecret(trimmed, storedHash);
}

QString ReadStoredPassword() {
    QSqlQuery q(ConfigDatabase());
    // Default is quoted because DEFAULT is an SQL keyword; a failed query and an empty table both
    // give empty text.
    if (!q.exec(QStringLiteral("SELECT \"Default\" FROM TradingSystems ORDER BY RN LIMIT 1")) || !q.next())
        return {};
    return q.value(0).toString();
}

bool StoreAccessPassword(const QString& typed) {
    const QString hash = HashSecret(StoredPasswordForm(typed));
    if (hash.isEmpty())
        return false;
    QSqlQuery q(ConfigDatabase());
    q.prepare(QStringLiteral("UPDATE TradingSystems SET \"Default\" = ? "
                             "WHERE RN = (SELECT MIN(RN) FROM TradingSystems)"));
    q.addBindValue(hash);
    // Stored only when exactly one row changed; an empty table changes none.
    return q.exec() && q.numRowsAffected() == 1;
}

void UpgradeAccessPasswordHash(const QString& typed, const QString& storedHash) {
    if (!SecretNeedsRehash(storedHash))
        return;
    const QString hash = HashSecret(StoredPasswordForm(typed));
    if (hash.isEmpty())
        return;
    // Only the row still holding the hash that was verified: a password changed meanwhile stays.
    QSqlQuery q(ConfigDatabase());
    q.prepare(QStringLiteral("UPDATE TradingSystems SET \"Default\" = ? "
                             "WHERE RN = (SELECT MIN(RN) FROM TradingSystems) AND \"Default\" = ?"));
    q.addBindValue(hash);
    q.addBindValue(storedHash);
    // AccessPassword changes only after the database did.
    if (q.exec() && q.numRowsAffected() == 1)
        MManager::AccessPassword = hash;
}

bool ShowPasswordDialog() {
    f_ts prompt;
    return prompt.exec() == QDialog::Accepted;
}
