#include "download/downloadcommands.h"
#include "core/blanks.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "download/downloadfiles.h"
#include "download/downloadpage.h"
#include "download/htmltotext.h"
#include "download/pageimport.h"
#include "import/textimport.h"

#include <algorithm>
#include <QDir>

namespace {
// The progress bar of one run, moved on by steps and never past 100.
class RunProgress {
public:
    void set(int value) {
        value_ = std::clamp(value, 0, 100);
        SetProgress(value_);
    }
    void advance(int by) { set(value_ + by); }
    PageImportProgress importStep() {
        return [this](int by) { advance(by); };
    }

private:
    int value_ = 0;
};

// The alarm tests and the deletions that end both runs, and the last status text. The fund run's
// bar stays at its import's end until the first test is done.
void finishRun(const QString& pagePrefix, bool alarmsFromZero) {
    const DownloadOptions& o = MManager::Download;
    if (o.TestAllarmi)
        RunImportAlarmTests(alarmsFromZero);
    ProcessEventsThrottled();
    if (o.CancellaHTML) {
        ShowStatusPause(QStringLiteral("Eliminazione delle pagine html ..."));
        DeleteMatchingFiles(MManager::DownloadFolder, pagePrefix + QStringLiteral("*.HTM"));
    }
    ProcessEventsThrottled();
    if (o.CancellaTXT) {
        ShowStatusPause(QStringLiteral("Eliminazione delle pagine txt ..."));
        DeleteMatchingFiles(MManager::DownloadFolder, pagePrefix + QStringLiteral("*.TXT"));
    }
    ProcessEventsThrottled();
    ShowStatusPause(QStringLiteral("Fine Elaborazione !"));
}

// An import that stored nothing ends the run there: the alarm tests would test the old quotes (and
// wait for the same copy's lock), and the pages stay for another run. Said in one message.
void stopAfterImport(const PageImportOutcome& import) {
    const DownloadOptions& o = MManager::Download;
    QString text = QStringLiteral("le quotazioni delle pagine scaricate non sono state importate");
    text = import.lockRefused ? LockRefusalText() + QStringLiteral(": ") + text + QLatin1Char('.')
                              : text + QStringLiteral(": ") + import.stored.error();
    if (o.TestAllarmi)
        text += QLatin1Char('\n') + AlarmTestsNotRunText();
    if (o.CancellaHTML || o.CancellaTXT)
        text += QStringLiteral("\nLe pagine restano nella cartella ") + QDir::toNativeSeparators(MManager::DownloadFolder);
    ShowStatusPause(QStringLiteral("Fine Elaborazione !"));
    ShowError(text);
}

// A chosen slot without an address: nothing to fetch, but its earlier page is emptied all the
// same, so that it is not converted and imported in place of today's.
void skipPage(const PageEntry& page) {
    if (const Result r = EmptyPageFile(page); !r)
        ShowStatusPause(r.error());
}

// Said once by a run whose chosen pages have no address, as in the delivered page table.
void reportNoAddresses() {
    ShowInformation(QStringLiteral("Nessuna delle Pagine scelte ha un indirizzo da cui scaricarla: nulla è stato "
                                   "scaricato.\nGli indirizzi delle Pagine si impostano nel file Dwnlpage.cfg della "
                                   "cartella dei dati:\n%1\nIl file è letto all'avvio del programma.")
                        .arg(QDir::toNativeSeparators(MManager::AppFolder + QStringLiteral("Dwnlpage.cfg"))));
}

// Said once by a run with nothing chosen to fetch, as the options are delivered. `nothing` opens the
// message, `chosen` names what the options window chooses.
void reportNothingChosen(const QString& nothing, const QString& chosen) {
    ShowInformation(QStringLiteral("%1: nulla è stato scaricato.\n%2 si scelgono nelle Opzioni di Aggiornamento dei "
                                   "Dati odierni da Internet (menù File, Ctrl+O).")
                        .arg(nothing, chosen));
}
} // namespace

QString EncodeFundCompany(QString& name) {
    name = TrimBlanks(name);
    QString encoded = name;
    const qsizetype blank = encoded.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        encoded[blank] = QLatin1Char('+');
    return encoded;
}

void RunDailyDownload() {
    const BusyScope busy(QStringLiteral("Scaricamento Dati di Borsa da Internet ..."));
    if (!busy.acquired())
        return;
    const DownloadOptions& o = MManager::Download;
    const QString folder = MManager::DownloadFolder;
    RunProgress progress;

    if (MManager::InternetEnabled != 0) {
        // The twenty fetch positions in their order: slots 1 to 5 and 8 to 22, the Milan list's
        // one option covering slots 11 to 17.
        const bool selected[] = {o.DwnldPagina1,  o.DwnldPagina2,  o.DwnldPagina3,  o.DwnldPagina4,
                                 o.DwnldPagina5,  o.DwnldYahooM30, o.DwnldYahooMid, o.DwnldYahooMNM,
                                 o.DwnldYahooMib, o.DwnldYahooMib, o.DwnldYahooMib, o.DwnldYahooMib,
                                 o.DwnldYahooMib, o.DwnldYahooMib, o.DwnldYahooMib, o.DwnldYahooDAX,
                                 o.DwnldYahooCAC, o.DwnldYahooFTS, o.DwnldYahooNAS, o.DwnldYahooDJI};
        bool chosen = false, addressed = false;
        for (int position = 0; position < 20; ++position) {
            const int slot = position < 5 ? position + 1 : position + 3;
            if (selected[position]) {
                const PageEntry& page = MManager::PageTable.slot(slot);
                chosen = true;
                if (HasPageAddress(page.Url)) {
                    addressed = true;
                    DownloadPage(page.Url, page);
                } else {
                    skipPage(page);
                }
            }
            progress.advance(4);
            ProcessEventsThrottled();
        }
        if (!chosen)
            reportNothingChosen(QStringLiteral("Nessuna Pagina è scelta da scaricare"),
                                QStringLiteral("Le Pagine da scaricare"));
        else if (!addressed)
            reportNoAddresses();
    }
    QStringList unconverted;
    if (o.Converti) {
        ShowStatus(QStringLiteral("Conversione delle Pagine da HTML a TXT ..."));
        // A page that cannot be converted is not imported, nor its earlier text; the others are.
        if (const Result r = ConvertPages(folder, QStringLiteral("B_*.htm"), &unconverted); !r)
            ShowError(r.error());
        progress.advance(4);
        ProcessEventsThrottled();
        progress.advance(4);
    }
    progress.set(100);
    progress.set(0);
    PageImportOutcome imported;
    if (o.Importa) {
        ShowStatusPause(QStringLiteral("Caricamento delle Pagine di Borsa (TXT) ..."));
        imported = PageImport(folder, MManager::PageTable, progress.importStep(), unconverted);
    }
    progress.set(100);
    ProcessEventsThrottled();
    if (!imported.stored) {
        stopAfterImport(imported);
        return;
    }
    finishRun(QStringLiteral("B_"), true);
}

void RunFundDownload() {
    const BusyScope busy(QStringLiteral("Scaricamento Dati dei Fondi da Internet ..."));
    if (!busy.acquired())
        return;
    const QString folder = MManager::DownloadFolder;
    RunProgress progress;

    if (MManager::InternetEnabled != 0) {
        DownloadOptions& o = MManager::Download;
        QString* companies[] = {&o.SocFondi1, &o.SocFondi2, &o.SocFondi3, &o.SocFondi4, &o.SocFondi5};
        // Every fund page's address starts with slot 6's; slot 7's end may be empty.
        const bool addressed = HasPageAddress(MManager::PageTable.slot(6).Url);
        bool chosen = false;
        for (int k = 1; k <= 5; ++k) {
            QString& company = *companies[k - 1];
            if (!TrimBlanks(company).isEmpty()) {
                chosen = true;
                const PageEntry page{QStringLiteral("F_24OP%1.HTM").arg(k), {}};
                if (addressed) {
                    const QString url = MManager::PageTable.slot(6).Url + EncodeFundCompany(company) +
                                        MManager::PageTable.slot(7).Url;
                    DownloadPage(url, PageEntry{page.FileName, url});
                } else {
                    skipPage(page);
                }
            }
            progress.advance(15);
        }
        if (!chosen)
            reportNothingChosen(QStringLiteral("Nessuna Società di Gestione Fondi è scelta"),
                                QStringLiteral("Le Società di Gestione Fondi di cui scaricare le Pagine"));
        else if (!addressed)
            reportNoAddresses();
    }
    ProcessEventsThrottled();
    ShowStatus(QStringLiteral("Conversione delle Pagine da HTML a TXT ..."));
    QStringList unconverted;
    if (const Result r = ConvertPages(folder, QStringLiteral("F_*.HTM"), &unconverted); !r)
        ShowError(r.error());
    progress.advance(15);
    progress.advance(9);
    ShowStatusPause(QStringLiteral("Caricamento delle Pagine dei Fondi (TXT) ..."));
    progress.set(0);
    const PageImportOutcome imported = PageImportF(folder, progress.importStep(), unconverted);
    ProcessEventsThrottled();
    if (!imported.stored) {
        stopAfterImport(imported);
        return;
    }
    finishRun(QStringLiteral("F_"), false);
}
