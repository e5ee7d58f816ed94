// The chart options dialog: its binding table, showing and storing each kind of control, the
// first tab by mode, Ok's redraws, the colour pickers, the chooser's answer, the security list
// models and the reading of a typed date.

#include "core/chooser.h"
#include "core/names.h"
#include "core/typeddate.h"
#include "core/windowregistry.h"
#include "linecharts/chartoptions.h"
#include "linecharts/f_prefer.h"
#include "linecharts/lineengine.h"
#include "linecharts/studies.h"
#include "linechartsfixture.h"
#include "support/recordingmainform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>

namespace {
// Each test that needs the database builds one. The constructor opens the test databases, installs
// the recording main form, registers the line charts and adds ENI with quotes on 1 and 5 March
// 2024 only. It then points both studies and the multiple chart at ENI.
struct Fixture {
    TestHome home;
    RecordingMainForm main;
    Fixture() {
        // Every later step reads or writes these tables, so the run stops here rather than failing
        // test by test.
        if (!home.openDatabases())
            qFatal("no databases");
        MManager::MainForm = &main;
        MManager::MainCaption = QStringLiteral("Velantis");
        RegisterLineCharts();
        addSecurity(1, QStringLiteral("ENI"));
        addQuote(1, QDate(2024, 3, 1), 10.0);
        addQuote(1, QDate(2024, 3, 5), 11.0);
        setStudies(QStringLiteral("ENI"));
    }
    // The registry is cleared so that windows an Ok opened, such as the first study, do not reach
    // the next test. MainForm is reset because `main` is destroyed with the fixture and the static
    // pointer would otherwise dangle.
    ~Fixture() {
        WindowRegistry::clear();
        MManager::MainForm = nullptr;
    }
};

// Value-initialised, so every pair has an empty basket and name. listModelFormat shows this
// formats as twelve ";\r\n" lines.
std::array<SecurityListPair, SecurityListPairs> emptyPairs() {
    return {};
}
} // namespace

class TestChartOptions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The Italian locale makes the comma the decimal separator and the period the grouping mark.
    // The store rows rely on it: "12,5" reads as 12.5 and "1.234,0" as 1234.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // Builds a key-to-kind map from the record's field table and checks the bindings against it.
    // There must be 147 rows, each naming a real key with the same kind, and a word list exactly
    // when the kind is Word.
    void bindingTableCoversEveryKeyOnce() {
        ChartSettingsRecord record;
        QHash<QString, ChartFieldKind> kinds;
        for (const ChartSettingsField& f : ChartSettingsFields(record))
            kinds.insert(f.key, f.kind);
        const std::vector<ChartOptionBinding>& rows = ChartOptionBindings();
        QCOMPARE(int(rows.size()), 147);
        QSet<QString> keys;
        for (const ChartOptionBinding& b : rows) {
            const QString key = QString::fromUtf16(b.key);
            QVERIFY2(kinds.contains(key), qPrintable(key));
            QVERIFY2(kinds.value(key) == b.shown, qPrintable(key));
            QVERIFY2((b.words != WordList::None) == (b.shown == ChartFieldKind::Word), qPrintable(key));
            keys.insert(key);
        }
        // A set as large as the row count proves that no key is bound twice.
        QCOMPARE(keys.size(), 147);
        QSet<QString> unbound;
        for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
            if (!keys.contains(it.key()))
                unbound.insert(it.key());
        // Exactly these two multiple-chart fields have no control. untouchedOkChangesNothing puts
        // an off-list word in one of them to show that Ok leaves it alone.
        QCOMPARE(unbound, (QSet<QString>{QStringLiteral("Stile Linea Titoli"), QStringLiteral("Estremi Linea Titoli")}));
    }

    // Starts from the default ini settings and adds awkward values: a fractional float, a negative
    // limit, a typed date held as short text and another held as a QDate, padded blanks and an
    // off-list word. Pressing Ok on the untouched dialog must leave the whole record equal to its
    // copy.
    void untouchedOkChangesNothing() {
        Fixture f;
        auto& c = MManager::ChartSettings;
        c = ParseIniSettings(DefaultIniSettingsFile(), QDate(2024, 6, 1)).Chart; // every word one of its list
        c.Study1Settings.ValoreMassimoScalaAsseY = 105.5f;
        c.Study2Settings.ValoreMinimoScalaAsseY2 = -0.25f;
        c.MultiChartSettings.DataInizioGraficoMultiplo = QStringLiteral("5/3/01");
        c.MultiChartSettings.DataFineGraficoMultiplo = QDate(2024, 6, 30);
        c.MultiChartSettings.StileLineaTitoli = QStringLiteral("qualsiasi");
        c.MultiChartSettings.EstremiLineaTitoli = QStringLiteral("APPUNTITI");
        c.MultiChartSettings.GestoreTitoloM9 = QStringLiteral(" spazi ");
        c.Study1Settings.Mancanti = QStringLiteral("NULLI");
        c.ChartStyleSettings.GrigliaOrizzontale = true;
        MManager::ChartDialogMode = 1;
        const ChartSettingsRecord before = c;
        f_prefer dialog;
        // The box shows the float with a period, not the Italian comma. The "limit 12.5" row shows
        // StoreOptionText reads that form back as the same value.
        QCOMPARE(dialog.text[8]->text(), QStringLiteral("105.5"));
        // The box shows the typed text as dd/MM/yyyy, yet the equality below requires the stored
        // "5/3/01" to survive Ok unchanged.
        QCOMPARE(dialog.text3[0]->text(), QStringLiteral("05/03/2001"));
        dialog.ok_Click();
        QVERIFY(c == before);
        // Mode 1 only stores settings: no study window is opened.
        QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::Study1Window))); // mode 1 only stores
    }

    // Each row gives a kind, the typed text, whether StoreOptionText reports storing, and the
    // member's value afterwards. The members start at 7, 99 and 2 January 2020, so an unchanged
    // expected value means the text was rejected.
    void storesEachKindByItsRule_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QVariant>("expected");
        const auto I = int(ChartFieldKind::Integer), D = int(ChartFieldKind::Decimal), T = int(ChartFieldKind::Date),
                   M = int(ChartFieldKind::TypedDate);
        QTest::newRow("integer empty") << I << "" << false << QVariant(7);
        QTest::newRow("integer abc") << I << "abc" << false << QVariant(7);
        // Halves round to the even integer: 12,5 becomes 12 and 13,5 becomes 14.
        QTest::newRow("integer 12,5") << I << "12,5" << true << QVariant(12);
        QTest::newRow("integer 13,5") << I << "13,5" << true << QVariant(14);
        QTest::newRow("integer 1.234,0") << I << "1.234,0" << true << QVariant(1234);
        QTest::newRow("integer 1,2,3") << I << "1,2,3" << false << QVariant(7);
        QTest::newRow("integer blanks") << I << " -3 " << true << QVariant(-3);
        // 40000 is above the qint16 maximum of 32767, so it is rejected and 7 stays.
        QTest::newRow("integer 40000") << I << "40000" << false << QVariant(7);
        // An empty decimal box stores 0 rather than being rejected, unlike an empty integer or
        // date box.
        QTest::newRow("limit empty") << D << "" << true << QVariant(0.0f);
        QTest::newRow("limit 12,5") << D << "12,5" << true << QVariant(12.5f);
        QTest::newRow("limit 0,045") << D << "0,045" << true << QVariant(0.045f);
        QTest::newRow("limit 1,2,3") << D << "1,2,3" << false << QVariant(99.0f);
        QTest::newRow("limit 12.5") << D << "12.5" << true << QVariant(12.5f);
        QTest::newRow("date 31/02/2002") << T << "31/02/2002" << false << QVariant(QDate(2020, 1, 2));
        QTest::newRow("date empty") << T << "" << false << QVariant(QDate(2020, 1, 2));
        QTest::newRow("date 05/03/01") << T << "05/03/01" << true << QVariant(QDate(2001, 3, 5));
        // A typed date keeps the text as typed, even text that is no date, and replaces the QDate
        // it held.
        QTest::newRow("typed date abc") << M << "abc" << true << QVariant(QStringLiteral("abc"));
    }
    void storesEachKindByItsRule() {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        QFETCH(QVariant, expected);
        qint16 integer = 7;
        float limit = 99;
        QDate date(2020, 1, 2);
        // It starts as a QDate, so the "abc" row shows a string taking the place of a date value.
        QVariant typed = QDate(2020, 1, 2);
        ChartFieldMember member;
        // ChartFieldMember is pointed at the local of the matching kind; the default branch covers
        // TypedDate.
        switch (ChartFieldKind(kind)) {
        case ChartFieldKind::Integer:
            member = &integer;
            break;
        case ChartFieldKind::Decimal:
            member = &limit;
            break;
        case ChartFieldKind::Date:
            member = &date;
            break;
        default:
            member = &typed;
            break;
        }
        QCOMPARE(StoreOptionText(ChartFieldKind(kind), text, member), stored);
        switch (ChartFieldKind(kind)) {
        case ChartFieldKind::Integer:
            QCOMPARE(int(integer), expected.toInt());
            break;
        case ChartFieldKind::Decimal:
            QCOMPARE(limit, expected.toFloat());
            break;
        case ChartFieldKind::Date:
            QCOMPARE(date, expected.toDate());
            break;
        default:
            QCOMPARE(typed, expected);
            break;
        }
    }

    // Types into boxes of each kind in mode 1 and checks what Ok stores. The trailing comments
    // name the field behind each box.
    void okStoresTypedBoxes() {
        Fixture f;
        MManager::ChartDialogMode = 1;
        f_prefer dialog;
        dialog.text[0]->setText(QStringLiteral("13,5"));  // Spessore Linea Bordo Grafico
        dialog.text[9]->setText(QStringLiteral("12,5"));  // Valore Minimo Scala Asse Y
        dialog.text2[2]->setText(QStringLiteral("5/3/01")); // Data Inizio
        dialog.text3[1]->setText(QStringLiteral("abc"));  // Data Fine Grafico Multiplo
        dialog.text3[19]->setText(QStringLiteral(" B "));  // Gestore Titolo M9
        // The fixture stores INTERPOLATI, so picking index 0 is a visible change.
        dialog.combo2[1]->setCurrentIndex(0);               // Mancanti: NULLI
        dialog.check[5]->setChecked(false);                 // Griglia Verticale
        dialog.ok_Click();
        const auto& c = MManager::ChartSettings;
        // 13,5 rounds to the even 14.
        QCOMPARE(c.ChartStyleSettings.SpessoreLineaBordoGrafico, qint16(14));
        QCOMPARE(c.Study1Settings.ValoreMinimoScalaAsseY, 12.5f);
        QCOMPARE(c.Study1Settings.DataInizio, QDate(2001, 3, 5));
        QCOMPARE(c.MultiChartSettings.DataFineGraficoMultiplo, QVariant(QStringLiteral("abc")));
        // Text fields keep their blanks; nothing is trimmed.
        QCOMPARE(c.MultiChartSettings.GestoreTitoloM9, QStringLiteral(" B "));
        QCOMPARE(c.Study1Settings.Mancanti, QStringLiteral("NULLI"));
        QVERIFY(!c.ChartStyleSettings.GrigliaVerticale);
    }

    // StoredWordIndex matches words without regard to case, so "nulli" finds NULLI. A leading
    // blank defeats the match, and the empty string gives LINEARI like any other miss in this
    // list.
    void storedWordRule() {
        const QStringList& missing = WordListItems(WordList::MissingModes);
        QCOMPARE(missing.value(StoredWordIndex(missing, QStringLiteral("nulli"))), QStringLiteral("NULLI"));
        QCOMPARE(missing.value(StoredWordIndex(missing, QString())), QStringLiteral("LINEARI"));
        QCOMPARE(missing.value(StoredWordIndex(missing, QStringLiteral(" NULLI"))), QStringLiteral("LINEARI"));
        const struct {
            WordList list;
            const char* last;
        } lasts[] = {{WordList::FrameStyles, "GROSSA E SOTTILE"},   {WordList::LegendPositions, "PERSONALIZZATA"},
                     {WordList::TickStyles, "ESTERNA"},             {WordList::DataKinds, "DIFFERENZA % NETTA"},
                     {WordList::LineEnds, "APPUNTITI"},             {WordList::PenStyles, "TRATTO QUADRATINO QUADRATINO"},
                     {WordList::SymbolTypes, "SFERA TRIDIMENSIONALE"}, {WordList::MultiChartDataKinds, "DIFFERENZA % TOTALE"}};
        // In each of these lists an unknown word falls to the item named as its last.
        for (const auto& l : lasts) {
            const QStringList& items = WordListItems(l.list);
            QCOMPARE(items.value(StoredWordIndex(items, QStringLiteral("sbagliato"))), QString::fromUtf8(l.last));
        }

        Fixture f;
        // DIFFERENZA % NETTA is not a multiple-chart word, so the combo falls back to DIFFERENZA %
        // TOTALE. The lowercase "nulli" still selects NULLI.
        MManager::ChartSettings.MultiChartSettings.DatoGraficoMultiplo = QStringLiteral("DIFFERENZA % NETTA");
        MManager::ChartSettings.Study2Settings.Mancanti2 = QStringLiteral("nulli");
        f_prefer dialog;
        QCOMPARE(dialog.combo3[0]->currentText(), QStringLiteral("DIFFERENZA % TOTALE"));
        QCOMPARE(dialog.combo2[14]->currentText(), QStringLiteral("NULLI"));
        // The combo holds only its list's three words; the stored spelling adds no entry.
        QCOMPARE(dialog.combo2[14]->count(), 3);
    }

    // Modes 0 to 4 open on tabs 0, 0, 3, 4 and 5, and InitialTab records that choice. A mode
    // outside the table, such as 7, opens on tab 0.
    void firstTabFollowsTheMode() {
        Fixture f;
        const int tabs[] = {0, 0, 3, 4, 5};
        for (qint16 mode = 0; mode <= 4; ++mode) {
            MManager::ChartDialogMode = mode;
            f_prefer dialog;
            dialog.show();
            QCOMPARE(dialog.SSTab1->currentIndex(), tabs[mode]);
            QCOMPARE(dialog.InitialTab, tabs[mode]);
            // Later activations leave the tab where the user put it.
            dialog.SSTab1->setCurrentIndex(1);
            dialog.hide();
            dialog.show();
            QCOMPARE(dialog.SSTab1->currentIndex(), 1);
        }
        QCOMPARE(InitialOptionsTab(7), 0);
    }

    // In mode 2, Ok opens only the first study window and sets Study1WindowOpen to 1. The dialog's
    // scope closes before the windows are checked.
    void okOpensTheChartOfTheMode() {
        Fixture f;
        MManager::ChartDialogMode = 2;
        {
            f_prefer dialog;
            dialog.ok_Click();
        }
        QVERIFY(OpenRegisteredWindow(QLatin1String(Names::Study1Window)));
        QCOMPARE(MManager::Study1WindowOpen, qint16(1));
        QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::Study2Window)));
        // An open study is redrawn from the stored settings by any Ok.
        MManager::ChartDialogMode = 1;
        f_prefer dialog;
        dialog.text2[1]->setText(QStringLiteral("ASSENTE"));
        // The answer must be queued before ok_Click, since the redraw of the open study shows its
        // message during the click.
        f.home.dialogs().expectMessage(QMessageBox::Ok); // the not-found message of the redraw
        dialog.ok_Click();
        // The redraw of a name with no security leaves no current security, so the RN is 0.
        QCOMPARE(MManager::CurrentSecurityRN, 0);
    }

    // A picked colour is stored in the settings at once and mirrored in the button's "colour"
    // property. A cancelled picker, shown by nullopt, leaves the default empty triple. Annulla
    // undoes neither, and a new dialog shows the stored colour.
    void colourPickStaysAfterAnnulla() {
        Fixture f;
        f_prefer dialog;
        f.home.dialogs().expectColor(QColor(10, 20, 30));
        dialog.color_Click(1);
        QCOMPARE(MManager::ChartSettings.ChartStyleSettings.ColoreStitoloGrafico, (RgbTriple{10, 20, 30}));
        QCOMPARE(dialog.color[1]->property("colour").value<QColor>(), QColor(10, 20, 30));
        f.home.dialogs().expectColor(std::nullopt);
        dialog.color3_Click(11);
        QCOMPARE(MManager::ChartSettings.MultiChartSettings.ColoreLineaTitoloM12, RgbTriple{});
        dialog.annulla_Click();
        QCOMPARE(MManager::ChartSettings.ChartStyleSettings.ColoreStitoloGrafico, (RgbTriple{10, 20, 30}));
        f_prefer again;
        QCOMPARE(again.color[1]->property("colour").value<QColor>(), QColor(10, 20, 30));
    }

    // PickerOfBox gives text3 box 18 chooser code 15. The chooser's return command for that code
    // fills the pair from CurrentSecurityRN, putting the basket in box 19 and the name in box 18.
    void chooserAnswerFillsThePairThatAsked() {
        Fixture f;
        addSecurity(7, QStringLiteral("TELECOM"), QStringLiteral("STAR"));
        // Written as raw SQL because addSecurity always binds a basket string, and this security
        // needs a NULL one.
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (8, 'SENZA', 'TITOLO', NULL)"), {});
        f_prefer dialog;
        const OptionPicker picker = PickerOfBox(OptionArray::text3, 18);
        QCOMPARE(int(picker.kind), int(OptionPicker::Kind::Chooser));
        QCOMPARE(picker.code, qint16(15));
        MManager::CurrentSecurityRN = 7;
        QVERIFY(WindowRegistry::runCommand(ChooserReturnCommand(15)));
        QCOMPARE(dialog.text3[19]->text(), QStringLiteral("STAR"));
        QCOMPARE(dialog.text3[18]->text(), QStringLiteral("TELECOM"));
        // A Null basket keeps its box.
        MManager::CurrentSecurityRN = 8;
        QVERIFY(WindowRegistry::runCommand(ChooserReturnCommand(15)));
        QCOMPARE(dialog.text3[19]->text(), QStringLiteral("STAR"));
        QCOMPARE(dialog.text3[18]->text(), QStringLiteral("SENZA"));
        // Pair 1 has its basket first; the second study's pair is 18, 17.
        QCOMPARE(PickerOfBox(OptionArray::text3, 3).code, qint16(3));
        MManager::CurrentSecurityRN = 7;
        QVERIFY(WindowRegistry::runCommand(ChooserReturnCommand(2)));
        QCOMPARE(dialog.text2[18]->text(), QStringLiteral("STAR"));
        QCOMPARE(dialog.text2[17]->text(), QStringLiteral("TELECOM"));
        // Dates ask the calendar; a days box asks nothing, and the tab stays.
        QCOMPARE(PickerOfBox(OptionArray::text2, 15).code, qint16(8));
        QCOMPARE(PickerOfBox(OptionArray::text3, 1).code, qint16(10));
        QCOMPARE(int(PickerOfBox(OptionArray::text2, 7).kind), int(OptionPicker::Kind::None));
        dialog.SSTab1->setCurrentIndex(2);
        dialog.text2_DblClick(7);
        QCOMPARE(dialog.SSTab1->currentIndex(), 2);
    }

    // A security's whole name, as long as the archive holds it, reaches each study from the
    // chooser, is stored whole and is found again.
    void aFortyCharacterNameReachesEachStudy() {
        Fixture f;
        const QString name = QStringLiteral("SOCIETA ITALIANA STRADE FERRATE MERIDION");
        QCOMPARE(name.size(), 40);
        addSecurity(9, name, QStringLiteral("STAR"));
        MManager::ChartDialogMode = 1;
        f_prefer dialog;
        MManager::CurrentSecurityRN = 9;
        // Code 1 fills the first study's name box text2[1], and code 2 fills the second study's
        // box text2[17].
        for (const qint16 code : {qint16(1), qint16(2)})
            QVERIFY(WindowRegistry::runCommand(ChooserReturnCommand(code)));
        QCOMPARE(dialog.text2[1]->text(), name);
        QCOMPARE(dialog.text2[17]->text(), name);
        // Longer than the box, it shows from its start.
        QCOMPARE(dialog.text2[1]->cursorPosition(), 0);
        QCOMPARE(dialog.text2[17]->cursorPosition(), 0);
        dialog.ok_Click();
        const ChartSettingsRecord& c = MManager::ChartSettings;
        QCOMPARE(c.Study1Settings.NomeTitolo, name);
        QCOMPARE(c.Study2Settings.NomeTitolo2, name);
        // FindSecurityByName resolves the stored name to RN 9, so the name keeps all 40 characters
        // on the way from the chooser to the lookup.
        QCOMPARE(FindSecurityByName(Study1Input(c).name).rn, std::optional<qint32>(9));
        QCOMPARE(FindSecurityByName(Study2Input(c).name).rn, std::optional<qint32>(9));
    }

    // Each of the twelve pairs is written as "basket;name\r\n", with à written as the single
    // Latin-1 byte 0xE0. Parsing the bytes gives back twelve pairs, blanks included.
    void listModelFormat() {
        QCOMPARE(FormatSecurityListModel(emptyPairs()), QByteArray(";\r\n").repeated(12));
        auto pairs = emptyPairs();
        pairs[0] = {QStringLiteral("MIB"), QStringLiteral("Società")};
        pairs[11] = {QStringLiteral(" A "), QStringLiteral("B")};
        const QByteArray bytes = FormatSecurityListModel(pairs);
        QVERIFY(bytes.startsWith(QByteArray("MIB;Societ\xe0\r\n")));
        const QList<SecurityListPair> back = ParseSecurityListModel(bytes);
        QCOMPARE(back.size(), 12);
        QCOMPARE(back[0], pairs[0]);
        QCOMPARE(back[11], pairs[11]);

        // Lines with no semicolon are dropped. The split is at the first semicolon, a bare \r also
        // ends a line, and a one-blank basket is kept.
        const QList<SecurityListPair> mixed = ParseSecurityListModel("   \r\nsenza punto e virgola\nA;B;C\r ;x\r\n");
        QCOMPARE(mixed, (QList<SecurityListPair>{{"A", "B;C"}, {" ", "x"}}));
        QByteArray thirteen;
        for (int i = 1; i <= 13; ++i)
            thirteen += QByteArray::number(i) + ";n\n";
        // Only the first twelve lines are read, so the last basket is "12".
        const QList<SecurityListPair> twelve = ParseSecurityListModel(thirteen);
        QCOMPARE(twelve.size(), 12);
        QCOMPARE(twelve.last().basket, QStringLiteral("12"));
    }

    // Fills text3 boxes 2 to 25 with markers. Pair 1 uses boxes 2 and 3 with its basket first;
    // each later pair n uses 2n for the name and 2n+1 for the basket. Loading three lines
    // therefore puts A2 in box 5, A3 in box 7, and leaves box 9 of pair 4 untouched.
    void listModelButtons() {
        Fixture f;
        // Gives text3[0] a date, so the check after svuota sees text that the clearing left alone.
        MManager::ChartSettings.MultiChartSettings.DataInizioGraficoMultiplo = QDate(2024, 1, 2);
        f_prefer dialog;
        for (int i = 2; i <= 25; ++i)
            dialog.text3[i]->setText(QStringLiteral("x%1").arg(i));
        const QString path = f.home.path() + QStringLiteral("lista.lst");
        // A file left by an earlier run is removed, so the only list is the one written next.
        QFile::remove(path);
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("A1;N1\r\nA2;N2\r\nA3;N3\r\n");
        }
        f.home.dialogs().expectFiles({path});
        dialog.carica_Click();
        QCOMPARE(dialog.text3[2]->text(), QStringLiteral("A1"));
        QCOMPARE(dialog.text3[3]->text(), QStringLiteral("N1"));
        QCOMPARE(dialog.text3[5]->text(), QStringLiteral("A2"));
        QCOMPARE(dialog.text3[7]->text(), QStringLiteral("A3"));
        QCOMPARE(dialog.text3[9]->text(), QStringLiteral("x9")); // pairs 4 to 12 kept

        dialog.svuota_Click();
        for (int i = 2; i <= 25; ++i)
            QVERIFY(dialog.text3[i]->text().isEmpty());
        QVERIFY(!dialog.text3[0]->text().isEmpty()); // the dates stay

        dialog.text3[3]->setText(QStringLiteral("Società"));
        f.home.dialogs().expectFiles({path});
        f.home.dialogs().expectMessage(QMessageBox::Yes); // the list loaded above is replaced
        dialog.salva_Click();
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Only pair 1's name was set, so the first line has an empty basket and the eleven others
        // are empty pairs.
        QCOMPARE(saved.readAll(), QByteArray(";Societ\xe0\r\n") + QByteArray(";\r\n").repeated(11));
        QVERIFY(!QDir(f.home.path() + QStringLiteral("Modelli")).exists()); // never created

        // A file that cannot be written is reported.
        f.home.dialogs().expectFiles({f.home.path() + QStringLiteral("manca/nuova.lst")});
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        dialog.salva_Click();
        QVERIFY(!f.home.dialogs().shown.isEmpty());
        QVERIFY(f.home.dialogs().shown.last().text.startsWith(QStringLiteral("Errore")));

        // Cancelling either file dialog changes nothing.
        f.home.dialogs().expectFiles({});
        dialog.carica_Click();
        f.home.dialogs().expectFiles({});
        dialog.salva_Click();
        // The cancelled carica loaded nothing over the text typed before.
        QCOMPARE(dialog.text3[3]->text(), QStringLiteral("Società"));
    }

    // Days and months may have one or two digits, and years two or four. Two-digit years 00 to 29
    // become 20xx and 30 to 99 become 19xx. Other year lengths, other separators, impossible days
    // and non-dates all give an invalid QDate.
    void typedDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("d/m/yy") << "5/3/01" << QDate(2001, 3, 5);
        QTest::newRow("dd/mm/yyyy") << "05/03/2001" << QDate(2001, 3, 5);
        QTest::newRow("mixed") << "5/03/1999" << QDate(1999, 3, 5);
        QTest::newRow("29 is 20xx") << "1/1/29" << QDate(2029, 1, 1);
        QTest::newRow("30 is 19xx") << "1/1/30" << QDate(1930, 1, 1);
        QTest::newRow("impossible day") << "31/02/2002" << QDate();
        QTest::newRow("three-digit year") << "1/1/201" << QDate();
        QTest::newRow("one-digit year") << "1/1/1" << QDate();
        QTest::newRow("dashes") << "01-01-2001" << QDate();
        QTest::newRow("text") << "abc" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void typedDates() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QCOMPARE(ReadTypedDate(text), date);
    }
};

// QTEST_MAIN builds the application and runs each private slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestChartOptions)
#include "tst_chartoptions.moc"
