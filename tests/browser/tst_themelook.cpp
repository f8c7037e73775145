// The browser's views under each theme, as the style sheets of the main window paint them: the
// grounds of the grid, the loupe and the full-screen view, and the information window's title.
#include "browser/explorer/StyleResource.h"
#include "browser/files/ImageFileModel.h"
#include "browser/folderlist/DirListFrame.h"
#include "browser/fullscreen/FullScreenView.h"
#include "browser/loupe/LoupeView.h"
#include "browser/loupe/LoupeZoomView.h"
#include "browser/viewer/ImageInfoDialog.h"
#include "browser/views/ImageListView.h"
#include "browser/zoomview/ImageZoomView.h"

#include "TestSupport.h"
#include "ThemeSheets.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/fs/PathInfo.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using TestSupport::luminance;
using TestSupport::textContrast;

// The main window's style sheets on a host widget, with the theme's named values.
void applyTheme(QWidget* host)
{
    // A failed QVERIFY returns from this helper alone: the test is marked as failed, but the
    // caller goes on.
    QVERIFY(TestSupport::applyThemeSheets(host));
}

// Gives the ground colour of a view that shows nothing at its centre.
QRgb centrePixel(QWidget* widget)
{
    const QImage shot = widget->grab().toImage();
    // The middle is taken from the image and not from the widget, because a grab has device
    // pixels: 320 by 240 at a ratio of 2 gives 640 by 480.
    return shot.pixel(shot.width() / 2, shot.height() / 2);
}

} // namespace

// The chosen theme and the configuration store are shared by the whole process, so a test selects
// its theme before it builds widgets, and init() clears stored choices.
class TestThemeLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A failure here makes QtTest skip the tests, so none of them runs without the resources.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        CoLanguage::loadLanguage(QStringLiteral("en"));
    }

    void init()
    {
        // Runs before each data row too, so a view cannot pick up a choice stored by an earlier
        // one.
        CoConfigStore::reset();
    }

    void cleanupTestCase()
    {
        selectTheme(QStringLiteral("basic"));
    }

    void viewGrounds_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("dark");
        // The flag picks the limit: luminance above 0.8 for a light ground, below 0.1 for a dark
        // one. Values in between fail in both cases.
        QTest::newRow("basic") << "basic" << false;
        QTest::newRow("darkgray") << "darkgray" << true;
    }

    // Without a stored choice each view takes the ground its theme names.
    void viewGrounds()
    {
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        QVERIFY(selectTheme(theme));
        QWidget host;
        applyTheme(&host);
        host.resize(640, 480);

        auto* grid = new ImageListView(&host);
        // The empty map stands for no stored choice, so the style has to come from the theme.
        grid->setBackgroundStyle(StyleResource::backgroundStyleFromMap(QStringLiteral("gridBackgroundStyle"), {}));
        grid->setGeometry(0, 0, 320, 240);

        ImageFileModel model;
        QItemSelectionModel selection(&model);
        auto* loupe = new LoupeView(&model, &selection, nullptr, &host);
        loupe->setGeometry(320, 0, 320, 240);

        // On the stack although it has a parent: it is declared after host, so it is destroyed
        // first and takes itself off the parent's list of children.
        FullScreenView full(&host);
        full.resize(320, 240);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        loupe->open();
        // Set again after open(), so the pane is grabbed at a known size.
        loupe->setGeometry(320, 0, 320, 240);

        // The inner widgets that show the ground are grabbed, not the frames around them.
        const QList<QPair<const char*, QRgb>> grounds{{"grid", centrePixel(grid->viewport())},
                                                      {"loupe", centrePixel(loupe->pane(0))},
                                                      {"full screen", centrePixel(full.zoomView())}};
        for (const auto& g : grounds) {
            // Names the view and its colour, as the loop would otherwise not tell which one
            // failed.
            const QString what = QStringLiteral("%1 %2").arg(QLatin1String(g.first), QColor(g.second).name());
            if (dark)
                QVERIFY2(luminance(g.second) < 0.1, qPrintable(what));
            else
                QVERIFY2(luminance(g.second) > 0.8, qPrintable(what));
        }
    }

    void infoDialogReadable_data()
    {
        TestSupport::addThemeRows();
    }

    // The floating window's title and its close button stand out from their ground.
    void infoDialogReadable()
    {
        QFETCH(QString, theme);
        QVERIFY(selectTheme(theme));
        QWidget host;
        applyTheme(&host);
        host.resize(400, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* dialog = new ImageInfoDialog(&host);
        dialog->resize(300, 400);
        // The new dialog starts hidden, so one toggle shows it.
        dialog->toggleDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QImage shot = dialog->grab().toImage();
        CoIconButton* title = dialog->titleButton();
        // The button's place is mapped to the dialog, because both buttons are cut out of one
        // picture of the whole dialog.
        const QRect titleRect(title->mapTo(dialog, QPoint(0, 0)), title->size());
        QRgb ground = 0;
        // Returns the contrast ratio and writes the ground colour it found into ground.
        const double titleContrast = textContrast(shot.copy(titleRect), &ground);
        QVERIFY2(titleContrast >= 4.5, qPrintable(QStringLiteral("%1 on %2").arg(titleContrast).arg(QColor(ground).name())));
        auto* close = dialog->findChild<CoIconButton*>(QStringLiteral("closeButton"));
        QVERIFY(close);
        const QRect closeRect(close->mapTo(dialog, QPoint(0, 0)), close->size());
        // Overwrites ground with the colour around the close button, which is the one the last
        // check reads.
        const double closeContrast = textContrast(shot.copy(closeRect), &ground);
        QVERIFY2(closeContrast >= 3.0, qPrintable(QStringLiteral("%1 on %2").arg(closeContrast).arg(QColor(ground).name())));
        // The title bar's ground is the theme's: dark under the dark theme.
        QCOMPARE(luminance(ground) < 0.2, theme == QLatin1String("darkgray"));
    }
    void folderStripReadable_data()
    {
        TestSupport::addThemeRows();
    }

    // The subfolder buttons paint themselves: their names stand out from their ground, also
    // under the mouse, and the ground is the theme's.
    void folderStripReadable()
    {
        QFETCH(QString, theme);
        QVERIFY(selectTheme(theme));
        QTemporaryDir dir;
        // A single subfolder, so exactly one button is expected below.
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/pictures")));
        QWidget host;
        applyTheme(&host);
        host.resize(400, 40);
        auto* strip = new DirListFrame(&host);
        strip->setGeometry(0, 0, 400, 30);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        strip->setCurrentPath(FS::PathInfo::fromPath(dir.path()));
        QCOMPARE(strip->buttons().size(), 1);
        // The stored rectangle is relative to the strip's contents area. It is moved to widget
        // coordinates to serve both the mouse position and the cut from the picture.
        const QRect button = strip->buttons().at(0).rect.translated(strip->contentsRect().topLeft());
        // The plain state comes first, since the mouse stays over the button once it has moved
        // there.
        for (bool hovered : {false, true}) {
            if (hovered)
                QTest::mouseMove(strip, button.center());
            QRgb ground = 0;
            // Grabbed anew in each round, so that the second picture shows the hovered state.
            const double ratio = textContrast(strip->grab().toImage().copy(button), &ground);
            const QString what = QStringLiteral("%1 on %2, hovered %3").arg(ratio).arg(QColor(ground).name()).arg(hovered);
            QVERIFY2(ratio >= 4.5, qPrintable(what));
            // Both sides are truth values: the ground must be dark under darkgray and must not be
            // dark under the other themes.
            QVERIFY2((luminance(ground) < 0.2) == (theme == QLatin1String("darkgray")), qPrintable(what));
        }
    }
};

QTEST_MAIN(TestThemeLook)
#include "tst_themelook.moc"
