// The settings file "Velantis.INI": the writer's bytes against a golden file, the
// round trip, the reader's tolerance, the date keys against the clock, and the
// file's life on disk (installed, found in any case, unreadable, kept between runs).

#include "core/database.h"
#include "core/mmanager.h"
#include "core/settingsfile.h"
#include "core/startup.h"
#include "support/testsupport.h"

#include <algorithm>
#include <functional>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// An empty array when the file cannot be opened, so a missing golden file fails the non-empty
// check instead of being compared.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// On failure QVERIFY returns only from this helper and the test goes on, so a failed write shows
// up later as a wrong read.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Splits on LF only, so CRLF lines keep their trailing CR; the empty piece after the final line
// end is dropped, so the count equals the number of lines.
QList<QByteArray> fileLines(const QByteArray& bytes) {
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The value text that the written file holds for a key (between "=" and the spaces before the comment).
QString writtenValue(const QByteArray& bytes, const QString& key) {
    for (const QByteArray& raw : fileLines(bytes)) {
        const QString line = QString::fromLatin1(raw);
        if (!line.startsWith(key + QLatin1Char('=')))
            continue;
        // Takes the text after "=" up to the first ";"; with no ";" the length goes negative and
        // mid returns the rest of the line. For example "Valore Euro=2.50   ;x" gives "2.50" once
        // the trailing blanks are chopped.
        QString value = line.mid(key.size() + 1, line.indexOf(QLatin1Char(';')) - key.size() - 1);
        while (value.endsWith(QLatin1Char(' ')))
            value.chop(1);
        return value;
    }
    return QStringLiteral("<missing>");
}

// Parses the delivered file for a given day; the date keys depend on the day, so results are only
// comparable when built with the same one.
IniSettingsValues defaults(const QDate& today) {
    return ParseIniSettings(DefaultIniSettingsFile(), today);
}

// Must match the test clock's day, because ReadIniSettings fills the dates from the clock while
// defaults() uses this value.
const QDate Today(2026, 12, 11); // ScriptedClock's day

} // namespace

class TestSettingsFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The writer's output for the delivered settings, byte for byte.
    void writerMatchesTheGoldenFile() {
        const QByteArray golden =
            readFile(SourceDir() + QStringLiteral("/tests/core/data/Velantis-golden.INI"));
        QVERIFY(!golden.isEmpty());
        const QByteArray written = FormatIniSettings(defaults(Today));
        // On a mismatch the lines are compared one by one first, so the failure names the first
        // line that differs; the counts and the final comparison catch anything past the shorter
        // file's end.
        if (written != golden) {
            const QList<QByteArray> w = fileLines(written), g = fileLines(golden);
            for (int i = 0; i < std::min(w.size(), g.size()); ++i)
                QCOMPARE(w[i], g[i]);
            QCOMPARE(w.size(), g.size());
        }
        QCOMPARE(written, golden);

        // The golden file keeps the layout of files written on Windows: 163 CRLF lines, Windows-1252,
        // the comment of a flag line in column 58 (60 for the keys of the second study and
        // the multiple chart that end in " 2" or " 3").
        const QList<QByteArray> lines = fileLines(golden);
        QCOMPARE(lines.size(), 163);
        for (const QByteArray& line : lines)
            QVERIFY2(line.endsWith('\r'), line.constData());
        QVERIFY(golden.contains("estremit\xe0 della linea del titolo"));
        // Gives the 1-based column of ';' on the first line that starts with the given text and a
        // blank, or -1 when no line does; the blank means padding must follow the value.
        auto commentColumn = [&](const char* start) {
            for (const QByteArray& line : lines)
                if (line.startsWith(QByteArray(start) + ' '))
                    return line.indexOf(';') + 1;
            return qsizetype(-1);
        };
        // Worked from specificLines: "Legenda=1" is 9 characters, followed by 48 blanks, which
        // puts ';' at index 57, column 58.
        for (const char* flag : {"Legenda=1", "Operazioni=0", "Griglia Verticale=1", "Connessione Internet=1",
                                 "Linea Media Mobile 3=0"})
            QCOMPARE(commentColumn(flag), 58);
        for (const char* flag : {"Legenda 2=1", "Operazioni 3=0", "Scala Asse Y Automatica 2=1"})
            QCOMPARE(commentColumn(flag), 60);
        // Kept as files written on Windows have it: one space less than its two siblings.
        QVERIFY(golden.contains("Numero Giorni Media Mobile 3=200" + QByteArray(25, ' ') + ";numero"));
        // Both lines put ';' in column 58: 32 characters and 25 blanks, then 31 characters and 26
        // blanks.
        QVERIFY(golden.contains("Numero Giorni Media Mobile 1=20" + QByteArray(26, ' ') + ";numero"));
    }

    // Out of the box the line charts' axis labels and legend text stand out from their backgrounds.
    void shippedChartTextsAreReadable() {
        const ChartStyleSettingsRecord& c = defaults(Today).Chart.ChartStyleSettings;
        // Rec. 601 luma weights give a brightness from 0 to 255; a difference of more than 128,
        // about half that range, counts as standing out.
        const auto luma = [](const RgbTriple& t) { return 0.299 * t.Red + 0.587 * t.Green + 0.114 * t.Blue; };
        for (const RgbTriple& text : {c.ColoreAsseX, c.ColoreAsseY})
            QVERIFY(std::abs(luma(text) - luma(c.ColoreStitoloGrafico)) > 128);
        QVERIFY(std::abs(luma(c.ColoreBordoLegenda) - luma(c.ColoreStitoloLegenda)) > 128);
    }

    // The shipped file is what the writer gives for the delivered settings before any day set the dates.
    void shippedDefaultIsTheWritersOwnOutput() {
        IniSettingsValues v = defaults(Today);
        // defaults(Today) fills the dates from the day; clearing them, and giving the multiple
        // chart null variants, makes the writer emit the empty date values the shipped file holds.
        v.Chart.Study1Settings.DataInizio = v.Chart.Study1Settings.DataFine = QDate();
        v.Chart.Study2Settings.DataInizio2 = v.Chart.Study2Settings.DataFine2 = QDate();
        v.Chart.MultiChartSettings.DataInizioGraficoMultiplo = QVariant();
        v.Chart.MultiChartSettings.DataFineGraficoMultiplo = QVariant();
        QCOMPARE(FormatIniSettings(v), DefaultIniSettingsFile());
    }

    void specificLines() {
        IniSettingsValues v = defaults(Today);
        v.Chart.ChartStyleSettings.ColoreBordoGrafico = {255, 0, 0};
        v.Chart.Study1Settings.Legenda = true;
        const QByteArray bytes = FormatIniSettings(v);
        // The leading CRLF anchors the match at a line start. "Colore Bordo Grafico=255,0,0" is 28
        // characters and 31 blanks follow it, so ';' lands in column 60, while the flag line has 9
        // plus 48, column 58.
        QVERIFY(bytes.contains("\r\nColore Bordo Grafico=255,0,0" + QByteArray(31, ' ') +
                               ";colore rgb del bordo del grafico\r\n"));
        QVERIFY(bytes.contains("[Studio Grafico]\r\nLegenda=1" + QByteArray(48, ' ') +
                               ";visualizzazione della legenda\r\n"));
    }

    void valueFormatsByKind() {
        IniSettingsValues v;
        auto& s1 = v.Chart.Study1Settings;
        auto& m = v.Chart.MultiChartSettings;
        // Every case changes the same v and is never undone, so changes pile up; each case checks
        // only the key its own lambda changed. The rows show the number forms: no zero before the
        // point, at most seven significant digits, so 12345678 is written 1.234568E+07, 0.0001
        // stays plain while 0.00001 becomes 1E-05, and the euro rate always has two decimals.
        const struct {
            std::function<void()> set;
            const char* key;
            const char* text;
        } cases[] = {
            {[&] { v.EuroRate = 2.5f; }, "Valore Euro", "2.50"},
            {[&] { v.EuroRate = 1936.27f; }, "Valore Euro", "1936.27"},
            {[&] { v.EuroRate = 0; }, "Valore Euro", "0.00"},
            {[&] { v.InternetEnabled = 7; }, "Connessione Internet", "1"},
            {[&] { v.DeletePagesSetting = -1; }, "Cancella Pagine", "1"},
            {[&] { s1.ValoreMassimoScalaAsseY = 12.5f; }, "Valore Massimo Scala Asse Y", "12.5"},
            {[&] { s1.ValoreMassimoScalaAsseY = 0.5f; }, "Valore Massimo Scala Asse Y", ".5"},
            {[&] { s1.ValoreMassimoScalaAsseY = -0.25f; }, "Valore Massimo Scala Asse Y", "-.25"},
            {[&] { s1.ValoreMassimoScalaAsseY = 0.1f; }, "Valore Massimo Scala Asse Y", ".1"},
            {[&] { s1.ValoreMassimoScalaAsseY = 100; }, "Valore Massimo Scala Asse Y", "100"},
            {[&] { s1.ValoreMassimoScalaAsseY = 1234567; }, "Valore Massimo Scala Asse Y", "1234567"},
            {[&] { s1.ValoreMassimoScalaAsseY = 12345678; }, "Valore Massimo Scala Asse Y", "1.234568E+07"},
            {[&] { s1.ValoreMassimoScalaAsseY = 1.0f / 3; }, "Valore Massimo Scala Asse Y", ".3333333"},
            {[&] { s1.ValoreMinimoScalaAsseY = 0.00001f; }, "Valore Minimo Scala Asse Y", "1E-05"},
            {[&] { s1.ValoreMinimoScalaAsseY = 0.0001f; }, "Valore Minimo Scala Asse Y", ".0001"},
            {[&] { s1.NumeroGiorniMediaMobile1 = -12; }, "Numero Giorni Media Mobile 1", "-12"},
            {[&] {
                 // Colour parts outside 0..255 are written as they are, not clamped.
                 s1.ColoreLineaTitolo = {300, -5, 0};
             },
             "Colore Linea Titolo", "300,-5,0"},
            {[&] { s1.DataInizio = QDate(2024, 2, 29); }, "Data Inizio", "29/02/24"},
            {[&] { s1.DataFine = QDate(); }, "Data Fine", ""},
            {[&] { m.DataInizioGraficoMultiplo = QStringLiteral("5/3/2025"); },
             "Data Inizio Grafico Multiplo", "05/03/25"},
            {[&] { m.DataFineGraficoMultiplo = QDate(2026, 1, 2); }, "Data Fine Grafico Multiplo",
             "02/01/26"},
            {[&] { s1.NomeTitolo = QStringLiteral("A=B"); }, "Nome Titolo", "A=B"},
            // A line break in a name would start a line of its own.
            {[&] { s1.GestoreTitolo = QStringLiteral("X\r\nConnessione Internet=1"); }, "Gestore Titolo",
             "X  Connessione Internet=1"},
            {[&] { s1.StileLineaTitolo = QStringLiteral("tratto punto"); }, "Stile Linea Titolo",
             "tratto punto"},
        };
        // writtenValue parses the whole output each time, so every case also carries the settings
        // left by the ones before it.
        for (const auto& c : cases) {
            c.set();
            QCOMPARE(writtenValue(FormatIniSettings(v), QString::fromLatin1(c.key)),
                     QString::fromLatin1(c.text));
        }
        // The CRLF inside the name is written as two blanks, and reading it back keeps them: the
        // key planted in the name stays part of the name instead of becoming a setting.
        QCOMPARE(ParseIniSettings(FormatIniSettings(v), Today).Chart.Study1Settings.GestoreTitolo,
                 QStringLiteral("X  Connessione Internet=1"));
    }

    // Read, write, read: the same settings, on the same day.
    void roundTrip() {
        // Values at the edges: accented texts, "=" inside a name, the lowest 16-bit day count, and
        // a float small enough to need the exponent form.
        IniSettingsValues v = defaults(Today);
        auto& s1 = v.Chart.Study1Settings;
        auto& s2 = v.Chart.Study2Settings;
        auto& m = v.Chart.MultiChartSettings;
        v.LastPortfolio = QStringLiteral("Pensione \u00e8 qui");
        v.EuroRate = 2.5f;
        v.Chart.ChartStyleSettings.GiustificazioneEtichettaAsseX = true;
        v.Chart.ChartStyleSettings.PosizioneLegenda = QStringLiteral("ALTO A DESTRA");
        s1.ValoreMassimoScalaAsseY = 12.5f;
        s1.ValoreMinimoScalaAsseY = -0.5f;
        s2.ValoreMassimoScalaAsseY2 = 1e-5f;
        s1.NumeroGiorniMediaMobile2 = -32768;
        s1.SpessoreLineaTitolo = 8;
        s1.NomeTitolo = QStringLiteral("Soci\u00e9t\u00e9 = Anonima");
        m.NomeTitoloM12 = QStringLiteral("Dodici");
        m.ColoreLineaTitoloM12 = {1, 2, 3};
        const IniSettingsValues first = ParseIniSettings(FormatIniSettings(v), Today);
        QCOMPARE(first.LastPortfolio, v.LastPortfolio);
        QCOMPARE(first.Chart.Study1Settings.NomeTitolo, s1.NomeTitolo);
        QVERIFY(first.Chart == v.Chart);
        QVERIFY(first == v);
        // A second pass, started from the first result, must give the same settings, so nothing
        // drifts over repeated runs.
        const IniSettingsValues second = ParseIniSettings(FormatIniSettings(first), Today);
        QVERIFY(second == first);

        // A switch other than 0 or 1 comes back as 1.
        v.InternetEnabled = 7;
        QCOMPARE(ParseIniSettings(FormatIniSettings(v), Today).InternetEnabled, qint16(1));
    }

    void readerTolerance() {
        using Check = std::function<bool(const IniSettingsValues&)>;
        // Each case parses a small file of its own and checks only the fields it names; anything
        // the file lacks stays at IniSettingsValues' default, not at the delivered file's value.
        const struct {
            const char* name;
            QByteArray file;
            Check check;
        } cases[] = {
            {"capitals, blanks, comment", "LEGENDA = 5 ;x\r\n",
             [](const IniSettingsValues& v) { return v.Chart.Study1Settings.Legenda; }},
            {"key in another section", "[Startup]\r\nLegenda 2=1\r\n[Grafico Multiplo]\r\nValore Euro=3\r\n",
             [](const IniSettingsValues& v) {
                 return v.Chart.Study2Settings.Legenda2 && v.EuroRate == 3.0f;
             }},
            {"later duplicate wins", "Nome Titolo=A\r\nNome Titolo=B\r\n",
             [](const IniSettingsValues& v) {
                 return v.Chart.Study1Settings.NomeTitolo == QLatin1String("B");
             }},
            {"= inside a value", "Nome Titolo=A=B\r\n",
             [](const IniSettingsValues& v) {
                 // Only the first "=" separates the key from the value.
                 return v.Chart.Study1Settings.NomeTitolo == QLatin1String("A=B");
             }},
            {"; cuts a value", "Nome Titolo=A;B\r\n",
             [](const IniSettingsValues& v) {
                 return v.Chart.Study1Settings.NomeTitolo == QLatin1String("A");
             }},
            {"unknown key, lines without =",
             "Colore Ignoto=1,2,3\r\n[Grafici]\r\n;Legenda=1\r\nLegenda\r\n=1\r\n",
             [](const IniSettingsValues& v) { return v == IniSettingsValues(); }},
            {"LF and lone CR line ends", "Legenda=1\nOperazioni=1\rLinea Media=1",
             [](const IniSettingsValues& v) {
                 const auto& s = v.Chart.Study1Settings;
                 // A lone CR also ends a line, and the last line needs no line end at all.
                 return s.Legenda && s.Operazioni && s.LineaMedia;
             }},
            {"Windows-1252 text", "Nome Titolo=Societ\xe0 \x80uro\r\n",
             [](const IniSettingsValues& v) {
                 // Read as Windows-1252: the test expects byte 0x80 to come back as U+20AC, which
                 // plain Latin-1 would not give.
                 return v.Chart.Study1Settings.NomeTitolo == QStringLiteral("Societ\u00e0 \u20acuro");
             }},
            {"word kept as read", "Posizione Legenda=basso a destra\r\n",
             [](const IniSettingsValues& v) {
                 return v.Chart.ChartStyleSettings.PosizioneLegenda == QLatin1String("basso a destra");
             }},
            {"colour with two parts", "Colore Asse X=255,128\r\n",
             [](const IniSettingsValues& v) {
                 // With two parts the second one lands in the last place and the middle one is 0:
                 // "255,128" gives {255, 0, 128}.
                 return v.Chart.ChartStyleSettings.ColoreAsseX == RgbTriple{255, 0, 128};
             }},
            {"switch kept as read", "Connessione Internet=7\r\nCancella Pagine=-1\r\n",
             [](const IniSettingsValues& v) { return v.InternetEnabled == 7 && v.DeletePagesSetting == -1; }},
            {"flag: any non-zero number", "Griglia Orizzontale=-1\r\nGriglia Verticale=0\r\n",
             [](const IniSettingsValues& v) {
                 // Any non-zero number sets a flag, -1 included.
                 return v.Chart.ChartStyleSettings.GrigliaOrizzontale &&
                        !v.Chart.ChartStyleSettings.GrigliaVerticale;
             }},
            {"flag, truth value: words and numbers",
             "Giustificazione Etichetta Asse X=True\r\nGiustificazione Etichetta Asse Y=1\r\n"
             "Giustificazione Etichetta Asse Y=FALSE\r\n",
             [](const IniSettingsValues& v) {
                 // True and FALSE count in any case, and the later Y line overrides its earlier 1.
                 return v.Chart.ChartStyleSettings.GiustificazioneEtichettaAsseX &&
                        !v.Chart.ChartStyleSettings.GiustificazioneEtichettaAsseY;
             }},
            {"integer: negative, spaces", "Valori per Etichetta Asse X =  -12  \r\n",
             [](const IniSettingsValues& v) {
                 return v.Chart.Study1Settings.ValoriPerEtichettaAsseX == -12;
             }},
            {"integer that is no number keeps the earlier value",
             "Numero Giorni Media Mobile 1=20\r\nNumero Giorni Media Mobile 1=abc\r\n"
             "Numero Giorni Media Mobile 2=40000\r\nNumero Giorni Media Mobile 3=\r\nLegenda=sì\r\n"
             "Valori per Linea Asse X=1,000\r\n",
             [](const IniSettingsValues& v) {
                 // Only "abc" keeps the earlier 20. 40000, past the 16-bit range, an empty value
                 // and "1,000" all give 0, and the word "sì" leaves the flag off.
                 const auto& s = v.Chart.Study1Settings;
                 return s.NumeroGiorniMediaMobile1 == 20 && s.NumeroGiorniMediaMobile2 == 0 &&
                        s.NumeroGiorniMediaMobile3 == 0 && !s.Legenda && s.ValoriPerLineaAsseX == 0;
             }},
            {"euro 2.5", "Valore Euro=2.5\r\n",
             [](const IniSettingsValues& v) { return v.EuroRate == 2.5f; }},
            {"euro with a comma", "Valore Euro=2,5\r\n",
             [](const IniSettingsValues& v) { return v.EuroRate == 2.0f; }},
            {"euro empty", "Valore Euro=7\r\nValore Euro=\r\n",
             [](const IniSettingsValues& v) { return v.EuroRate == 0.0f; }},
            {"decimals",
             "Valore Massimo Scala Asse Y=.5\r\nValore Minimo Scala Asse Y=-1.5E3x\r\n"
             "Valore Massimo Scala Asse Y 2=1e-05\r\nValore Minimo Scala Asse Y 2=abc\r\n"
             "Valore Massimo Scala Asse Y 3=  +12.5e\r\nValore Minimo Scala Asse Y 3=1E99\r\n",
             [](const IniSettingsValues& v) {
                 // Decimals are read from the longest valid prefix: "-1.5E3x" gives -1500 and
                 // "+12.5e" gives 12.5 without the dangling exponent. "abc" has no number and 1E99
                 // is past the float range, and both give 0; the euro rate follows the same rule,
                 // so "2,5" reads as 2.
                 return v.Chart.Study1Settings.ValoreMassimoScalaAsseY == 0.5f &&
                        v.Chart.Study1Settings.ValoreMinimoScalaAsseY == -1500.0f &&
                        v.Chart.Study2Settings.ValoreMassimoScalaAsseY2 == 1e-5f &&
                        v.Chart.Study2Settings.ValoreMinimoScalaAsseY2 == 0.0f &&
                        v.Chart.MultiChartSettings.ValoreMassimoScalaAsseY3 == 12.5f &&
                        v.Chart.MultiChartSettings.ValoreMinimoScalaAsseY3 == 0.0f;
             }},
        };
        // The case name goes into the failure message, because a failing lambda says nothing of
        // its own.
        for (const auto& c : cases)
            QVERIFY2(c.check(ParseIniSettings(c.file, Today)), c.name);
    }

    // A text comes back from the file this program wrote as it was, whatever it holds: the last
    // portfolio, a chart's security and the last key of the file.
    void textsComeBackWhole_data() {
        QTest::addColumn<QString>("text");
        // Each row holds what a plain "key=value ;comment" line would lose or change: a ";",
        // quotes at either end, blanks around, non-ASCII text, or nothing at all.
        QTest::newRow("plain") << QStringLiteral("Pensione");
        QTest::newRow("empty") << QString();
        QTest::newRow(";") << QStringLiteral("Mio; Pensione");
        QTest::newRow("; only") << QStringLiteral(";;");
        QTest::newRow("; at the end") << QStringLiteral("Pensione;");
        QTest::newRow("quotes inside") << QStringLiteral("Fondo \"Risparmio\" 2026");
        QTest::newRow("quoted whole") << QStringLiteral("\"Mio\"");
        QTest::newRow("quote and ;") << QStringLiteral("\"a\";\"b\"");
        QTest::newRow("opening quote") << QStringLiteral("\"Mio");
        QTest::newRow("blank, quote") << QStringLiteral(" \"Mio\" ");
        QTest::newRow("accents and ;") << QStringLiteral("Societ\u00e0 \u20ac; pi\u00f9");
    }
    void textsComeBackWhole() {
        QFETCH(QString, text);
        TestHome home;
        // Reading from an empty home installs the delivered file, so the write below replaces a
        // complete file.
        MManager::AppFolder = home.path();
        MManager::ReadIniSettings();
        MManager::ActivePortfolioName = text;
        MManager::ChartSettings.Study1Settings.NomeTitolo = text;
        MManager::ChartSettings.MultiChartSettings.NomeTitoloM12 = text;
        const ChartSettingsRecord chart = MManager::ChartSettings;
        QVERIFY(MManager::WriteIniSettings().ok());
        // AppFolder has to be set again after ResetState, and the values read afterwards can come
        // only from the file.
        MManager::ResetState();
        MManager::AppFolder = home.path();
        MManager::ReadIniSettings();
        QCOMPARE(MManager::LastPortfolioSetting, text);
        // Reading also takes the active portfolio's name from the last-portfolio key.
        QCOMPARE(MManager::ActivePortfolioName, text);
        QCOMPARE(MManager::ChartSettings.Study1Settings.NomeTitolo, text);
        QCOMPARE(MManager::ChartSettings.MultiChartSettings.NomeTitoloM12, text);
        QVERIFY(MManager::ChartSettings == chart);
        // Each key keeps one line with its comment.
        const QByteArray written = readFile(home.path() + QStringLiteral("Velantis.INI"));
        QCOMPARE(fileLines(written).size(), fileLines(DefaultIniSettingsFile()).size());
        VERIFY_DIALOGS_DONE(home);
    }

    // A file written before texts were quoted reads as it always did: the value up to the first
    // ";", a quote kept as part of it, unless the line is one this program writes for a text
    // holding ";" or opening with a quote.
    void oldFileLinesReadAsBefore_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("read");
        QTest::newRow("comment after blanks") << QByteArray("Pensione                    ;nome dell'ultimo portafoglio aperto")
                                              << QStringLiteral("Pensione");
        QTest::newRow("; inside") << QByteArray("Mio; Pensione     ;nome") << QStringLiteral("Mio");
        QTest::newRow("quotes inside") << QByteArray("Fondo \"X\"   ;nome") << QStringLiteral("Fondo \"X\"");
        QTest::newRow("quote not closed") << QByteArray("\"Mio   ;nome") << QStringLiteral("\"Mio");
        QTest::newRow("quote followed by text") << QByteArray("\"Mio\" Spa   ;nome") << QStringLiteral("\"Mio\" Spa");
        QTest::newRow("no comment") << QByteArray("Pensione") << QStringLiteral("Pensione");
        // Quotes around a text the program would not quote: the quotes are part of the value.
        QTest::newRow("quoted name") << QByteArray(" \"ACME\"   ;nome dell'ultimo portafoglio aperto")
                                     << QStringLiteral("\"ACME\"");
        QTest::newRow("quoted name, no comment") << QByteArray("\"ACME\"") << QStringLiteral("\"ACME\"");
        QTest::newRow("empty quotes") << QByteArray("\"\"   ;nome") << QStringLiteral("\"\"");
        QTest::newRow("doubled quote inside") << QByteArray("\"Mio\"\" Spa\"   ;nome")
                                              << QStringLiteral("\"Mio\"\" Spa\"");
        QTest::newRow("quotes then ;") << QByteArray("\"A\";B   ;nome") << QStringLiteral("\"A\"");
    }
    void oldFileLinesReadAsBefore() {
        QFETCH(QByteArray, value);
        QFETCH(QString, read);
        TestHome home;
        MManager::AppFolder = home.path();
        QByteArray file = DefaultIniSettingsFile();
        // Only the last-portfolio value changes in an otherwise complete delivered file, so the
        // read finds every key and shows no message.
        const qsizetype at = file.indexOf("Ultimo Portafoglio=");
        const qsizetype end = file.indexOf("\r\n", at);
        QVERIFY(at >= 0 && end > at);
        file.replace(at, end - at, "Ultimo Portafoglio=" + value);
        writeFile(home.path() + QStringLiteral("Velantis.INI"), file);
        MManager::ReadIniSettings();
        QCOMPARE(MManager::LastPortfolioSetting, read);
        VERIFY_DIALOGS_DONE(home);
    }

    void stripIniComment() {
        // Cuts at the first ";" and trims only when a ";" is there: without one the blanks stay,
        // and a lone ";" gives a null string.
        QCOMPARE(StripIniComment(QStringLiteral("  5  ; x ; y")), QStringLiteral("5"));
        QCOMPARE(StripIniComment(QStringLiteral(" senza commento ")), QStringLiteral(" senza commento "));
        QCOMPARE(StripIniComment(QStringLiteral(";")), QString());
    }

    // The date keys act by presence, against the program's clock.
    void dateKeysFollowTheClock_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("start");
        // The start is the same month and day four years before today; when that day does not
        // exist, 29 February in a century year that is not a leap year, it falls back to 28
        // February.
        QTest::newRow("ordinary day") << QDate(2026, 12, 11) << QDate(2022, 12, 11);
        QTest::newRow("29 February to a leap year") << QDate(2028, 2, 29) << QDate(2024, 2, 29);
        QTest::newRow("29 February to a common year") << QDate(2104, 2, 29) << QDate(2100, 2, 28);
    }
    void dateKeysFollowTheClock() {
        QFETCH(QDate, today);
        QFETCH(QDate, start);
        TestHome home;
        home.clock().current = QDateTime(today, QTime(9, 0));
        MManager::AppFolder = home.path();
        // The values are ignored: whether it is a date, empty or not a date, a start key gives
        // four years before today and an end key gives today.
        writeFile(home.path() + QStringLiteral("Velantis.INI"),
                  "Data Inizio=01/01/99\r\nData Fine=\r\nData Inizio 2=xyz\r\n"
                  "Data Inizio Grafico Multiplo=\r\nData Fine Grafico Multiplo=31/12/20 ;x\r\n");
        home.dialogs().expectMessage(QMessageBox::Ok); // the other keys come from the defaults
        MManager::ReadIniSettings();
        const ChartSettingsRecord& c = MManager::ChartSettings;
        QCOMPARE(c.Study1Settings.DataInizio, start);
        QCOMPARE(c.Study1Settings.DataFine, today);
        QCOMPARE(c.Study2Settings.DataInizio2, start);
        QCOMPARE(c.Study2Settings.DataFine2, today); // no key: the delivered file's, which has it
        QCOMPARE(c.MultiChartSettings.DataInizioGraficoMultiplo, QVariant(start));
        QCOMPARE(c.MultiChartSettings.DataFineGraficoMultiplo, QVariant(today));
        VERIFY_DIALOGS_DONE(home);
    }

    void missingFileIsInstalledFromTheDefault() {
        TestHome home;
        MManager::AppFolder = home.path();
        MManager::ReadIniSettings();
        const QString path = home.path() + QStringLiteral("Velantis.INI");
        QCOMPARE(readFile(path), DefaultIniSettingsFile());
        // 0x0077 selects the group and other bits of Qt's permission flags; zero means only the
        // owner may use the installed file.
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions{});
        QCOMPARE(MManager::InternetEnabled, qint16(1));
        QCOMPARE(MManager::EuroRate, 1936.27f);
        QCOMPARE(MManager::ChartSettings.Study1Settings.NumeroGiorniMediaMobile1, qint16(20));
        QCOMPARE(MManager::ChartSettings.Study1Settings.DataFine, Today);
        VERIFY_DIALOGS_DONE(home);
    }

    void unreadableFileKeepsTheDefaultsAndIsReportedOnce() {
        TestHome home;
        MManager::AppFolder = home.path();
        // A directory under the file's name exists but cannot be read as a file, so this takes the
        // read-error path and not the missing-file path.
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("Velantis.INI"))); // no file can be read there
        home.dialogs().expectMessage(QMessageBox::Ok);
        MManager::ReadIniSettings();
        QCOMPARE(home.dialogs().shown.size(), 1);
        // Reported as an exclamation, not as critical, and the defaults stay in force.
        QCOMPARE(home.dialogs().shown.first().icon, Dialogs::Icon::Exclamation);
        QVERIFY(home.dialogs().shown.first().text.contains(home.path() + QStringLiteral("Velantis.INI")));
        QCOMPARE(MManager::EuroRate, 1936.27f);
        QVERIFY(MManager::ChartSettings == defaults(Today).Chart);
        VERIFY_DIALOGS_DONE(home);
    }

    // A name that differs only in case is the same file: read it, and write one file only.
    void nameInAnotherCase() {
        TestHome home;
        MManager::AppFolder = home.path();
        writeFile(home.path() + QStringLiteral("velantis.ini"),
                  "Valore Euro=3.00\r\nUltimo Portafoglio=Fondi\r\n");
        // IniSettingsPath gives the name as it is found on disk, lowercase here, not the program's
        // own spelling.
        QCOMPARE(IniSettingsPath(home.path()), home.path() + QStringLiteral("velantis.ini"));
        home.dialogs().expectMessage(QMessageBox::Ok); // two keys only: the rest from the defaults
        MManager::ReadIniSettings();
        QCOMPARE(MManager::EuroRate, 3.0f);
        QCOMPARE(MManager::LastPortfolioSetting, QStringLiteral("Fondi"));
        QCOMPARE(MManager::ActivePortfolioName, QStringLiteral("Fondi"));
        // Reading neither renames nor copies the file.
        QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("Velantis.INI")));

        MManager::EuroRate = 4.5f;
        // The write goes to the program's own spelling and the lowercase file is gone afterwards,
        // so one settings file is left, and the next read finds the new rate in it.
        QVERIFY(MManager::WriteIniSettings().ok());
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral("*.ini"), QStringLiteral("*.INI")}, QDir::Files),
                 QStringList{QStringLiteral("Velantis.INI")});
        MManager::EuroRate = 0;
        MManager::ReadIniSettings();
        QCOMPARE(MManager::EuroRate, 4.5f);
        VERIFY_DIALOGS_DONE(home);
    }

    void writerWritesTheValuesHeldAtExit() {
        TestHome home;
        // Without start-up there is no data folder: nothing is written anywhere.
        QVERIFY(MManager::WriteIniSettings().ok());
        // A relative name is looked up in the current working directory.
        QVERIFY(!QFileInfo::exists(QStringLiteral("Velantis.INI")));
        MManager::AppFolder = home.path();
        MManager::ReadIniSettings();
        MManager::ActivePortfolioName = QStringLiteral("Aperto adesso");
        MManager::ChartSettings.Study2Settings.NomeTitolo2 = QStringLiteral("Beta");
        QVERIFY(MManager::WriteIniSettings().ok());
        // The expected bytes are the defaults plus the two changes: the writer takes the values
        // held in memory now, and the active portfolio becomes the last-portfolio key.
        IniSettingsValues expected = defaults(Today);
        expected.LastPortfolio = QStringLiteral("Aperto adesso");
        expected.Chart.Study2Settings.NomeTitolo2 = QStringLiteral("Beta");
        QCOMPARE(readFile(home.path() + QStringLiteral("Velantis.INI")), FormatIniSettings(expected));
        // Hidden files count as well, so any second file with "INI" in its name fails the check.
        QVERIFY(
            QDir(home.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("INI")).size() ==
            1);
        VERIFY_DIALOGS_DONE(home);
    }

    // A settings file written anew at exit is the user's only; one that was there keeps its mode.
    void fileWrittenAtExitIsPrivate() {
        TestHome home;
        MManager::AppFolder = home.path();
        const QString path = home.path() + QStringLiteral("Velantis.INI");
        // The first write creates the file with owner bits only, like the installed one.
        QVERIFY(MManager::WriteIniSettings().ok());
        QCOMPARE(QFileInfo(path).permissions() & 0x0077, QFileDevice::Permissions{});
        // The user bits repeat the owner bits for the current user; group read is added, and the
        // next write must leave this mode exactly as it is.
        const QFileDevice::Permissions shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, shared));
        QVERIFY(MManager::WriteIniSettings().ok());
        QCOMPARE(QFileInfo(path).permissions(), shared);
        VERIFY_DIALOGS_DONE(home);
    }

    // A write that cannot happen leaves the previous file byte for byte, whatever stops it: a
    // folder the user may not write to, or a directory where the file should go (the file that
    // stays is then the one in another case).
    void failedWriteKeepsTheOldFile_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::newRow("read-only folder") << "read-only";
        QTest::newRow("directory in the way") << "directory";
    }
    void failedWriteKeepsTheOldFile() {
        QFETCH(QString, obstacle);
        TestHome home;
        MManager::AppFolder = home.path();
        const QByteArray previous = "Valore Euro=3.00\r\nUltimo Portafoglio=Fondi\r\n";
        const bool readOnly = obstacle == QLatin1String("read-only");
        // With a directory in the way, the old file gets the lowercase name, because the directory
        // takes the program's own spelling.
        const QString old = home.path() + (readOnly ? QStringLiteral("Velantis.INI") : QStringLiteral("velantis.ini"));
        writeFile(old, previous);
        const QFile::Permissions writable = QFileInfo(home.path()).permissions();
        if (readOnly) {
            QVERIFY(QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::ExeOwner));
            QFile probe(home.path() + QStringLiteral("probe"));
            if (probe.open(QIODevice::WriteOnly)) { // the super-user writes anyway
                probe.remove();
                // The folder is made writable again before skipping.
                QFile::setPermissions(home.path(), writable);
                QSKIP("this user can write into a read-only folder");
            }
        } else {
            QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Velantis.INI")));
        }
        MManager::ActivePortfolioName = QStringLiteral("Altro");
        MManager::EuroRate = 9;
        // The changed values make any write visible, since the old bytes do not hold them.
        const Result written = MManager::WriteIniSettings();
        QVERIFY(!written.ok());
        // The error names the program's own spelling of the path, even when the old file has
        // another name.
        QVERIFY2(written.error().contains(home.path() + QStringLiteral("Velantis.INI")), qPrintable(written.error()));
        // The mode is put back before the checks, so a failing comparison does not leave a
        // read-only folder behind.
        QFile::setPermissions(home.path(), writable);
        QCOMPARE(readFile(old), previous);
        // No second or temporary copy is left: the only INI-named file, in any case, is the old
        // one.
        QCOMPARE(QDir(home.path()).entryList(QDir::Files).filter(QStringLiteral("ini"), Qt::CaseInsensitive),
                 QStringList{QFileInfo(old).fileName()});
        VERIFY_DIALOGS_DONE(home);
    }

    // A file cut short or emptied (a full disk, a killed write): the keys it holds keep their values,
    // the ones it lacks take the delivered default, the user is told once, and the next write is whole.
    // The file ends where the row's '|' stands; a last line cut anywhere counts as lacking.
    void incompleteFileIsCompletedFromTheDefaults_data() {
        QTest::addColumn<QString>("cut");
        QTest::newRow("empty") << "";
        QTest::newRow("cut at a line's start") << "|Colore Asse X=";
        QTest::newRow("cut inside a key") << "Co|lore Asse X=";
        QTest::newRow("cut inside a value") << "Numero Giorni Media Mobile 1=2|0 "; // 20 is the default
    }
    void incompleteFileIsCompletedFromTheDefaults() {
        QFETCH(QString, cut);
        TestHome home;
        MManager::AppFolder = home.path();
        IniSettingsValues mine = defaults(Today);
        mine.InternetEnabled = 0;
        mine.LastPortfolio = QStringLiteral("Fondi");
        mine.EuroRate = 3;
        mine.Chart.ChartStyleSettings.ColoreBordoGrafico = {1, 2, 3};
        mine.Chart.MultiChartSettings.NomeTitoloM3 = QStringLiteral("Gamma"); // past every cut
        const QByteArray whole = FormatIniSettings(mine);
        // The row's text without '|' is looked up in the whole file, and end adds the position of
        // the '|'. For example "Co|lore Asse X=" finds "Colore Asse X=" and cuts two bytes later,
        // after "Co"; the empty row gives end 0.
        const qsizetype found = cut.isEmpty() ? 0 : whole.indexOf(QString(cut).remove(u'|').toLatin1());
        QVERIFY(found >= 0);
        const qsizetype end = found + std::max<qsizetype>(0, cut.indexOf(u'|'));
        const QString path = home.path() + QStringLiteral("Velantis.INI");
        writeFile(path, whole.left(end));

        IniSettingsValues expected = defaults(Today);
        // The four values set here come before every cut in the written order, so any file that is
        // not empty keeps them, while NomeTitoloM3 lies past every cut and takes the default.
        if (end > 0) {
            expected.InternetEnabled = mine.InternetEnabled;
            expected.LastPortfolio = mine.LastPortfolio;
            expected.EuroRate = mine.EuroRate;
            expected.Chart.ChartStyleSettings.ColoreBordoGrafico = mine.Chart.ChartStyleSettings.ColoreBordoGrafico;
        }
        home.dialogs().expectMessage(QMessageBox::Ok);
        MManager::ReadIniSettings();
        // One message only, naming the path and the word "incompleto".
        QCOMPARE(home.dialogs().shown.size(), 1);
        QVERIFY2(home.dialogs().shown[0].text.contains(path) && home.dialogs().shown[0].text.contains(
                                                                   QStringLiteral("incompleto")),
                 qPrintable(home.dialogs().shown[0].text));
        QCOMPARE(MManager::InternetEnabled, expected.InternetEnabled);
        QCOMPARE(MManager::LastPortfolioSetting, expected.LastPortfolio);
        QCOMPARE(MManager::EuroRate, expected.EuroRate);
        QVERIFY(MManager::ChartSettings == expected.Chart);

        // The exit writes every key back, and the next start has nothing to say.
        QVERIFY(MManager::WriteIniSettings().ok());
        QCOMPARE(readFile(path), FormatIniSettings(expected));
        MManager::ReadIniSettings();
        // Still one message in all: the rewritten file is complete, so the second read reports
        // nothing.
        QCOMPARE(home.dialogs().shown.size(), 1);
        VERIFY_DIALOGS_DONE(home);
    }

    // Start-up reads the settings and the page table; a setting changed in one run is there in the next.
    void startReadsWhatTheLastRunWrote() {
        TestHome home;
        // The prompt's answer is prepared before each start, because Main shows the prompt every
        // time.
        AnswerPasswordPrompt();
        QVERIFY(MManager::Main());
        // The first start installs both files with their delivered bytes, and the start date is
        // four years before the clock's day.
        QCOMPARE(readFile(home.path() + QStringLiteral("Dwnlpage.cfg")), EmptyPageTableFile());
        QCOMPARE(readFile(home.path() + QStringLiteral("Velantis.INI")), DefaultIniSettingsFile());
        QCOMPARE(MManager::EuroRate, 1936.27f);
        QCOMPARE(MManager::ChartSettings.Study1Settings.DataInizio, QDate(2022, 12, 11));

        MManager::ChartSettings.MultiChartSettings.NomeTitoloM3 = QStringLiteral("Gamma");
        MManager::ChartSettings.ChartStyleSettings.ColoreAsseY = {10, 20, 30};
        // The record number is not kept between runs: the next start has it at 0, though the name
        // comes back.
        MManager::ActivePortfolioRN = 4;
        MManager::ActivePortfolioName = QStringLiteral("Pensione");
        MManager::InternetEnabled = 0;
        // The databases are closed before the write and the second Main, as at an exit.
        CloseDatabases();
        QVERIFY(MManager::WriteIniSettings().ok());
        // The page table is replaced between runs, to show that the second start reads it again.
        writeFile(home.path() + QStringLiteral("Dwnlpage.cfg"), "2,\"mib.htm\",\"http://q.example/mib\"\r\n");

        // Moving the clock on one day makes the end date follow the new day, not the one written
        // in the file.
        home.clock().current = home.clock().current.addDays(1);
        AnswerPasswordPrompt();
        QVERIFY(MManager::Main());
        QCOMPARE(MManager::ChartSettings.MultiChartSettings.NomeTitoloM3, QStringLiteral("Gamma"));
        QCOMPARE(MManager::ChartSettings.ChartStyleSettings.ColoreAsseY, (RgbTriple{10, 20, 30}));
        QCOMPARE(MManager::InternetEnabled, qint16(0));
        QCOMPARE(MManager::LastPortfolioSetting, QStringLiteral("Pensione"));
        QCOMPARE(MManager::ActivePortfolioName, QStringLiteral("Pensione"));
        QCOMPARE(MManager::ActivePortfolioRN, 0);
        QCOMPARE(MManager::ChartSettings.Study1Settings.DataFine, QDate(2026, 12, 12));
        QCOMPARE(MManager::PageTable.slot(2).Url, QStringLiteral("http://q.example/mib"));
        VERIFY_DIALOGS_DONE(home);
    }
};

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
