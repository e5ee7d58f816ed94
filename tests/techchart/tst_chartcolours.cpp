// The chart's colour buttons, thickness, background and colour scheme, its templates and its
// bitmap export, offscreen.

#include "chartwindowfixture.h"
#include "core/exportfolders.h"
#include "core/frmttip.h"
#include "core/mmanager.h"
#include "techchart/draw/drawgraph.h"
#include "techchart/window/area.h"
#include "techchart/window/chartfiles.h"
#include "techchart/window/swatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>

Q_DECLARE_METATYPE(TechChart::Rgb)

namespace {

using TechChart::Rgb;

struct Chart {
    f_grafse* w = nullptr;
    explicit Chart(TestHome& home) : w(ChartOnAlfa(home)) {}
    // The window comes from ChartOnAlfa and may be null, so every test checks w before using it;
    // butbar is indexed by the same button numbers the tests pass to press and rightClick.
    void press(int index) const { QTest::mouseClick(w->butbar[index], Qt::LeftButton); }
    void rightClick(int index) const { QTest::mouseClick(w->butbar[index], Qt::RightButton); }
    // The active colour is read from pict2's background, which the first test shows following
    // whichever colour button was pressed last.
    Rgb active() const { return w->pict2->background; }
    // Pixel (2,2) is used as a sample of the background, since entities drawn on the chart need
    // not reach that corner.
    QRgb areaPixel() { return w->area->image().pixel(2, 2); }
};

// Makes the parent folder first, so template files can be placed in Modelli before any window
// exists to create it.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    // A file that can't be opened gives an empty array, so a missing file fails the comparison
    // instead of aborting the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives the list texts in display order, the blank first entry included.
QStringList Entries(const QComboBox* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->itemText(i));
    return texts;
}

// Applies the template file `name` (as listed) and gives the draws it ran.
int Apply(f_grafse* w, const QString& name) {
    const int draws = w->drawCount();
    w->combo4->addItem(name.trimmed(), name + QStringLiteral(".mgr"));
    w->combo4->setCurrentIndex(w->combo4->count() - 1);
    w->combo4_Click();
    return w->drawCount() - draws;
}

// Every command tip shown while it lives, each answered Continua: its title and its text.
struct TipRecorder {
    QStringList titles, texts;
    QTimer timer;
    TipRecorder() {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* tip = qobject_cast<frmTTip*>(QApplication::activeModalWidget());
                tip && tip->isVisible() && tip->cmdOK->isEnabled()) {
                titles << tip->l_title->text();
                texts << tip->l_text->text();
                tip->cmdOK->click();
            }
        });
        timer.start();
    }
};

QList<bool> Switches(const f_grafse* w) {
    return {w->check1->isChecked(), w->check6->isChecked(), w->check5->isChecked(), w->check2->isChecked(),
            w->check3->isChecked(), w->check4->isChecked(), w->check7->isChecked()};
}

} // namespace

class TestChartColours : public QObject {
    Q_OBJECT

private slots:
    // Button faces start with fixed colours, and the active colour starts red with width 1.
    // Pressing a colour button sets the active colour in pict2, the drawing area and pict1 at
    // once.
    void theColourButtonsStartWithTheirColoursAndAClickMakesOneActive() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        QCOMPARE(c.active(), (Rgb{255, 0, 0}));
        QCOMPARE(c.w->pict1->lineWidth, 1);
        const std::pair<int, Rgb> starts[] = {{21, {255, 0, 0}},   {22, {0, 0, 255}},   {33, {255, 128, 0}},
                                              {32, {0, 192, 0}},   {35, {255, 0, 255}}, {34, {0, 255, 255}},
                                              {38, {255, 255, 0}}, {39, {0, 0, 0}},     {31, {255, 255, 255}}};
        for (const auto& [index, colour] : starts)
            QCOMPARE(c.w->butbarFace[index], colour);
        const int draws = c.w->drawCount();
        c.press(22);
        QCOMPARE(c.active(), (Rgb{0, 0, 255}));
        QCOMPARE(c.w->area->foreColour(), (Rgb{0, 0, 255}));
        QCOMPARE(c.w->pict1->lineColour, (Rgb{0, 0, 255}));
        // 39 is a colour button like the others: black for the entities, the background as it was.
        c.press(39);
        QCOMPARE(c.active(), (Rgb{0, 0, 0}));
        // The background pixel, button 31's face and the draw count, taken before any press, all
        // stay as they were: a colour button does not redraw.
        QCOMPARE(c.areaPixel(), qRgb(255, 255, 255));
        QCOMPARE(c.w->butbarFace[31], (Rgb{255, 255, 255}));
        QCOMPARE(c.w->drawCount(), draws);
    }

    void thicknessAndColourAreIndependent() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        // Pressing 36 sets width 2 and 37 sets it back to 1, in both pict1 and the area pen;
        // colour presses in between leave the width alone, and the width buttons leave the colour
        // alone.
        c.press(32);
        c.press(36);
        QCOMPARE(c.w->pict1->lineWidth, 2);
        QCOMPARE(c.w->area->penWidth(), 2);
        QCOMPARE(c.active(), (Rgb{0, 192, 0}));
        c.press(35);
        QCOMPARE(c.w->pict1->lineWidth, 2);
        c.press(37);
        QCOMPARE(c.w->area->penWidth(), 1);
        QCOMPARE(c.active(), (Rgb{255, 0, 255}));
    }

    void aRightClickEditsAColourButtonOnly() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        // A tool mode is set by hand so the test can see that a right-click doesn't reset it.
        c.w->DrawingToolMode = 3;
        // expectColor queues the answer the colour dialog will give; nullopt stands for a cancel.
        home.dialogs().expectColor(QColor(10, 20, 30));
        c.rightClick(38);
        QCOMPARE(c.w->butbarFace[38], (Rgb{10, 20, 30}));
        QCOMPARE(c.active(), (Rgb{10, 20, 30}));
        QCOMPARE(c.w->area->foreColour(), (Rgb{10, 20, 30}));
        // No click: the tool in the making stays.
        QCOMPARE(c.w->DrawingToolMode, qint16(3));
        // A cancel keeps the colour, which still becomes active.
        home.dialogs().expectColor(std::nullopt);
        c.rightClick(22);
        QCOMPARE(c.w->butbarFace[22], (Rgb{0, 0, 255}));
        QCOMPARE(c.active(), (Rgb{0, 0, 255}));
        // Other buttons ask no colour (an unexpected dialog fails the test).
        for (int index : {31, 36, 37, 1, 23})
            c.rightClick(index);
        QCOMPARE(c.active(), (Rgb{0, 0, 255}));
    }

    // Button 31 opens a colour dialog on a left click and sets the background. While ChartReady is
    // non-zero it redraws once; with ChartReady at 0 there is no draw, yet the whole image is
    // still filled.
    void theBackgroundRedrawsOnlyWhileAChartStands() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        int draws = c.w->drawCount();
        home.dialogs().expectColor(QColor(0, 0, 255));
        c.press(31);
        QCOMPARE(c.w->butbarFace[31], (Rgb{0, 0, 255}));
        QCOMPARE(c.areaPixel(), qRgb(0, 0, 255));
        QCOMPARE(c.w->drawCount(), draws + 1);
        c.w->frame.ChartReady = 0;
        draws = c.w->drawCount();
        home.dialogs().expectColor(QColor(0, 128, 0));
        c.press(31);
        QCOMPARE(c.w->drawCount(), draws);
        // PixelsOf counts the pixels of that colour over rows 0 to height, so equality with width
        // times height means every pixel took the new colour.
        QCOMPARE(PixelsOf(c.w->area->image(), qRgb(0, 128, 0), 0, c.w->area->image().height()),
                 c.w->area->image().width() * c.w->area->image().height());
    }

    void theSchemeSwitchFlipsBothWaysAndKeepsAnyOtherKind() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        // From the starting kind 1, button 23 gives kind 0 with that kind's palette, a black
        // background and the Lineare type (index 1). A second press gives back kind 1, white and
        // Candlestick.
        c.press(23);
        QCOMPARE(c.w->ChartPalette.PaletteKind, qint16(0));
        QCOMPARE(c.w->ChartPalette.CloseLineColour, TechChart::PaletteOfKind(0).CloseLineColour);
        QCOMPARE(c.w->butbarFace[31], (Rgb{0, 0, 0}));
        QCOMPARE(c.areaPixel(), qRgb(0, 0, 0));
        QCOMPARE(c.w->combo3->currentText(), QStringLiteral("Lineare"));
        QCOMPARE(c.w->ChartType, qint16(1));
        c.press(23);
        QCOMPARE(c.w->ChartPalette.PaletteKind, qint16(1));
        QCOMPARE(c.w->butbarFace[31], (Rgb{255, 255, 255}));
        QCOMPARE(c.w->combo3->currentText(), QStringLiteral("Candlestick"));
        // Any other kind, here 2, is left as it is, with no type change and no draw.
        c.w->ChartPalette.PaletteKind = 2;
        const int draws = c.w->drawCount();
        c.press(23);
        QCOMPARE(c.w->ChartPalette.PaletteKind, qint16(2));
        QCOMPARE(c.w->combo3->currentText(), QStringLiteral("Candlestick"));
        QCOMPARE(c.w->drawCount(), draws);
    }

    void aTemplateIsSavedByteExactAndAppliedBack() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        c.press(23);
        home.dialogs().expectColor(QColor(0, 0, 255));
        c.press(31);
        // Ends up with kind 0 and a blue background, then saves through salvamod into Modelli.
        const QString path = home.path() + QStringLiteral("Modelli/Fondi blu.mgr");
        QDir().mkpath(home.path() + QStringLiteral("Modelli"));
        home.dialogs().expectFiles({path});
        const int draws = c.w->drawCount();
        QTest::mouseClick(c.w->salvamod, Qt::LeftButton);
        // The file holds CRLF lines: period, type, kind, the seven switches, then the background.
        // Blue (0,0,255) is written as 255*65536 = 16711680, and the data rows below confirm the
        // order: 255 reads as red and 65280 (255*256) as green.
        QCOMPARE(ReadFile(path), QByteArray("6 Mesi\r\nLineare\r\n0\r\n1\r\n1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n16711680\r\n"));
        QCOMPARE(c.w->drawCount(), draws);
        QCOMPARE(Entries(c.w->combo4), (QStringList{QStringLiteral(" "), QStringLiteral("Fondi blu")}));
        // After the save the list is refilled and left on the blank entry, so nothing is applied
        // and nothing is drawn.
        QCOMPARE(c.w->combo4->currentIndex(), 0);

        // Back to the securities scheme, then the template again: one draw, funds colours on blue.
        c.press(23);
        // The switch, the period and the scheme are changed first, so the apply has to set each of
        // them back from the file.
        c.w->check1->setChecked(false);
        c.w->combo2->setCurrentText(QStringLiteral("2 Anni"));
        const int before = c.w->drawCount();
        c.w->combo4->setCurrentIndex(1);
        c.w->combo4_Click();
        QCOMPARE(c.w->drawCount(), before + 1);
        QCOMPARE(c.w->ChartPalette.PaletteKind, qint16(0));
        QCOMPARE(c.w->ChartPalette.CloseLineColour, TechChart::PaletteOfKind(0).CloseLineColour);
        QCOMPARE(c.w->butbarFace[31], (Rgb{0, 0, 255}));
        QCOMPARE(c.areaPixel(), qRgb(0, 0, 255));
        QCOMPARE(c.w->combo3->currentText(), QStringLiteral("Lineare"));
        QCOMPARE(c.w->combo2->currentText(), QStringLiteral("6 Mesi"));
        // The start date is reckoned from the template's period: six months before the end date.
        QCOMPARE(TechChart::ChartDate(c.w->t_data1->text()), TechChart::ChartDate(c.w->t_data2->text()).addMonths(-6));
        QVERIFY(c.w->check1->isChecked());
        // ChartReady is -1 here, as it is in a window left untouched in
        // aMissingOrUnreadableTemplateAppliesNothing.
        QCOMPARE(c.w->frame.ChartReady, qint16(-1));
    }

    // With the tips on, a save asks its own tip and no other: the list refilled after it shows the
    // blank entry and applies nothing, and so does the scheme switch. A pick in the list asks the
    // apply's tip, which says what the apply then does with the dates: the end stays, the start is
    // reckoned back from it by the template's period.
    void onlyAPickInTheTemplateListAsksItsTipWhichSaysWhatHappensToTheDates() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        const QString path = home.path() + QStringLiteral("Modelli/Sei mesi.mgr");
        QDir().mkpath(home.path() + QStringLiteral("Modelli"));
        const QString end = c.w->t_data2->text();
        // A start date that differs from the reckoned one shows whether the save or the scheme
        // switch touched the dates.
        c.w->t_data1->setText(QStringLiteral("01/10/2025"));
        // A static shared by all tests; it turns the tips on, and it is set back to false at the
        // end of this test.
        MManager::HelpLevels.FlagLivello3 = true;
        TipRecorder tips;

        home.dialogs().expectFiles({path});
        const int draws = c.w->drawCount();
        QTest::mouseClick(c.w->salvamod, Qt::LeftButton);
        // Waiting 50 ms lets the 10 ms recorder answer any tip that was queued.
        QTest::qWait(50);
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(tips.titles, QStringList{QStringLiteral("Salva le impostazioni correnti del Grafico in un Modello")});
        QCOMPARE(Entries(c.w->combo4), (QStringList{QStringLiteral(" "), QStringLiteral("Sei mesi")}));
        QCOMPARE(c.w->combo4->currentIndex(), 0);
        QCOMPARE(c.w->drawCount(), draws);
        QCOMPARE(c.w->t_data1->text(), QStringLiteral("01/10/2025"));

        const QString applyTip = QStringLiteral("Scelta del Modello da applicare al Grafico");
        tips.titles.clear();
        c.press(23);
        c.press(23);
        QTest::qWait(50);
        QVERIFY2(!tips.titles.isEmpty() && !tips.titles.contains(applyTip), qPrintable(tips.titles.join(u'|')));
        QCOMPARE(c.w->combo4->currentIndex(), 0);
        // The start date is set again so the apply below can be seen to reckon it, while the end
        // still equals the value taken before any change.
        c.w->t_data1->setText(QStringLiteral("01/10/2025"));
        QCOMPARE(c.w->t_data2->text(), end);

        // The user's pick, from the keyboard.
        tips.titles.clear();
        tips.texts.clear();
        const int before = c.w->drawCount();
        c.w->combo4->setFocus();
        // Key_Down from the blank entry picks "Sei mesi" from the keyboard.
        QTest::keyClick(c.w->combo4, Qt::Key_Down);
        QTest::qWait(50);
        QCOMPARE(c.w->combo4->currentText(), QStringLiteral("Sei mesi"));
        QCOMPARE(tips.titles, QStringList{applyTip});
        const QString text = tips.texts.value(0);
        QVERIFY2(!text.contains(QStringLiteral("le date")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("La data di fine resta com'è; la data di inizio viene ricalcolata a "
                                              "ritroso dalla data di fine secondo il periodo del modello.")),
                 qPrintable(text));
        QCOMPARE(c.w->drawCount(), before + 1);
        QCOMPARE(c.w->t_data2->text(), end);
        QCOMPARE(TechChart::ChartDate(c.w->t_data1->text()), TechChart::ChartDate(end).addMonths(-6));
        MManager::HelpLevels.FlagLivello3 = false;
    }

    // In a new data folder the start has made the templates' folder, and a template named
    // without its extension gets it and is listed.
    void aTemplateNamedWithoutItsExtensionIsListed() {
        TestHome home;
        // InstallExportFolders creates Modelli in a new data folder, before any chart exists.
        QVERIFY(InstallExportFolders(home.path()));
        QVERIFY(QFileInfo(home.path() + QStringLiteral("Modelli")).isDir());
        Chart c(home);
        QVERIFY(c.w);
        home.dialogs().expectFiles({home.path() + QStringLiteral("Modelli/mio modello")});
        QTest::mouseClick(c.w->salvamod, Qt::LeftButton);
        // A bare name gets .mgr added, and no file is left under the bare name.
        QVERIFY(QFileInfo::exists(home.path() + QStringLiteral("Modelli/mio modello.mgr")));
        QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("Modelli/mio modello")));
        QCOMPARE(Entries(c.w->combo4), (QStringList{QStringLiteral(" "), QStringLiteral("mio modello")}));
        // A name that has the extension in capitals keeps it.
        home.dialogs().expectFiles({home.path() + QStringLiteral("Modelli/Altro.MGR")});
        QTest::mouseClick(c.w->salvamod, Qt::LeftButton);
        // An extension already present in capitals is kept, and no second .mgr is added.
        QVERIFY(QFileInfo::exists(home.path() + QStringLiteral("Modelli/Altro.MGR")));
    }

    void templateLinesAreReadAsTheFileHasThem_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<bool>>("switches");
        QTest::addColumn<Rgb>("background");
        // Each row's background is read as red + green*256 + blue*65536 (see the saved file
        // above). Two lines only, or an empty file, leave kind 0, every switch off and black. "
        // Candlestick " is trimmed and "2.5" reads as kind 2. In "unmatched", "lineare" matches no
        // type and ends on Barre, "1 " reads as on, while "01" and "si" read as off, and "blu"
        // ends as white with kind 1.
        const QList<bool> none(7, false);
        QTest::newRow("LF") << QByteArray("6 Mesi\nBarre\n0\n1\n0\n1\n0\n1\n0\n1\n255\n") << "Barre" << 0
                            << QList<bool>{true, false, true, false, true, false, true} << Rgb{255, 0, 0};
        QTest::newRow("two lines") << QByteArray("1 Anno\r\nLineare\r\n") << "Lineare" << 0 << none << Rgb{0, 0, 0};
        QTest::newRow("scheme 2") << QByteArray("x\r\n Candlestick \r\n2.5\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n65280\r\n")
                                  << "Candlestick" << 2 << QList<bool>(7, true) << Rgb{0, 255, 0};
        QTest::newRow("unmatched") << QByteArray("13 Mesi\r\nlineare\r\n1\r\n1 \r\n01\r\nsi\r\n0\r\n0\r\n0\r\n0\r\nblu\r\n")
                                   << "Barre" << 1 << QList<bool>{true, false, false, false, false, false, false}
                                   << Rgb{255, 255, 255};
        QTest::newRow("empty") << QByteArray() << "Barre" << 0 << none << Rgb{0, 0, 0};
    }
    void templateLinesAreReadAsTheFileHasThem() {
        QFETCH(QByteArray, content);
        QFETCH(QString, type);
        QFETCH(int, kind);
        QFETCH(QList<bool>, switches);
        QFETCH(Rgb, background);
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        WriteFile(home.path() + QStringLiteral("Modelli/t.mgr"), content);
        // Even an empty file counts as applied and draws once.
        QCOMPARE(Apply(c.w, QStringLiteral("t")), 1);
        QCOMPARE(c.w->combo3->currentText(), type);
        // ChartType must follow the list index of the type that was read.
        QCOMPARE(c.w->ChartType, qint16(c.w->combo3->currentIndex()));
        QCOMPARE(c.w->ChartPalette.PaletteKind, qint16(kind));
        QCOMPARE(Switches(c.w), switches);
        QCOMPARE(c.w->butbarFace[31], background);
        QCOMPARE(c.areaPixel(), qRgb(background.red, background.green, background.blue));
    }

    void aMissingOrUnreadableTemplateAppliesNothing() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        // A folder named cartella.mgr exists but can't be read as a file, which gives a message
        // starting "Errore:" instead of the missing-file message. Neither case draws or changes
        // ChartReady, the type or check1.
        QDir().mkpath(home.path() + QStringLiteral("Modelli/cartella.mgr"));
        home.dialogs().expectMessage(QMessageBox::Ok);
        QCOMPARE(Apply(c.w, QStringLiteral("manca")), 0);
        QCOMPARE(home.dialogs().shown.last().text, QStringLiteral("File Modello mancante !!!   Operazione annullata."));
        home.dialogs().expectMessage(QMessageBox::Ok);
        QCOMPARE(Apply(c.w, QStringLiteral("cartella")), 0);
        QVERIFY(home.dialogs().shown.last().text.startsWith(QStringLiteral("Errore:")));
        QCOMPARE(c.w->frame.ChartReady, qint16(-1));
        QCOMPARE(c.w->combo3->currentText(), QStringLiteral("Candlestick"));
        QVERIFY(c.w->check1->isChecked());
    }

    void theListShowsTheTemplatesUnderTheirRealNames() {
        TestHome home;
        const QString folder = home.path() + QStringLiteral("Modelli/");
        // Only names ending in .mgr, in any case, are listed, without the extension; "senza" and
        // "altro.txt" are not listed.
        for (const char* name : {"uno.mgr", "Due  parole.MGR", " esterno.mgr", "senza", "altro.txt"})
            WriteFile(folder + QLatin1String(name), "1 Anno\r\nBarre\r\n1\r\n");
        Chart c(home);
        QVERIFY(c.w);
        QStringList entries = Entries(c.w->combo4);
        QCOMPARE(entries.first(), QStringLiteral(" "));
        entries.removeFirst();
        // Sorted because the order of the listing is not asserted.
        entries.sort();
        QCOMPARE(entries, (QStringList{QStringLiteral("Due  parole"), QStringLiteral("esterno"), QStringLiteral("uno")}));
        // The file " esterno.mgr" is listed trimmed as "esterno", yet applying it still reads the
        // file: one draw and the Barre type.
        const int outer = c.w->combo4->findText(QStringLiteral("esterno"));
        c.w->combo4->setCurrentIndex(outer);
        const int draws = c.w->drawCount();
        c.w->combo4_Click();
        QCOMPARE(c.w->drawCount(), draws + 1);
        QCOMPARE(c.w->combo3->currentText(), QStringLiteral("Barre"));
        // The blank entry applies nothing.
        c.w->combo4->setCurrentIndex(0);
        c.w->combo4_Click();
        QCOMPARE(c.w->drawCount(), draws + 1);
    }

    // The name is the trimmed symbol plus a suffix for the period plus .bmp. An empty symbol gives
    // only the suffix. A period not in the table, such as "7 Anni" or lowercase "6 mesi", gives an
    // empty string. Slashes and backslashes become underscores.
    void theProposedBitmapNameFollowsThePeriod() {
        const char* periods[][2] = {{"1 Mese", "_1M"},  {"2 Mesi", "_2M"}, {"3 Mesi", "_3M"}, {"4 Mesi", "_4M"},
                                    {"5 Mesi", "_5M"},  {"6 Mesi", "_6M"}, {"7 Mesi", "_7M"}, {"8 Mesi", "_8M"},
                                    {"9 Mesi", "_9M"},  {"10 Mesi", "_10M"}, {"1 Anno", "_1A"}, {"2 Anni", "_2A"},
                                    {"3 Anni", "_3A"},  {"4 Anni", "_4A"}, {"5 Anni", "_5A"}, {"6 Anni", "_6A"},
                                    {"8 Anni", "_8A"},  {"10 Anni", "_10A"}};
        for (const auto& [period, suffix] : periods)
            QCOMPARE(TechChart::ProposedBitmapName(QStringLiteral(" ABC "), QLatin1String(period)),
                     QStringLiteral("ABC") + QLatin1String(suffix) + QStringLiteral(".bmp"));
        QCOMPARE(TechChart::ProposedBitmapName(QString(), QStringLiteral("1 Anno")), QStringLiteral("_1A.bmp"));
        QCOMPARE(TechChart::ProposedBitmapName(QStringLiteral("ABC"), QStringLiteral("7 Anni")), QString());
        QCOMPARE(TechChart::ProposedBitmapName(QStringLiteral("ABC"), QStringLiteral("6 mesi")), QString());
        QCOMPARE(TechChart::ProposedBitmapName(QStringLiteral("EUR/USD\\X"), QStringLiteral("6 Mesi")),
                 QStringLiteral("EUR_USD_X_6M.bmp"));
    }

    void theBitmapHoldsThePicture() {
        TestHome home;
        Chart c(home);
        QVERIFY(c.w);
        // An odd width, 301, is used so the comparison shows the exported bitmap keeps the image's
        // exact size.
        c.w->area->resizeImage(301, 120);
        const QString path = home.path() + QStringLiteral("grafico");
        home.dialogs().expectFiles({path});
        // Button 30 exports; the chosen path "grafico" is written as given, with no extension
        // added.
        c.press(30);
        const QByteArray bytes = ReadFile(path);
        QVERIFY(bytes.startsWith("BM"));
        const QImage image = QImage::fromData(bytes, "BMP");
        QCOMPARE(image.size(), QSize(301, 120));
        // A cancel writes nothing.
        home.dialogs().expectFiles({});
        c.press(30);
        // A folder that is not there: the user hears of it.
        home.dialogs().expectFiles({home.path() + QStringLiteral("manca/grafico.bmp")});
        home.dialogs().expectMessage(QMessageBox::Ok);
        c.press(30);
        QVERIFY(home.dialogs().shown.last().text.startsWith(QStringLiteral("Errore:")));
    }
};


// The test class is declared in this .cpp with Q_OBJECT, so the moc output has to be included at
// the end; QTEST_MAIN provides the application the widgets need.
QTEST_MAIN(TestChartColours)
#include "tst_chartcolours.moc"
