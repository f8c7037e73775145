// The explorer over real folders of generated pictures, and one screenshot of it under Xvfb.
#include "browser/explorer/ExplorerWidget.h"
#include "browser/files/ImageFileModel.h"
#include "browser/folderlist/DirListFrame.h"
#include "browser/pathbar/PathHistory.h"
#include "common/shell/CoConfigStore.h"
#include "browser/tree/DirTreeView.h"
#include "browser/views/ImageListView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSlider.h"

#include "TestSupport.h"

#include <QApplication>
#include <QButtonGroup>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char* const ChildSwitch = "--under-xvfb";
// Listing and watching run on threads; a loaded machine may take long, the wait ends at once.
const int ThreadWork = 30000;

void writePictures(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 47) % 360, 200, 220));
        QPainter painter(&image);
        painter.fillRect(10 + i * 5, 10, 40, 40, Qt::white);
        painter.end();
        image.save(QString("%1/picture %2.png").arg(folder).arg(i + 1), "PNG");
    }
}

QStringList listedNames(ImageFileModel* model)
{
    QStringList names;
    for (int i = 0; i < model->rowCount(); ++i)
        names << model->index(i, 0).data(ImageFileModel::FileNameRole).toString();
    return names;
}

// The child role: shows the explorer on the X server, waits for the list, grabs the screen.
int runChild(const QString& output, const QString& folder)
{
    writePictures(folder, 9);
    ExplorerWidget explorer;
    explorer.resize(900, 700);
    explorer.show();
    explorer.setPendingLayout(1);
    explorer.applyPendingLayout();
    explorer.navigateTo(FS::PathInfo::fromPath(folder), 1);
    // The listing, then every thumbnail, which arrive from their threads.
    ImageFileModel* model = explorer.fileModel();
    const bool ready = QTest::qWaitFor(
        [model] {
            if (model->rowCount() < 9)
                return false;
            for (int r = 0; r < model->rowCount(); ++r) {
                if (model->index(r, 0).data(ImageFileModel::CachedThumbnailRole).value<QImage>().isNull())
                    return false;
            }
            return true;
        },
        20000);
    if (!ready)
        return 4;
    ImageListView* grid = explorer.listView();
    grid->viewport()->repaint();
    // The first picture's cell on the screen and the colour it is filled with.
    const QRect cell = grid->visualRect(model->index(0, 0));
    if (!TestSupport::writeCellNote(output, QRect(grid->viewport()->mapToGlobal(cell.topLeft()), cell.size()),
                                    QColor::fromHsv(0, 200, 220)))
        return 3;
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    if (shot.isNull() || !shot.save(output, "PNG"))
        return 3;
    return 0;
}

} // namespace

class TestExplorer : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    void openAndWait(ExplorerWidget& explorer)
    {
        explorer.resize(800, 600);
        explorer.setPendingLayout(1);
        explorer.applyPendingLayout();
        QTRY_VERIFY_WITH_TIMEOUT(explorer.isRestored(), ThreadWork);
    }

private slots:
    void firstStartDefaults()
    {
        ExplorerWidget explorer;
        QCOMPARE(explorer.listView()->scale(), 25);
        QVERIFY(!explorer.dirListFrame()->isVisibleTo(&explorer));
        QCOMPARE(explorer.sortGroup()->checkedId(), 0);
        QVERIFY(explorer.pathHistory());
    }

    // Without stored heights the stack takes a sixth of the height in preview mode and half
    // in list mode; saving keeps the current mode's height from the splitter.
    void stackHeights()
    {
        ExplorerWidget explorer;
        explorer.resize(600, 600);
        explorer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&explorer));
        QSplitter* splitter = explorer.findChild<QSplitter*>();
        QVERIFY(splitter);
        explorer.setPanelMode(1);
        QTRY_COMPARE(splitter->sizes().value(1), 300);
        explorer.setPanelMode(0);
        QTRY_COMPARE(splitter->sizes().value(1), 100);
        splitter->setSizes({420, 170});
        QTRY_COMPARE(splitter->sizes().value(1), 170);
        explorer.saveState();
        QCOMPARE(CoConfigStore::intValue("ExplorerWidget/Splitter0"), 170);
        QCOMPARE(CoConfigStore::intValue("ExplorerWidget/Splitter1"), 300);
    }

    void browsesAFolder()
    {
        const QString folder = m_dir.path() + "/pictures";
        writePictures(folder, 3);
        QVERIFY(QDir().mkpath(folder + "/sub"));
        ExplorerWidget explorer;
        QSignalSpy changed(&explorer, &ExplorerWidget::pathChanged);
        // A request before the restore is kept and reported with its id.
        explorer.navigateTo(FS::PathInfo::fromPath(folder), 42);
        openAndWait(explorer);
        QTRY_COMPARE_WITH_TIMEOUT(explorer.fileModel()->rowCount(), 3, ThreadWork);
        QCOMPARE(changed.last().at(1).toInt(), 42);
        QCOMPARE(explorer.currentPath().filePath(), folder);
        QCOMPARE(explorer.dirTreeView()->currentPath().filePath(), folder);
        QCOMPARE(explorer.dirListFrame()->buttons().size(), 1);

        // The same folder again still answers with its id.
        explorer.navigateTo(FS::PathInfo::fromPath(folder), 43);
        QCOMPARE(changed.last().at(1).toInt(), 43);

        // Sorting by name, descending, is stored.
        explorer.sortGroup()->button(1)->click();
        QTRY_COMPARE_WITH_TIMEOUT(listedNames(explorer.fileModel()).value(0), QString("picture 3.png"), ThreadWork);
        QCOMPARE(CoConfigStore::stringValue("ExplorerWidget/List.Sort"), QString("name.desc"));
        explorer.scaleSlider()->setValue(60);
        QCOMPARE(explorer.listView()->scale(), 60);
        QCOMPARE(CoConfigStore::intValue("ExplorerWidget/List.Scale"), 60);

        // The folder list opens a sub-folder through the history; back returns.
        emit explorer.dirListFrame()->pathSelected(FS::PathInfo::fromPath(folder + "/sub"));
        QCOMPARE(explorer.currentPath().filePath(), folder + "/sub");
        QTRY_COMPARE_WITH_TIMEOUT(explorer.fileModel()->rowCount(), 0, ThreadWork);
        QVERIFY(explorer.pathHistory()->back());
        QTRY_COMPARE_WITH_TIMEOUT(explorer.fileModel()->rowCount(), 3, ThreadWork);

        // Deleting without the question moves the file to the trash.
        CoConfigStore::setValue("Common/DeleteConfirmation", false);
        explorer.selectImage(folder + "/picture 2.png");
        explorer.listView()->selectionModel()->select(explorer.listView()->currentIndex(),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(explorer.selectedFilePaths(), QList<QString>({folder + "/picture 2.png"}));
        QVERIFY(explorer.handleAction(ExplorerWidget::ActionDelete));
        QVERIFY(!QFile::exists(folder + "/picture 2.png"));
        QTRY_COMPARE_WITH_TIMEOUT(explorer.fileModel()->rowCount(), 2, ThreadWork);
        CoConfigStore::setValue("Common/DeleteConfirmation", true);
        QVERIFY(!explorer.handleAction(99));

        explorer.saveState();
        QVERIFY(!CoConfigStore::value("ExplorerWidget/Location").toByteArray().isEmpty());
    }

    void restoresTheSavedFolder()
    {
        const QString folder = m_dir.path() + "/pictures";
        ExplorerWidget explorer;
        openAndWait(explorer);
        QCOMPARE(explorer.currentPath().filePath(), folder);
        QTRY_COMPARE_WITH_TIMEOUT(explorer.fileModel()->rowCount(), 2, ThreadWork);
        // The stored order is applied at construction.
        QCOMPARE(explorer.sortGroup()->checkedId(), 1);
    }

    // The scale runs from 20 to 100 with stops at 30 and 50, each segment an equal share of
    // the groove; a chosen scale is stored and read back by the next explorer.
    void scaleSliderStopsAndSetting()
    {
        {
            ExplorerWidget explorer;
            CoSlider* slider = explorer.scaleSlider();
            QCOMPARE(slider->minimum(), 20);
            QCOMPARE(slider->maximum(), 100);
            QCOMPARE(slider->stops(), std::vector<int>({20, 30, 50, 100}));
            QCOMPARE(slider->snapTolerance(), 0.0);
            const int low = slider->valueToPosition(30) - slider->valueToPosition(20);
            QVERIFY(low > 0);
            // Whole groove units per segment; the last one takes the remainder.
            QCOMPARE(slider->valueToPosition(50) - slider->valueToPosition(30), low);
            QVERIFY(qAbs(slider->valueToPosition(100) - slider->valueToPosition(50) - low) <= 1);
            QCOMPARE(slider->value(), explorer.listView()->scale());

            slider->setValue(30);
            QCOMPARE(explorer.listView()->scale(), 30);
            QCOMPARE(CoConfigStore::intValue("ExplorerWidget/List.Scale"), 30);
        }
        ExplorerWidget again;
        QCOMPARE(again.listView()->scale(), 30);
        QCOMPARE(again.scaleSlider()->value(), 30);
    }

    // The option button opens the popup with the grid's current scale and closes it again.
    void optionsPopupFollowsTheGrid()
    {
        ExplorerWidget explorer;
        explorer.resize(800, 600);
        explorer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&explorer));
        QVERIFY(!explorer.optionsPopup()->isVisible());
        explorer.listView()->setScale(45);
        explorer.optionButton()->click();
        QVERIFY(explorer.optionsPopup()->isVisible());
        QCOMPARE(explorer.optionsPopup()->anchor(), static_cast<QWidget*>(explorer.optionButton()));
        QCOMPARE(explorer.scaleSlider()->value(), 45);
        explorer.optionButton()->click();
        QVERIFY(!explorer.optionsPopup()->isVisible());
    }

    void sortKeyChangedElsewhere()
    {
        ExplorerWidget explorer;
        CoConfigStore::setValue("ExplorerWidget/List.Sort", "size.asc");
        QTRY_COMPARE(explorer.sortGroup()->checkedId(), 6);
    }

    void screenshotUnderXvfb()
    {
        DMX_REQUIRE_XVFB();
        const QString wrong = TestSupport::runScreenshotChild(
            ChildSwitch, QStringLiteral("1000x800x24"), QStringLiteral("explorer.png"), m_dir.path(),
            TestSupport::ShotCheck::CellShowsPicture, m_dir.path() + "/shot");
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestExplorer>(argc, argv, ChildSwitch, runChild);
}

#include "tst_explorer.moc"
