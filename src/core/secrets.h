#pragma once
// Secrets are never stored in the clear: a salted, slow hash, Argon2id from libsodium at its
// interactive limits. The stored text names its algorithm ("$argon2id$..."); hashes of the
// earlier form ("pbkdf2-sha256$...") still verify, and SecretNeedsRehash tells when to replace one.

#include <QString>

// The limits of a new hash and of SecretNeedsRehash. The program keeps Interactive; a test run
// lowers them to Minimum, since it installs and checks many passwords. Returns the limits before.
enum class SecretHashCost { Interactive, Minimum };
SecretHashCost SetSecretHashCost(SecretHashCost cost);

// Empty text when no hash could be made (no memory for it): store nothing then.
QString HashSecret(const QString& secret);
bool VerifySecret(const QString& secret, const QString& storedHash);
// True for a stored hash of an older form or weaker parameters than HashSecret's.
bool SecretNeedsRehash(const QString& storedHash);

// Settings that replace built-in secrets (environment, with the delivered defaults).
QString ConfiguredDatabasePassword(); // VELANTIS_DB_PASSWORD
QString ConfiguredFirstPassword();    // VELANTIS_FIRST_PASSWORD
