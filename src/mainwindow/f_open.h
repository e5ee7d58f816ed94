#pragma once
// Makes one stored portfolio the active one ("&Apri") or leaves none active
// ("A&nnulla"). There is no other way out of it.

#include <QDialog>

class QComboBox;
class QPushButton;

// One portfolio of the listing, with its own key: two portfolios may share a name.
struct PortfolioEntry {
    qint32 RN = 0;
    QString Nome;
    QString Gestore;
};
// The stored portfolios by name; rows without a name are left out.
QList<PortfolioEntry> ListPortfolios();

class f_open : public QDialog {
    Q_OBJECT
public:
    explicit f_open(QWidget* parent = nullptr);

    QComboBox* combo1 = nullptr;
    QPushButton* cerca = nullptr;
    QPushButton* annulla = nullptr;

    void cerca_Click();
    void annulla_Click();

public Q_SLOTS:
    void reject() override {} // no way out but the two buttons

private:
    void Form_Load();
    QList<PortfolioEntry> entries_;
};
