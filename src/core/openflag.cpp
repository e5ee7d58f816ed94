#include "core/openflag.h"

#include <QEvent>
#include <QWidget>
#include <functional>

namespace {
class OpenFlagTracker : public QObject {
public:
    OpenFlagTracker(QWidget* window, std::function<void(bool)> set)
        : QObject(window), window_(window), set_(std::move(set)) {
        window->installEventFilter(this);
    }
    ~OpenFlagTracker() override { set_(false); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) {
            switch (event->type()) {
            case QEvent::Show:
                set_(true);
                break;
            case QEvent::WindowActivate:
                // A hidden window may still be told it is active while it goes.
                if (window_->isVisible())
                    set_(true);
                break;
            case QEvent::Hide:
                set_(false);
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void(bool)> set_;
};
} // namespace

void TrackWindowOpen(QWidget* window, bool& flag) {
    new OpenFlagTracker(window, [&flag](bool open) { flag = open; });
}

void TrackWindowOpen(QWidget* window, qint16& flag) {
    new OpenFlagTracker(window, [&flag](bool open) { flag = open ? 1 : 0; });
}
