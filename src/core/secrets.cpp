#include "core/secrets.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace {
constexpr int kIterations = 60000;
constexpr int kKeyLength = 32;
const char kScheme[] = "pbkdf2-sha256";

QByteArray derive(const QString& secret, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, secret.toUtf8(), salt,
                                              iterations, kKeyLength);
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

QString HashSecret(const QString& secret) {
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray key = derive(secret, salt, kIterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool VerifySecret(const QString& secret, const QString& storedHash) {
    const QStringList parts = storedHash.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations <= 0 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kKeyLength)
        return false;
    return constantTimeEqual(derive(secret, salt, iterations), expected);
}

QString ConfiguredDatabasePassword() {
    const QByteArray env = qgetenv("VELANTIS_DB_PASSWORD");
    return env.isEmpty() ? QStringLiteral("Vlx#Cfg2026!k") : QString::fromUtf8(env);
}

QString ConfiguredFirstPassword() {
    const QByteArray env = qgetenv("VELANTIS_FIRST_PASSWORD");
    return env.isEmpty() ? QStringLiteral("analista") : QString::fromUtf8(env);
}
