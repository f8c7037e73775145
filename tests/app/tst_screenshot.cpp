#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// Takes one screenshot of the real program under Xvfb. The test starts xvfb-run with this
// executable in its child role; the child starts the program on the X server, grabs the root
// window with ImageMagick's "import" once the window has been drawn, and stops the program.

namespace {
const char* const ChildSwitch = "--under-xvfb";
const QSize ScreenSize(1280, 900);

bool looksDrawn(const QImage& image)
{
    if (image.isNull())
        return false;
    // The bare root window is a single colour; the themed window adds frames and text.
    return TestSupport::distinctColours(image, 7) > 8;
}

// The bounding box of the pixels that differ from the bare root window's colour.
QRect drawnArea(const QImage& image, QRgb root)
{
    QRect box;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (image.pixel(x, y) != root)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Whether the icon's shape appears somewhere in the area: at one offset the icon's opaque
// pixels share one colour, its clear pixels another, and the two stand well apart.
bool findsIcon(const QImage& image, const QRect& area, const QImage& icon)
{
    const QImage shape = icon.convertToFormat(QImage::Format_ARGB32);
    for (int oy = area.top(); oy + shape.height() <= qMin(area.bottom(), image.height() - 1); ++oy) {
        for (int ox = area.left(); ox + shape.width() <= qMin(area.right(), image.width() - 1); ++ox) {
            double in[3] = {0, 0, 0}, out[3] = {0, 0, 0};
            int nIn = 0, nOut = 0;
            for (int y = 0; y < shape.height(); ++y) {
                for (int x = 0; x < shape.width(); ++x) {
                    const int a = qAlpha(shape.pixel(x, y));
                    if (a > 20 && a < 235)
                        continue; // antialiased edge
                    const QRgb p = image.pixel(ox + x, oy + y);
                    double* sum = a >= 235 ? in : out;
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                    ++(a >= 235 ? nIn : nOut);
                }
            }
            if (nIn == 0 || nOut == 0)
                continue;
            double gap = 0;
            for (int c = 0; c < 3; ++c)
                gap = qMax(gap, qAbs(in[c] / nIn - out[c] / nOut));
            if (gap < 60)
                continue;
            // Every pixel sits on its own side of the gap.
            bool clean = true;
            for (int y = 0; y < shape.height() && clean; ++y) {
                for (int x = 0; x < shape.width() && clean; ++x) {
                    const int a = qAlpha(shape.pixel(x, y));
                    if (a > 20 && a < 235)
                        continue;
                    const QRgb p = image.pixel(ox + x, oy + y);
                    const double* mean = a >= 235 ? in : out;
                    const int n = a >= 235 ? nIn : nOut;
                    clean = qAbs(qRed(p) - mean[0] / n) < gap / 3 && qAbs(qGreen(p) - mean[1] / n) < gap / 3
                            && qAbs(qBlue(p) - mean[2] / n) < gap / 3;
                }
            }
            if (clean)
                return true;
        }
    }
    return false;
}

int runChild(const QString& output)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/duskmeadowx"), QStringList());
    if (!program.waitForStarted(10000))
        return 2;

    int result = 3;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && program.state() == QProcess::Running) {
        QThread::msleep(500);
        QProcess grab;
        grab.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), output});
        if (!grab.waitForFinished(20000) || grab.exitCode() != 0)
            continue;
        if (looksDrawn(QImage(output))) {
            // One more grab a moment later, so the picture is of the settled window.
            QThread::msleep(500);
            QProcess again;
            again.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), output});
            again.waitForFinished(20000);
            result = 0;
            break;
        }
    }
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    return result;
}
}

class TestScreenshot : public QObject {
    Q_OBJECT
private slots:
    void mainWindowUnderXvfb();
};

void TestScreenshot::mainWindowUnderXvfb()
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    DMX_REQUIRE_XVFB();
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        QSKIP("ImageMagick's import is not installed");
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/duskmeadowx");
    QVERIFY2(QFileInfo::exists(program), qPrintable(program));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString shot = dir.filePath(QStringLiteral("window.png"));
    QProcess xvfb;
    xvfb.setProcessChannelMode(QProcess::ForwardedChannels);
    const QString screen = QStringLiteral("-screen 0 %1x%2x24").arg(ScreenSize.width()).arg(ScreenSize.height());
    xvfb.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), screen, QCoreApplication::applicationFilePath(),
                         QString::fromLatin1(ChildSwitch), shot});
    QVERIFY(xvfb.waitForStarted(10000));
    QVERIFY(xvfb.waitForFinished(120000));
    QCOMPARE(xvfb.exitStatus(), QProcess::NormalExit);
    QCOMPARE(xvfb.exitCode(), 0);

    const QImage image(shot);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), ScreenSize);
    QVERIFY(looksDrawn(image));
    // The window sits centred on the screen: its middle is drawn by the theme, not the root.
    const QRgb corner = image.pixel(0, 0);
    QVERIFY(image.pixel(ScreenSize.width() / 2, ScreenSize.height() / 2) != corner);
    QVERIFY(image.pixel(ScreenSize.width() / 2, 120) != corner);

    // The logo button leads the tab bar: its icon's shape is drawn in one colour over the bar,
    // near the window's top-left corner.
    const QRect window = drawnArea(image, corner);
    QVERIFY(window.isValid());
    const QImage mask(TestSupport::sourceDir() + QStringLiteral("/resources/res/themes/basic/common_logo_win_ico.png"));
    QVERIFY(!mask.isNull());
    const QRect near(window.topLeft(), QSize(160, 90));
    QVERIFY2(findsIcon(image, near, mask), qPrintable(QStringLiteral("no logo in %1,%2").arg(near.x()).arg(near.y())));
}

int main(int argc, char** argv)
{
    if (argc >= 3 && qstrcmp(argv[1], ChildSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return runChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestScreenshot test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screenshot.moc"
