// The splash on a real screen: while start-up waits, the screen itself (not the widget's own
// rendering) shows the window's texts and picture.

#include "core/frmsplash.h"
#include "core/mmanager.h"
#include "core/startup.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {
// Reads the screen under the splash at the first pause, which is the splash's wait.
class ScreenReadingClock : public ScriptedClock {
public:
    QImage shot;
    QRect splashRect;
    void pause(int milliseconds) override {
        if (shot.isNull()) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* splash = qobject_cast<frmSplash*>(w); splash && splash->isVisible())
                    splashRect = splash->frameGeometry();
            if (!splashRect.isEmpty())
                shot = QGuiApplication::primaryScreen()
                           ->grabWindow(0, splashRect.x(), splashRect.y(), splashRect.width(),
                                        splashRect.height())
                           .toImage();
        }
        ScriptedClock::pause(milliseconds);
    }
};

int pixelsNear(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
                qAbs(c.blue() - colour.blue()) < 40)
                ++n;
        }
    return n;
}
} // namespace

class TestSplash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (xvfb-run)");
        IsolateUserSettings();
    }

    void splashIsOnScreenDuringItsWait() {
        TestHome home;
        auto clock = std::make_unique<ScreenReadingClock>();
        ScreenReadingClock* reader = clock.get();
        Seams::setClock(std::move(clock));
        AnswerPasswordPrompt();
        QVERIFY(MManager::Main());

        QVERIFY2(!reader->shot.isNull(), "the splash was not visible at the start-up pause");
        QCOMPARE(reader->splashRect.size(), QSize(500, 287));
        // The product name (red), the version and platform lines (blue) and the picture's
        // green candles, as the screen shows them; an unpainted window reads black.
        QVERIFY2(pixelsNear(reader->shot, QColor(0xC0, 0, 0)) > 200, "no product name on screen");
        QVERIFY2(pixelsNear(reader->shot, QColor(0, 0, 0xC0)) > 100, "no version text on screen");
        QVERIFY2(pixelsNear(reader->shot, QColor(0x40, 0xC0, 0x70)) > 20, "no picture on screen");
        QVERIFY(pixelsNear(reader->shot, Qt::black) < reader->shot.width() * reader->shot.height() / 4);
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
