#pragma once
// The stored portfolios as the opener lists them.

#include <QList>
#include <QString>

// One portfolio of the listing, with its own key: two portfolios may share a name.
struct PortfolioEntry {
    qint32 RN = 0;
    QString Nome;
    QString Gestore;
};
// The stored portfolios by name; rows without a name are left out. When they cannot be read, `failure`
// (if given) says why and the list is empty.
QList<PortfolioEntry> ListPortfolios(QString* failure = nullptr);
