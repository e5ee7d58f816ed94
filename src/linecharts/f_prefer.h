#pragma once
// The chart options dialog "Impostazioni dei Grafici Lineari ...": every setting of the three
// line charts in seven tabs. Loading and storing walk the one binding table of
// linecharts/chartoptions.h; colours are stored at once, everything else on "&Ok", which then
// redraws the open line charts and opens the chart of ChartDialogMode.

#include "linecharts/chartoptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class f_prefer : public QDialog {
    Q_OBJECT
public:
    explicit f_prefer(QWidget* parent = nullptr);

    QTabWidget* SSTab1 = nullptr;
    QLineEdit* text[29] = {};
    QLineEdit* text2[19] = {};
    QLineEdit* text3[26] = {};
    QComboBox* combo[5] = {};
    QComboBox* combo2[17] = {};
    QComboBox* combo3[2] = {};
    QPushButton* color[9] = {};
    QPushButton* color2[7] = {};
    QPushButton* color3[12] = {};
    QCheckBox* check[10] = {};
    QCheckBox* check2[11] = {};
    QPushButton* svuota = nullptr;
    QPushButton* salva = nullptr;
    QPushButton* carica = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* annulla = nullptr;

    qint16 ActivationDone = 0;
    int InitialTab = 0;

    // The control of a binding row.
    QWidget* control(OptionArray array, int index) const;

    void ok_Click();
    void annulla_Click();
    // A colour button of any of the three arrays.
    void colorButton_Click(OptionArray array, int index);
    void color_Click(int index) { colorButton_Click(OptionArray::color, index); }
    void color2_Click(int index) { colorButton_Click(OptionArray::color2, index); }
    void color3_Click(int index) { colorButton_Click(OptionArray::color3, index); }
    void text2_DblClick(int index);
    void text3_DblClick(int index);
    void svuota_Click();
    void salva_Click();
    void carica_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildTabs();
    void Form_Load();
    void Form_Activate();
    void showColour(QPushButton* button, const RgbTriple& colour);
    void boxDoubleClicked(OptionArray array, int index);
    void fillFromChooser(qint16 code);
};

void RegisterChartOptions();
