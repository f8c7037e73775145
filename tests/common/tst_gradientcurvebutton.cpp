// The duo-tone curve preset button as a real widget: the preset order, setPath, hover preview
// over the grid, Escape, a chosen preset, and the shipped presets in the resource bundle.
#include "TestSupport.h"

#include "common/pickers/CoGradientCurveButton.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"

#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Version 4, four curves: a master of (input, output) points and three straight colour curves.
bool writeAcv(const QString& path, const QVector<QPair<int, int>>& master)
{
    // Returns false on an unopenable path or a failed write, so callers wrap the call in QVERIFY.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out << quint16(4) << quint16(4);
    out << quint16(master.size());
    // Points go out with the output first: the pair (128, 40) is written as 40, then 128.
    // QDataStream is big-endian by default, so no byte order is set.
    for (const auto& p : master)
        out << quint16(p.second) << quint16(p.first);
    for (int c = 0; c < 3; ++c)
        out << quint16(2) << quint16(0) << quint16(0) << quint16(255) << quint16(255);
    // QFile buffers its writes, so a full disk may show up only at the flush.
    return file.flush();
}

// Returns the preset buttons of the open popup in preset order, so at(i) matches m_paths.at(i).
// Without a popup the list is empty, so a test must click the button first.
QList<CoIconButton*> gridButtons(CoGradientCurveButton* button)
{
    CoPopup* popup = button->popup();
    if (!popup)
        return {};
    // findChildren follows the object tree and takes in every icon button of the popup. The
    // "_index" property picks out the preset cells, and the sort below puts them in order.
    QList<CoIconButton*> found = popup->findChildren<CoIconButton*>();
    QList<CoIconButton*> grid;
    for (CoIconButton* b : found) {
        if (b->property("_index").isValid())
            grid.append(b);
    }
    std::sort(grid.begin(), grid.end(), [](CoIconButton* a, CoIconButton* b) {
        return a->property("_index").toInt() < b->property("_index").toInt();
    });
    return grid;
}

// Sends the move straight to the widget and returns after it has been handled, so signal counts
// can be checked on the next line. The real mouse pointer is not moved.
void moveOver(QWidget* w)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(w->rect().center()), QPointF(w->mapToGlobal(w->rect().center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void leave(QWidget* w)
{
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(w, &event);
}

} // namespace

// Qt Test calls initTestCase() first. It fills m_folder and m_paths, and the later tests only read
// them, so each test builds its own button and no test depends on the one before.
class TestGradientCurveButton : public QObject {
    Q_OBJECT

private:
    // Deletes the folder and its curves when the test object goes, so the presets stay on disk for
    // all tests.
    QTemporaryDir m_dir;
    QString m_folder;
    // The presets in the order the button must list them, which is not the order they are written
    // in.
    QStringList m_paths;

private slots:
    void initTestCase();
    void orderIgnoresCase();
    void unknownPathShowsFirstSilently();
    void emptyFolderShowsNothing();
    void hoverPreviewsAndLeavingRestores();
    void escapeRestoresChosen();
    void clickChoosesAndCloses();
    void hoverOffEmitsNothing();
    void facePaintsTheCurve();
    void shippedPresets();
};

void TestGradientCurveButton::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_folder = m_dir.filePath(QStringLiteral("curves"));
    QDir().mkpath(m_folder);
    // Written out of order and in mixed case: a plain character sort would give B, E, a, c, d
    // instead of a, B, c, d, E.
    const QStringList names = {QStringLiteral("d"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("c"),
                               QStringLiteral("E")};
    // The middle output rises from 40 (i = 0) to 200 (i = 4), so no two presets hold the same
    // curve.
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(writeAcv(m_folder + QLatin1Char('/') + names.at(i) + QStringLiteral(".acv"),
                         {{0, 0}, {128, 40 + 40 * i}, {255, 255}}));
    // Valid curve data under another extension: it must stay out of the preset list, which keeps
    // the count at five.
    QVERIFY(writeAcv(m_folder + QStringLiteral("/not-a-curve.txt"), {{0, 0}, {255, 255}}));
    for (const QString& n : {"a", "B", "c", "d", "E"})
        m_paths << m_folder + QLatin1Char('/') + n + QStringLiteral(".acv");
}

void TestGradientCurveButton::orderIgnoresCase()
{
    CoGradientCurveButton button(nullptr, m_folder);
    QCOMPARE(button.presetPaths(), m_paths);
    QCOMPARE(button.path(), m_paths.first());
}

void TestGradientCurveButton::unknownPathShowsFirstSilently()
{
    CoGradientCurveButton button(nullptr, m_folder);
    QSignalSpy spy(&button, &CoGradientCurveButton::changed);
    button.setPath(m_paths.at(3));
    QCOMPARE(button.path(), m_paths.at(3));
    // Starting from preset 3 makes the fallback visible: an unknown path selects index 0 and does
    // not keep the previous choice.
    button.setPath(m_folder + QStringLiteral("/missing.acv"));
    QCOMPARE(button.path(), m_paths.first());
    QCOMPARE(button.selectedIndex(), 0);
    QCOMPARE(spy.count(), 0);
}

void TestGradientCurveButton::emptyFolderShowsNothing()
{
    QTemporaryDir empty;
    CoGradientCurveButton button(nullptr, empty.path());
    QCOMPARE(button.path(), QString());
    button.setPath(QStringLiteral("x"));
    QCOMPARE(button.path(), QString());
    button.resize(60, 24);
    // grab() runs the paint code, which has to cope with having no curve to draw.
    QVERIFY(!button.grab().isNull());
}

void TestGradientCurveButton::hoverPreviewsAndLeavingRestores()
{
    QWidget host;
    auto* button = new CoGradientCurveButton(&host, m_folder);
    button->setHoverPreview(true);
    // A choice other than the first lets the restore after hovering be told apart from the
    // fallback to index 0.
    button->setPath(m_paths.at(1));
    host.show();
    QSignalSpy spy(button, &CoGradientCurveButton::changed);
    button->click();
    const QList<CoIconButton*> grid = gridButtons(button);
    QCOMPARE(grid.size(), 5);
    QVERIFY(grid.at(1)->isChecked());
    QVERIFY(!grid.at(0)->isChecked());
    moveOver(grid.at(2));
    // The second move over the same cell must stay silent: four moves give three signals.
    moveOver(grid.at(2));
    moveOver(grid.at(3));
    moveOver(grid.at(4));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toString(), m_paths.at(2));
    QCOMPARE(spy.at(2).at(0).toString(), m_paths.at(4));
    QCOMPARE(button->path(), m_paths.at(4));
    // The Leave goes to the widget that holds the cells, since moving from one cell to the next
    // must not restore the choice in between.
    leave(grid.at(0)->parentWidget());
    QCOMPARE(spy.count(), 4);
    QCOMPARE(spy.at(3).at(0).toString(), m_paths.at(1));
    QCOMPARE(button->path(), m_paths.at(1));
    button->popup()->close();
}

void TestGradientCurveButton::escapeRestoresChosen()
{
    QWidget host;
    auto* button = new CoGradientCurveButton(&host, m_folder);
    button->setHoverPreview(true);
    host.show();
    button->click();
    // The QPointer turns null when the popup is deleted, which is how the test sees that it has
    // gone.
    QPointer<CoPopup> popup = button->popup();
    QVERIFY(popup);
    QTRY_VERIFY(popup->isVisible());
    QSignalSpy spy(button, &CoGradientCurveButton::changed);
    moveOver(gridButtons(button).at(3));
    QCOMPARE(spy.count(), 1);
    QTest::keyClick(popup, Qt::Key_Escape);
    // The popup may be deleted later from the event loop, so the check is repeated while events
    // run.
    QTRY_VERIFY(popup.isNull());
    // One signal for the preview of preset 3 and one for the return to preset 0.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toString(), m_paths.at(0));
    QCOMPARE(button->path(), m_paths.at(0));
}

void TestGradientCurveButton::clickChoosesAndCloses()
{
    QWidget host;
    auto* button = new CoGradientCurveButton(&host, m_folder);
    button->setHoverPreview(true);
    host.show();
    button->click();
    QPointer<CoPopup> popup = button->popup();
    QSignalSpy spy(button, &CoGradientCurveButton::changed);
    moveOver(gridButtons(button).at(2));
    gridButtons(button).at(2)->click();
    // The hover already previewed preset 2, yet the click sends the same path again, so a listener
    // hears of the final choice too.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toString(), m_paths.at(2));
    QTRY_VERIFY(popup.isNull());
    QCOMPARE(button->selectedIndex(), 2);
    // Opening the popup again must show the new choice as checked.
    button->click();
    QVERIFY(gridButtons(button).at(2)->isChecked());
    button->popup()->close();
}

void TestGradientCurveButton::hoverOffEmitsNothing()
{
    QWidget host;
    // Hover preview is left unset here, so this also checks that it is off by default.
    auto* button = new CoGradientCurveButton(&host, m_folder);
    host.show();
    button->click();
    QPointer<CoPopup> popup = button->popup();
    QSignalSpy spy(button, &CoGradientCurveButton::changed);
    const QList<CoIconButton*> grid = gridButtons(button);
    moveOver(grid.at(1));
    moveOver(grid.at(2));
    leave(grid.at(0)->parentWidget());
    popup->reject();
    QTRY_VERIFY(popup.isNull());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(button->path(), m_paths.at(0));
}

void TestGradientCurveButton::facePaintsTheCurve()
{
    CoGradientCurveButton button(nullptr, m_folder);
    button.resize(100, 24);
    const QImage face = button.grab().toImage();
    // White through the curve to black: both ends of the ramp show on the face.
    int lightest = 0;
    int darkest = 255;
    // Three pixels are left out on each side so that the frame cannot supply the light or dark
    // value.
    for (int y = 3; y < face.height() - 3; ++y) {
        for (int x = 3; x < face.width() - 3; x += 3) {
            lightest = std::max(lightest, qGray(face.pixel(x, y)));
            darkest = std::min(darkest, qGray(face.pixel(x, y)));
        }
    }
    QVERIFY2(lightest > 200 && darkest < 60, qPrintable(QStringLiteral("%1 %2").arg(lightest).arg(darkest)));
}

void TestGradientCurveButton::shippedPresets()
{
    const QString bundle = TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc");
    // The bundle is a product of the build, so without it the test is skipped, not failed.
    if (!QFile::exists(bundle))
        QSKIP("resource bundle not built");
    QVERIFY(registerResourceBundle(bundle));
    CoGradientCurveButton button;
    const QStringList paths = button.presetPaths();
    QVERIFY2(paths.size() >= 15, qPrintable(paths.join(QLatin1Char(' '))));
    QVERIFY(paths.contains(QStringLiteral(":/res/object/gradient/curve-17-s.acv")));
    // A plain case-sensitive check: for the shipped names it has to agree with the button's own
    // order.
    QVERIFY(std::is_sorted(paths.begin(), paths.end()));
}

QTEST_MAIN(TestGradientCurveButton)
#include "tst_gradientcurvebutton.moc"
