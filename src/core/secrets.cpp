/*
 * Makes and checks salted secret hashes: new ones in libsodium's Argon2id string form, while older
 * PBKDF2-SHA256 ones are only verified. A process-wide cost picks the limits for both hashing and
 * the rehash test, so a hash made at Minimum asks for a rehash once the cost is back at
 * Interactive. VerifySecret routes by the stored text's prefix, and any other text goes to the
 * PBKDF2 parser, which refuses what it cannot read.
 */
#include "core/secrets.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QStringList>

#include <sodium.h>

#include <atomic>

namespace {
const char kArgon2Prefix[] = "$argon2id$";

// Thread-safe and idempotent; it fails only without a source of randomness.
bool sodiumReady() {
    // A function-local static runs sodium_init once, even with concurrent first calls.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The form of the first versions, kept so their stored hashes still verify.
namespace pbkdf2 {
constexpr int kKeyLength = 32;
const char kScheme[] = "pbkdf2-sha256";

bool verify(const QString& secret, const QString& storedHash) {
    // Expects scheme$iterations$salt$hash, with salt and hash in Base64; any other count of parts
    // fails.
    const QStringList parts = storedHash.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // Bounds the derivation work a stored value can ask for to 1 through 10,000,000 iterations; 0
    // or "abc" fails.
    if (!ok || iterations <= 0 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kKeyLength)
        return false;
    const QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret.toUtf8(), salt,
                                                              iterations, kKeyLength);
    // sodium_memcmp takes the same time wherever the bytes differ.
    return sodium_memcmp(key.constData(), expected.constData(), kKeyLength) == 0;
}
} // namespace pbkdf2

// Atomic, so one thread may set it while another reads it.
std::atomic<SecretHashCost> gCost{SecretHashCost::Interactive};

struct Limits {
    unsigned long long ops;
    size_t mem;
};

Limits currentLimits() {
    if (gCost.load() == SecretHashCost::Minimum)
        return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}
} // namespace

SecretHashCost SetSecretHashCost(SecretHashCost cost) { return gCost.exchange(cost); }

QString HashSecret(const QString& secret) {
    const QByteArray utf8 = secret.toUtf8();
    // Large enough for the longest string libsodium writes, its terminating NUL included.
    char out[crypto_pwhash_STRBYTES];
    const Limits limits = currentLimits();
    // Fails only when its memory cannot be had.
    if (!sodiumReady() ||
        crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), limits.ops, limits.mem) != 0)
        return {};
    // The ASCII string begins with the Argon2id prefix that VerifySecret routes by.
    return QString::fromLatin1(out);
}

bool VerifySecret(const QString& secret, const QString& storedHash) {
    if (storedHash.startsWith(QLatin1String(kArgon2Prefix))) {
        if (!sodiumReady())
            return false;
        const QByteArray stored = storedHash.toLatin1();
        const QByteArray utf8 = secret.toUtf8();
        // The text must fit within crypto_pwhash_STRBYTES together with its NUL, as
        // crypto_pwhash_str makes it. A longer one fails before libsodium reads it.
        if (stored.size() >= qsizetype(crypto_pwhash_STRBYTES))
            return false;
        return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), quint64(utf8.size())) == 0;
    }
    return pbkdf2::verify(secret, storedHash);
}

bool SecretNeedsRehash(const QString& storedHash) {
    // A PBKDF2 hash or any unrecognised text always asks to be replaced by an Argon2id one.
    if (!storedHash.startsWith(QLatin1String(kArgon2Prefix)))
        return true;
    const Limits limits = currentLimits();
    // crypto_pwhash_str_needs_rehash gives 0 for matching limits, 1 for other limits and -1 for an
    // unreadable string. Either nonzero answer asks for a rehash, and so does a libsodium that
    // could not start.
    return !sodiumReady() ||
           crypto_pwhash_str_needs_rehash(storedHash.toLatin1().constData(), limits.ops, limits.mem) != 0;
}

// A set, non-empty environment value wins; an empty or absent one gives the built-in value.
QString ConfiguredDatabasePassword() {
    const QByteArray env = qgetenv("VELANTIS_DB_PASSWORD");
    return env.isEmpty() ? QStringLiteral("Vlx#Cfg2026!k") : QString::fromUtf8(env);
}

QString ConfiguredFirstPassword() {
    const QByteArray env = qgetenv("VELANTIS_FIRST_PASSWORD");
    return env.isEmpty() ? QStringLiteral("analista") : QString::fromUtf8(env);
}
