/*
 * Sets up each portfolio test's data folder. PortfolioFixture opens the databases, registers the
 * archive and portfolio windows, then puts ChooserStandIn under the security chooser's name and
 * DatePickerStandIn under the date picker's. ChooserStandIn answers by itself with the security in
 * pick and records what MManager held when it was shown. Tests set pick before a chooser opens and
 * read the counters afterwards. The inline helpers insert portfolios, shares and purchases through
 * sql, and count reads one number back.
 */
#pragma once
// A data folder with the archive and portfolio libraries registered, a chooser stand-in that picks
// the security set here (or cancels), and helpers that write portfolio rows.

#include "archive/archivefixture.h"
#include "archive/chooserreturn.h"
#include "portfolio/registerportfolio.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "support/datarows.h"
#include "support/testsupport.h"

#include <QDialog>
#include <QTest>
#include <QTimer>

// Picks `pick` at once as the chooser does on Ok (its return included); 0 cancels.
class ChooserStandIn : public QDialog {
public:
    // Written into MManager::CurrentSecurityRN on every show; 0 means cancel.
    static inline qint32 pick = 0;
    // Counts the shows. The fixture resets only pick and shown, so the seen fields keep the values
    // from the last show.
    static inline int shown = 0;
    static inline qint16 codeSeen = 0;
    static inline qint32 listedRowsSeen = 0;
    static inline qint32 listedPortfolioSeen = 0;
    explicit ChooserStandIn(QWidget* parent) : QDialog(parent) {}

protected:
    // Records what the caller left in MManager, then answers from a zero-delay timer. This way
    // done runs after the dialog is shown and its loop is running, rather than inside the show
    // itself.
    void showEvent(QShowEvent* e) override {
        ++shown;
        codeSeen = MManager::ChooserCallerCode;
        listedRowsSeen = MManager::ChooserListedRows;
        listedPortfolioSeen = MManager::ChooserListedPortfolioRN;
        QTimer::singleShot(0, this, [this] {
            MManager::CurrentSecurityRN = pick;
            if (pick != 0) {
                Ritorno();
                done(QDialog::Accepted);
            } else {
                // A cancel clears the caller code; the current security has already been set to 0
                // above.
                MManager::ChooserCallerCode = 0;
                done(QDialog::Rejected);
            }
        });
        QDialog::showEvent(e);
    }
};

// A share of the basket "Mib 30".
inline void addShare(qint32 rn, const QString& nome) {
    addSecurity(rn, nome, QStringLiteral("TITOLO"), QStringLiteral("Mib 30"));
}
inline void addPortfolio(qint32 rn, const QString& nome, const QString& gestore = QStringLiteral("Banca")) {
    sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome, Gestore, PercAzionari) VALUES (?, ?, ?, 10)"),
        {rn, nome, gestore});
}
inline void addOperation(qint32 rn, qint32 portfolio, qint32 security, const QString& day, double importo,
                         double quote, double valQuota, qint32 rnOperazione = 0) {
    // Every row is an 'A' purchase of type NO LOAD, and day fills Data, DtQuota and DtAcquisto
    // alike.
    sql(QStringLiteral("INSERT INTO Operazioni (RN, Data, RNPortafoglio, RNTitolo, Tipo, Descrizione, Importo, "
                       "Quote, ValQuota, DtQuota, RNOperazione, DtAcquisto, TipoAcquisto) "
                       "VALUES (?, ?, ?, ?, 'A', 'ACQUISTO QUOTE', ?, ?, ?, ?, ?, ?, 'NO LOAD')"),
        {rn, day, portfolio, security, importo, quote, valQuota, day, rnOperazione, day});
}
inline qint64 count(const QString& statement) {
    const QList<QVariantList> r = rows(statement);
    // Returns -1 when the statement yields no row, so a missing row differs from a count of 0.
    return r.isEmpty() ? -1 : r.first().value(0).toLongLong();
}

struct PortfolioFixture {
    TestHome home;
    PortfolioFixture() {
        if (!home.openDatabases())
            qFatal("databases");
        DiscardSecurityChooser();
        WindowRegistry::clear();
        RegisterArchive();
        RegisterPortfolio();
        WindowRegistry::registerWindow(
            QLatin1String(Names::SecurityChooser), [](QWidget* p) { return new ChooserStandIn(p); },
            WindowRegistry::Show::Kept);
        WindowRegistry::registerWindow(QLatin1String(Names::DatePicker),
                                       [](QWidget* p) { return new DatePickerStandIn(p); });
        // Resets the static answers so one test's pick or date does not carry into the next.
        DatePickerStandIn::answer = QDate();
        ChooserStandIn::pick = 0;
        ChooserStandIn::shown = 0;
    }
    // Undoes the constructor's registrations and discards the chooser again.
    ~PortfolioFixture() {
        DiscardSecurityChooser();
        WindowRegistry::clear();
    }
};
