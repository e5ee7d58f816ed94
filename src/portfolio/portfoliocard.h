#pragma once
// The Portafogli rows of the portfolio archive: their order, one row's values, and their storing.

#include "core/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QVariant>
#include <array>
#include <optional>

struct PortfolioCard {
    // Nome, Gestore, Tipologia, Commento (Null: no value).
    std::array<QVariant, 4> texts;
    // The six planned percentages in the order of AllocationFields (Null: no value).
    std::array<QVariant, 6> percentages;
    QVariant Analisi;
    bool operator==(const PortfolioCard&) const = default;
};
inline constexpr std::array<const char*, 4> PortfolioTextFields = {"Nome", "Gestore", "Tipologia", "Commento"};

// The keys of the archive in its order: by name (then key, so equal names keep one order).
struct PortfolioRNs {
    Result result;
    QList<qint32> rns;
};
PortfolioRNs ListPortfolioRNs(QSqlDatabase db);
struct PortfolioCardRead {
    Result result;
    std::optional<PortfolioCard> card; // none: no such portfolio
};
PortfolioCardRead ReadPortfolioCard(QSqlDatabase db, qint32 rn);

struct StoredPortfolio {
    Result result;
    qint32 rn = 0;
};
// Adds a portfolio with the card; gives its RN. A card the window read is stored through
// StoreEditedFields (core/editedfields.h), its changed fields only.
StoredPortfolio AddPortfolioCard(QSqlDatabase db, const PortfolioCard& card);
