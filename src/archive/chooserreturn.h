#pragma once
// What the security chooser does for its caller once a security is picked: the steps every
// pick shares, then the action of the caller's code (MManager::ChooserCallerCode), then the
// caller's own part through the command "Ritorno_<code>" when the caller registered one.
// The chooser writes the rows of codes 19 to 22 itself: a portfolio member (19), a purchase
// (20 from the operations list, 22 from the main window) and a stop-loss or take-profit
// level (21).

#include "core/result.h"

#include <optional>
#include <QDate>
#include <QSqlDatabase>
#include <QString>

// A picked security: "Paniere    Nome    (Tipo)", a Null field as one blank, and its name for the
// messages.
struct PickedSecurity {
    QString text;
    QString nome;
};
// Nullopt when the security is not in the archive, or when it could not be read (`failure`, when
// given, then says why).
std::optional<PickedSecurity> ReadPickedSecurity(QSqlDatabase db, qint32 securityRN, QString* failure = nullptr);

// A membership of the security in the portfolio at list position `np`.
Result AddPortfolioMember(QSqlDatabase db, qint32 portfolioRN, qint32 securityRN, qint32 np);

struct Purchase {
    QDate date;
    qint32 portfolioRN = 0;
    qint32 securityRN = 0;
    double units = 0;
    float unitPrice = 0;
};
// The close of the security's quote on the day in single precision, or 0 without a quote; 0 with
// `failure` saying why when it could not be read.
float PurchaseUnitPrice(QSqlDatabase db, qint32 securityRN, const QDate& day, QString* failure);
// One "Operazioni" row: a no-load purchase ("A", "ACQUISTO QUOTE") without fees.
Result RecordPurchase(QSqlDatabase db, const Purchase& p);
// A purchase as the messages name it: "l'acquisto di [12.5 quote di] ALFA del 02/03/2020".
QString PurchaseName(const QString& nome, const QDate& day, std::optional<double> units = std::nullopt);

// One active, not triggered "SLeTP" row; `op` must be one of LevelOperator's four.
Result AddLevel(QSqlDatabase db, qint32 securityRN, const QString& op, float value, const QString& note);

// The whole return of a pick of MManager::CurrentSecurityRN (not 0). Leaves ChooserCallerCode
// at 0. A cancelled date picker or input box stores nothing; a refused write says what it did not
// store, or, when the file refused it for its security or portfolio gone meanwhile, names that one
// (a security gone leaves none current: CurrentSecurityRN 0). False when the picked security could
// not be read, or is no longer in the archive (told by `listedName`, the name the chooser listed;
// the chooser's tree is then read again before its next use): the user is told, and the pick counts
// as cancelled (CurrentSecurityRN 0, nothing stored, the caller's part not run).
bool Ritorno(const QString& listedName = QString());
