#pragma once
// The comparison of a stop-loss or take-profit level: one of the four operators that the alarm
// test knows. A level stored with any other operator could never fire, so entries refuse it.

#include <optional>
#include <QString>

// The operator typed, trimmed, when it is "<", "<=", ">" or ">="; nullopt otherwise.
std::optional<QString> LevelOperator(const QString& typed);

// The refusal every level entry shows for an operator that is none of the four.
inline constexpr char LevelOperatorRefusal[] = "Operatore non valido: usare <, <=, > o >=";
