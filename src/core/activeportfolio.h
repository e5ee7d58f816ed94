#pragma once
// The active portfolio (MManager::ActivePortfolioRN, its name and manager) made active no more, in
// one way wherever that happens: by the user, by a deletion, or because this copy learnt that the
// archive no longer holds it.

#include <QString>
#include <optional>

class QWidget;

// No portfolio is active: the first status panel says "Nessun Portafoglio Attivo.", and the
// security chooser, which lists the active portfolio's members first, reads its tree again before
// its next use.
void LeaveActivePortfolio();
// This copy may have learnt that the active portfolio is gone: a row refused for its portfolio, a
// list that finds it no more, a command about to use it. When the archive, read now, holds no
// portfolio of ActivePortfolioRN, none is active any more (LeaveActivePortfolio) and the portfolio
// that was is given as the messages name it ("il portafoglio PF2"); otherwise nullopt, also when
// none was active or the archive cannot be read (the portfolio is then kept).
std::optional<QString> ForgetGoneActivePortfolio();
// The active portfolio's name and manager as the archive holds them now, in the status bar where it
// shows them: after this copy stored the portfolios (a list's write, the archive's "&Aggiorna").
// Nothing when none is active, the archive cannot be read or no longer holds it.
void ShowActivePortfolioAsStored();
// "il portafoglio PF2" when `rn` is the active portfolio and has a name, as the messages name it; else
// empty (the caller names it its own way).
QString ActivePortfolioNamed(qint32 rn);
// Whether the archive, read now, holds the portfolio `rn`; nullopt when it cannot be read, also while
// another copy holds the file (no wait for its lock).
std::optional<bool> PortfolioIsStored(qint32 rn);
// A list of the portfolio `rn` about to add to it finds it gone: it says so, naming it when it is the
// active one (which is then active no more), and closes, as nothing it adds could be stored.
// False when the portfolio is stored or cannot be read (the list goes on, and the file refuses a row
// that finds it gone).
bool CloseListOfGonePortfolio(QWidget* list, qint32 rn);
// What a command that needs the active portfolio says when it finds it gone, before it asks for one:
// "Il portafoglio PF2 non è più nell'archivio: nessun portafoglio è attivo."
QString ActivePortfolioGoneText(const QString& gone);
