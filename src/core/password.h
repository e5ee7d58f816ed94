#pragma once
// The access password: its rules and the prompt that start-up shows.
// The password is kept only as a salted hash (core/secrets.h) of its stored form.

#include <QString>

inline constexpr int kPasswordMaxLength = 12;

// What is stored for a new password: trimmed of blanks, one blank when empty.
QString StoredPasswordForm(const QString& typed);
// The prompt's rule: blanks around either side do not count, case does;
// an empty entry matches a password stored empty.
bool PasswordMatches(const QString& typed, const QString& storedHash);
// The command line skips the prompt only when, trimmed, it is the password itself;
// an empty password is never matched by it.
bool CommandLineUnlocks(const QString& commandLine, const QString& storedHash);

// The stored hash (first TradingSystems row), or empty text when it cannot be read.
QString ReadStoredPassword();
// Replaces the stored password by the hash of the new one's stored form.
bool StoreAccessPassword(const QString& typed);
// After `typed` was accepted against `storedHash`: a hash of an older form is replaced by one of
// today's (and AccessPassword with it). A failure keeps the old hash, which still verifies.
void UpgradeAccessPasswordHash(const QString& typed, const QString& storedHash);

// Shows the prompt modally until the password is accepted (true) or the user
// chose Annulla (false: both databases are closed and the program must end).
bool ShowPasswordDialog();
