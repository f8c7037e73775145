// The platform layer of the pickers: localized font names, the screen grab and the folder prompt.
#include "TestSupport.h"
#include "common/pickers/CoColorMagnifier.h"
#include "common/pickers/CoColorPicker.h"
#include "common/pickers/CoFontNameCache.h"
#include "common/platform/CoColorPickerPrivate.h"
#include "common/platform/FolderPrompt.h"
#include "common/platform/FontconfigNames.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// The switches are passed as the first argument when this executable starts itself again; main
// compares them to choose a child routine instead of the tests.
const char* const XvfbSwitch = "--pick-under-xvfb";
const char* const RatioSwitch = "--ratio-two";

// A fixed table in place of the system's font list, with one family that has a different local
// name and one that maps to itself. It is handed over as a function pointer.
QHash<QString, QString> germanNames()
{
    return {{QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans CJK JP Lokal")},
            {QStringLiteral("Same"), QStringLiteral("Same")}};
}

// Presses a button of the next message box; notes every folder dialog that opens meanwhile.
void answerQuestion(QMessageBox::StandardButton button, bool* folderDialogSeen, const QString& folder)
{
    // The zero timer fires only once an event loop runs, which is the loop of the modal dialog the
    // caller is about to open. The lambda copies the flag's pointer, so the flag must outlive the
    // pending rounds.
    QTimer::singleShot(0, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            *folderDialogSeen = true;
            // An empty folder stands for cancelling the chooser.
            if (folder.isEmpty()) {
                dialog->reject();
                return;
            }
            TestSupport::acceptFileDialog(dialog, folder);
            return;
        }
        auto* box = qobject_cast<QMessageBox*>(modal);
        // No message box is up yet, so the same question is queued again for the next turn of the
        // event loop.
        if (!box) {
            answerQuestion(button, folderDialogSeen, folder);
            return;
        }
        // Yes leads on to the folder dialog, so another round is queued to answer that one; after
        // No nothing further is queued.
        box->button(button)->click();
        if (button == QMessageBox::Yes)
            answerQuestion(button, folderDialogSeen, folder);
    });
}

// A child on a screen scaled by two: the grab square and its black part off the screen.
int runRatioChild()
{
    // Geometry is in logical pixels, so at ratio 2 the picture needs twice the width and height to
    // cover the screen. Injecting it makes the expected colours independent of what the platform
    // would grab.
    QImage picture(QGuiApplication::primaryScreen()->geometry().size() * 2, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(0, 0, 255));
    CoColorPickerPrivate::setInjectedPicture(picture);
    CoColorPicker picker;
    picker.setScreen(0);
    picker.show();
    // Each check returns its own number, so the exit code tells the parent which one failed; 0 is
    // success.
    if (!QTest::qWaitForWindowExposed(&picker))
        return 2;
    if (picker.screenRatio() != 2)
        return 3;
    if (picker.magnifier()->devicePixelRatioF() < 2)
        return 4;
    // The 21 pixel square has its centre at index 10. Grabbed at x = 0, its columns 0 to 9 lie
    // left of the screen and must be black, while column 10 is the first to show the blue picture.
    picker.grabAt(QPoint(0, 50));
    const QImage& image = picker.magnifier()->image();
    if (image.size() != QSize(21, 21))
        return 5;
    for (int x = 0; x < 10; ++x)
        if (QColor(image.pixel(x, 10)).rgb() != qRgb(0, 0, 0))
            return 6;
    if (QColor(image.pixel(10, 10)).rgb() != qRgb(0, 0, 255))
        return 7;
    return 0;
}

// A child on a real X server: a window filled with one colour, then the picker over it.
int runXvfbChild()
{
    // Frameless, so the fill itself starts at the screen's corner and covers the probed point
    // (100, 100).
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(12, 34, 56));
    window.setPalette(palette);
    window.setGeometry(0, 0, 400, 300);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    // The fill reaches the screen before the picker copies it.
    QElapsedTimer clock;
    // An exposed window need not be painted on the server yet, so the screen is polled for up to
    // ten seconds while events are processed. On a timeout the run goes on, and the colour
    // comparison at the end decides.
    clock.start();
    while (clock.elapsed() < 10000) {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (QColor(screen.pixel(100, 100)).rgb() == qRgb(12, 34, 56))
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    CoColorPicker picker;
    picker.setScreen(0);
    // Starts invalid, so a click that emits nothing cannot match the expected colour.
    QColor picked;
    QObject::connect(&picker, &CoColorPicker::picked, [&](QColor c) { picked = c; });
    picker.show();
    if (!QTest::qWaitForWindowExposed(&picker))
        return 3;
    picker.grabAt(QPoint(100, 100));
    // Read before the click, which finishes the pick. The expected text is the fill in hex: 12 is
    // 0c, 34 is 22 and 56 is 38.
    const QString readout = picker.magnifier()->readout();
    QTest::mouseClick(&picker, Qt::LeftButton, {}, QPoint(100, 100));
    const bool ok = readout == QLatin1String("0x0c2238") && picked == QColor(12, 34, 56);
    if (!ok)
        qWarning("picked %s, readout %s", qPrintable(picked.name()), qPrintable(readout));
    return ok ? 0 : 4;
}

} // namespace

// Cases that depend on platform settings or a real X server run in a second process; the others
// run in this one.
class TestPlatformPicker : public QObject {
    Q_OBJECT

private slots:
    void englishFamilyMapsToTheLocalName()
    {
        CoFontNameCache::setNameSource(&germanNames);
        QCOMPARE(CoFontNameCache::displayName("Noto Sans CJK JP"), QStringLiteral("Noto Sans CJK JP Lokal"));
        QCOMPARE(CoFontNameCache::displayName("Same"), QStringLiteral("Same"));
        QCOMPARE(CoFontNameCache::displayName("Unknown Family"), QStringLiteral("Unknown Family"));
        // The name source is shared static state, so it is taken out again for the cases that
        // follow.
        CoFontNameCache::setNameSource(nullptr);
    }

    void englishLocaleMapsFamiliesToThemselves()
    {
        const QHash<QString, QString> names = fontconfigLocalizedNames("en_US.UTF-8");
        // The result depends on the fonts installed, so an empty list skips the case instead of
        // failing it.
        if (names.isEmpty())
            QSKIP("fontconfig lists no family with an English name");
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            QCOMPARE(it.value(), it.key());
        QVERIFY(fontconfigLocalizedNames("C").isEmpty());
    }

    // Qt reads the scale factor and the platform when the application starts, so this running
    // process cannot switch to them and a child gets them through its environment.
    void squareAtRatioTwo()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_SCALE_FACTOR", "2");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(RatioSwitch)});
        QVERIFY(child.waitForFinished(60000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    void noReturnsEmptyWithoutADialog()
    {
        bool folderDialog = false;
        // Queued beforehand, because askForFolder blocks until its box is answered.
        answerQuestion(QMessageBox::No, &folderDialog, QString());
        QCOMPARE(askForFolder("Access", "Choose a folder?", QDir::homePath()), QString());
        QVERIFY(!folderDialog);
    }

    void yesOpensTheFolderChooser_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::newRow("a folder picked") << true;
        QTest::newRow("the chooser cancelled") << false;
    }
    void yesOpensTheFolderChooser()
    {
        QFETCH(bool, pick);
        QTemporaryDir folder;
        bool folderDialog = false;
        answerQuestion(QMessageBox::Yes, &folderDialog, pick ? folder.path() : QString());
        const QString chosen = askForFolder("Access", "Choose a folder?", QDir::homePath());
        QVERIFY(folderDialog);
        // Both sides are cleaned so that a trailing slash does not matter; a cancelled chooser
        // must give an empty string, which cleaning leaves empty.
        QCOMPARE(QDir::cleanPath(chosen), pick ? QDir::cleanPath(folder.path()) : QString());
    }

    void pickerReadsTheRealScreen()
    {
        DMX_REQUIRE_XVFB();
        // The 800x600 screen holds the child's 400x300 window, and a depth of 24 keeps eight bits
        // per channel, so the picked colour can be compared exactly.
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("800x600x24"), {QString::fromLatin1(XvfbSwitch)}));
    }
};

// The argument count is tested first, so argv[1] is read only when it exists. The lambda needs
// just the ratio flag: it is used for a child run, and a child that is not the ratio one is the
// Xvfb one.
int main(int argc, char** argv)
{
    const bool ratio = argc >= 2 && qstrcmp(argv[1], RatioSwitch) == 0;
    const bool xvfb = argc >= 2 && qstrcmp(argv[1], XvfbSwitch) == 0;
    return TestSupport::mainWithChild<TestPlatformPicker>(
        argc, argv, ratio || xvfb, [ratio](char**) { return ratio ? runRatioChild() : runXvfbChild(); }, nullptr,
        nullptr);
}

#include "tst_platformpicker.moc"
