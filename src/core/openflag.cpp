#include "core/openflag.h"

#include <QEvent>
#include <QHash>
#include <QWidget>
#include <functional>

namespace {
class OpenFlagTracker;

// The loaded windows behind each flag: a flag that several windows share holds while any of
// them is loaded, so closing one does not let maintenance run beside another.
QMultiHash<const void*, OpenFlagTracker*>& loadedWindows() {
    static QMultiHash<const void*, OpenFlagTracker*> map;
    return map;
}

// Minimising hides a child of the frame (and the window system hides a top-level window), but
// the window is still loaded.
bool minimised(const QWidget* w) {
    for (; w; w = w->parentWidget())
        if (w->windowState() & Qt::WindowMinimized)
            return true;
    return false;
}

class OpenFlagTracker : public QObject {
public:
    OpenFlagTracker(QWidget* window, const void* flag, std::function<void(bool)> set)
        : QObject(window), window_(window), flag_(flag), set_(std::move(set)) {
        window->installEventFilter(this);
    }
    ~OpenFlagTracker() override { setLoaded(false); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) {
            switch (event->type()) {
            case QEvent::Show:
                setLoaded(true);
                break;
            case QEvent::WindowActivate:
                // A hidden window may still be told it is active while it goes.
                if (window_->isVisible())
                    setLoaded(true);
                break;
            case QEvent::Hide:
                if (!event->spontaneous() && !minimised(window_))
                    setLoaded(false);
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    void setLoaded(bool loaded) {
        auto& map = loadedWindows();
        map.remove(flag_, this);
        if (loaded)
            map.insert(flag_, this);
        set_(map.contains(flag_));
    }

    QWidget* window_;
    const void* flag_;
    std::function<void(bool)> set_;
};
} // namespace

void TrackWindowOpen(QWidget* window, bool& flag) {
    new OpenFlagTracker(window, &flag, [&flag](bool open) { flag = open; });
}

void TrackWindowOpen(QWidget* window, qint16& flag) {
    new OpenFlagTracker(window, &flag, [&flag](bool open) { flag = open ? 1 : 0; });
}
