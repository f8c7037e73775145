// The browser's views under each theme, as the style sheets of the main window paint them: the
// grounds of the grid, the loupe and the full-screen view, and the information window's title.
#include "explorer/StyleResource.h"
#include "files/ImageFileModel.h"
#include "fullscreen/FullScreenView.h"
#include "loupe/LoupeView.h"
#include "loupe/LoupeZoomView.h"
#include "viewer/ImageInfoDialog.h"
#include "views/ImageListView.h"
#include "zoomview/ImageZoomView.h"

#include "TestSupport.h"
#include "ThemeSheets.h"
#include "shell/CoConfigStore.h"
#include "shell/CoLanguage.h"
#include "shell/Resources.h"
#include "shell/Themes.h"
#include "widgets/CoIconButton.h"

#include <QHash>
#include <QItemSelectionModel>
#include <QtTest>

#include <cmath>

namespace {

double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The commonest colour of the picture (its ground) and the colour that stands out most from it
// (the darkest or lightest glyph pixel); their contrast ratio.
double textContrast(const QImage& picture, QRgb* ground = nullptr)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb common = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            common = it.key();
        }
    }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = qMax(best, contrast(common, it.key()));
    if (ground)
        *ground = common;
    return best;
}

// The main window's style sheets on a host widget, with the theme's named values.
void applyTheme(QWidget* host)
{
    QVERIFY(TestSupport::applyThemeSheets(host));
}

QRgb centrePixel(QWidget* widget)
{
    const QImage shot = widget->grab().toImage();
    return shot.pixel(shot.width() / 2, shot.height() / 2);
}

} // namespace

class TestThemeLook : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        CoLanguage::loadLanguage(QStringLiteral("en"));
    }

    void init()
    {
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
        grid->setBackgroundStyle(StyleResource::backgroundStyleFromMap(QStringLiteral("gridBackgroundStyle"), {}));
        grid->setGeometry(0, 0, 320, 240);

        ImageFileModel model;
        QItemSelectionModel selection(&model);
        auto* loupe = new LoupeView(&model, &selection, nullptr, &host);
        loupe->setGeometry(320, 0, 320, 240);

        FullScreenView full(&host);
        full.resize(320, 240);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        loupe->open();
        loupe->setGeometry(320, 0, 320, 240);

        const QList<QPair<const char*, QRgb>> grounds{{"grid", centrePixel(grid->viewport())},
                                                      {"loupe", centrePixel(loupe->pane(0))},
                                                      {"full screen", centrePixel(full.zoomView())}};
        for (const auto& g : grounds) {
            const QString what = QStringLiteral("%1 %2").arg(QLatin1String(g.first), QColor(g.second).name());
            if (dark)
                QVERIFY2(luminance(g.second) < 0.1, qPrintable(what));
            else
                QVERIFY2(luminance(g.second) > 0.8, qPrintable(what));
        }
    }

    void infoDialogReadable_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("basic") << "basic";
        QTest::newRow("darkgray") << "darkgray";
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
        dialog->toggleDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        const QImage shot = dialog->grab().toImage();
        CoIconButton* title = dialog->titleButton();
        const QRect titleRect(title->mapTo(dialog, QPoint(0, 0)), title->size());
        QRgb ground = 0;
        const double titleContrast = textContrast(shot.copy(titleRect), &ground);
        QVERIFY2(titleContrast >= 4.5, qPrintable(QStringLiteral("%1 on %2").arg(titleContrast).arg(QColor(ground).name())));
        auto* close = dialog->findChild<CoIconButton*>(QStringLiteral("closeButton"));
        QVERIFY(close);
        const QRect closeRect(close->mapTo(dialog, QPoint(0, 0)), close->size());
        const double closeContrast = textContrast(shot.copy(closeRect), &ground);
        QVERIFY2(closeContrast >= 3.0, qPrintable(QStringLiteral("%1 on %2").arg(closeContrast).arg(QColor(ground).name())));
        // The title bar's ground is the theme's: dark under the dark theme.
        QCOMPARE(luminance(ground) < 0.2, theme == QLatin1String("darkgray"));
    }
};

QTEST_MAIN(TestThemeLook)
#include "tst_themelook.moc"
