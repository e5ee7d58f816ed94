/*
 * Trims, then accepts only the four operators: " <= " gives "<="; "=" or "<>" gives nullopt.
 */
#include "core/leveloperator.h"

std::optional<QString> LevelOperator(const QString& typed) {
    const QString op = typed.trimmed();
    if (op == QLatin1String("<") || op == QLatin1String("<=") || op == QLatin1String(">") ||
        op == QLatin1String(">="))
        return op;
    return std::nullopt;
}
