#pragma once
// The analysis, trading-system and alarm parameters of the security MManager::CurrentSecurityRN,
// with a navigation bar over every Titoli row. MManager::SecurityParams follows each row as it is
// left or saved; on closing it holds the row of CurrentSecurityRN again.

#include "archive/parameterrow.h"
#include "core/securityparams.h"

#include <QDialog>
#include <QStringList>
#include <QVariantMap>
#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordNavigator;

class frmParametriTitoli : public QDialog {
    Q_OBJECT
public:
    explicit frmParametriTitoli(QWidget* parent = nullptr);

    std::array<QCheckBox*, 22> chkFields{}; // null where no box has that number
    std::array<QLineEdit*, 30> txtFields{};
    QComboBox* combo1 = nullptr;
    QGroupBox* rsiRocSide = nullptr; // "Sistema su RSI/ROC:"
    QGroupBox* averagesSide = nullptr; // "Sistema su MM:"
    QPushButton* imposta = nullptr;
    QPushButton* consulta = nullptr;
    QPushButton* elabora = nullptr;
    QPushButton* cmdChiudi = nullptr;
    RecordNavigator* navigator = nullptr;

    void cmdChiudi_Click();
    void elabora_Click();
    void consulta_Click();
    void imposta_Click();
    // Moves to the row at that place (0 first), storing the row on screen first; stays, and says so,
    // when the store or the row's read is refused.
    bool moveTo(int row);
    qint32 shownRN() const;

public Q_SLOTS:
    void reject() override; // the close box saves too

private:
    // Reads the row at that place (-1: none) and shows it; false, with the boxes, the bar and the row
    // as they were, when it cannot be read (`failure` says why).
    bool showRow(int row, QString* failure);
    // Shows the row's values (none: empty boxes) and remembers them as shown.
    void fillRow(const std::optional<QVariantMap>& values);
    // A control as controlTexts gives it ("1"/"0" for a check box).
    void setControlText(const ParameterBinding& b, const QString& text);
    // Stores the row on screen: always, or only when the user changed it; of the row, the boxes the
    // user changed, and then shows it as stored. Refused: told (but not, while `closing`, for another
    // copy's lock over a row only looked at), and what was typed stays (`lastRefusal_` says why, empty
    // for a value refused, or a box another copy changed too meanwhile: shown as stored, and told).
    // Gone (another copy deleted the row): told, and the editor shows the row that followed it.
    enum class Saved { Stored, Refused, Gone };
    Saved saveRow(bool always, bool closing = false);
    void dropGoneRow();
    // The Titoli rows in the editor's order, with their names; false when they cannot be read.
    bool readRows(QString* failure);
    // "&Chiudi" stores always, the close box what was changed; then SecurityParams for CurrentSecurityRN.
    void closeEditor(bool always);
    // "i parametri di Alfa": what a message names for the row at that place.
    QString parametersOf(int row) const;
    void setSides();
    QWidget* side(const QString& caption, QGroupBox** box, std::initializer_list<std::pair<const char*, int>> rows);

    QList<qint32> rows_;
    QStringList names_; // the names of rows_, for the messages
    int row_ = -1;
    std::optional<QVariantMap> shown_; // the row as last read
    QStringList shownControls_;        // the controls as that row filled them
    QString lastRefusal_;              // why the last store was refused
    SecurityParamsRecord openersParams_; // those of CurrentSecurityRN, as loaded or last stored
    QStringList controlTexts() const;
};
