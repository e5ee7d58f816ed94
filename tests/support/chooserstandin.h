#pragma once
// The security chooser as the program keeps it, answering at once: whenever shown, it sets
// CurrentSecurityRN to `rn` and closes (0 = Annulla).

#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"

#include <QDialog>
#include <QTimer>

class ChooserStandIn : public QDialog {
public:
    ChooserStandIn(QWidget* parent, qint32 rn) : QDialog(parent), rn_(rn) {}

protected:
    void showEvent(QShowEvent* e) override {
        QTimer::singleShot(0, this, [this] {
            MManager::CurrentSecurityRN = rn_;
            rn_ ? accept() : reject();
        });
        QDialog::showEvent(e);
    }

private:
    qint32 rn_;
};

inline void RegisterAnsweringChooser(qint32 rn) {
    WindowRegistry::registerWindow(
        QLatin1String(Names::SecurityChooser), [rn](QWidget* parent) { return new ChooserStandIn(parent, rn); },
        WindowRegistry::Show::Kept);
}
