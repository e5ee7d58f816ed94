#pragma once
// Secrets are never stored in the clear: a salted, slow hash (PBKDF2-SHA256).

#include <QString>

QString HashSecret(const QString& secret);
bool VerifySecret(const QString& secret, const QString& storedHash);

// Settings that replace built-in secrets (environment, with the delivered defaults).
QString ConfiguredDatabasePassword(); // VELANTIS_DB_PASSWORD
QString ConfiguredFirstPassword();    // VELANTIS_FIRST_PASSWORD
