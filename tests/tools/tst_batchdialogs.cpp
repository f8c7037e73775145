// The batch dialogs' file lists and the rename and split dialogs, run on real files.
#include "BatchTestSupport.h"

#include "browser/explorer/ShowInFinderDialog.h"
#include "common/fs/FileOperations.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoTabWidget.h"
#include "common/graphics/GraphicsView.h"
#include "common/graphics/GraphicsImageItem.h"
#include "image/save/SaveLocationWidget.h"
#include "image/save/SaveNameWidget.h"
#include "common/widgets/CoIconButton.h"
#include "image/save/SaveOptionWidget.h"
#include "raw/RawRoutes.h"
#include "TestSupport.h"
#include "tools/batch/BatchFilenameListModel.h"
#include "tools/batch/BatchFormatDialog.h"
#include "tools/batch/BatchRenameDialog.h"
#include "tools/batch/BatchRenameListModel.h"
#include "tools/batch/BatchRenameWorker.h"
#include "tools/batch/BatchResizeDialog.h"
#include "tools/batch/BatchSaveDialog.h"
#include "tools/batch/BatchResizeListModel.h"
#include "tools/batch/BatchSplitDialog.h"
#include "tools/batch/BatchSplitGridItem.h"
#include "tools/batch/BatchSplitPreviewFrame.h"
#include "tools/batch/BatchSplitSaveDialog.h"
#include "tools/batch/BatchSplitWorker.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

using namespace BatchTest;

namespace {

// Hands the path back so a test can create a file and name it in one expression. WriteOnly empties
// a file that is already there, and QFile creates no folders, so the parent folder must exist
// first. The default content is a single letter, which is enough for tests that only move names
// about but is no picture; tests that need pixels use writeImage.
QString touch(const QString& path, const QByteArray& content = "x")
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

// Reads the display text of one column from the top-level rows only, which covers the flat models
// tested here. The strings go into one QStringList, so a single comparison checks row count, order
// and texts together.
QStringList column(const QAbstractItemModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, column).data().toString();
    return texts;
}

// Runs `action` once the dialog's own event loop is running.
void whenShown(std::function<void()> action)
{
    // A zero timer fires only when an event loop gets round to it, so this must be called before
    // the blocking exec(). The tests pass lambdas that capture locals by reference; that works
    // because exec() returns while those locals are still in scope.
    QTimer::singleShot(0, std::move(action));
}

// Goes through the widget the way a user would: the page first, then the prefix choice, then the
// text. click() is used rather than setChecked() because it also emits clicked(), so handlers on
// either signal run.
void setPrefix(SaveNameWidget* name, const QString& prefix)
{
    name->tabWidget()->setCurrentId(0);
    name->prefixRadio()->click();
    name->basicPrefixEdit()->setText(prefix);
}

// QVERIFY returns from this helper only. A missing button box marks the test as failed, but the
// caller carries on after the call.
void clickOk(QWidget* dialog)
{
    auto* box = dialog->findChild<QDialogButtonBox*>();
    QVERIFY(box);
    box->button(QDialogButtonBox::Ok)->click();
}

// Pixels of the preview drawn in the grid's colour.
int gridPixels(BatchSplitPreviewFrame* frame)
{
    // Grabbing the viewport renders what the view paints at that moment, and RGB32 leaves no
    // transparency to blur the comparison. The match is exact, so pixels blended with the photo
    // below are not counted.
    const QImage shot = frame->view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            count += QColor(shot.pixel(x, y)) == QColor(74, 255, 255) ? 1 : 0;
    return count;
}

} // namespace

// Each private slot is a test that QTest runs by itself, and a slot ending in _data supplies the
// rows for the slot of the same name. Files live in a temporary folder per test, but CoConfigStore
// is shared between tests: one that depends on stored settings writes the map before it builds its
// dialog. Dialogs are driven through their real child widgets, either inside exec() by way of
// whenShown or shown without blocking.
class TestBatchDialogs : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this once before the first test, so the routes and the setting are in place for
    // every test below.
    void initTestCase()
    {
        RAW::installRoutes();
        // The closing notice would wait for a click.
        CoConfigStore::setValue(ShowInFinderDialog::settingKey(), true);
    }

    // ---- the three list models ----

    void modelsShareTheirShape()
    {
        BatchFilenameListModel names;
        BatchRenameListModel renames;
        BatchResizeListModel sizes;
        // The three models are checked through their common base class. The column counts in the
        // next list follow the same order: 2 for names, 3 for renames, 4 for sizes.
        const QList<QAbstractItemModel*> models{&names, &renames, &sizes};
        const QList<int> columns{2, 3, 4};
        QTemporaryDir dir;
        const QStringList files{writeImage(dir.path() + "/a.png", 30, 20, "PNG"),
                                writeImage(dir.path() + "/b.png", 40, 10, "PNG"),
                                writeImage(dir.path() + "/c.png", 50, 60, "PNG")};
        // A row of -1 appends, and the null pointers say that the caller does not want the first
        // and last inserted rows.
        names.insertFiles(files, -1, nullptr, nullptr);
        renames.insertFiles(files, -1, nullptr, nullptr);
        sizes.insertFiles(files, -1, nullptr, nullptr);
        for (int i = 0; i < models.size(); ++i) {
            QAbstractItemModel* m = models.at(i);
            QCOMPARE(m->columnCount(), columns.at(i));
            QCOMPARE(m->rowCount(), 3);
            // A flat model must report no children below an item, otherwise a tree view would
            // offer to expand its rows. The checks that follow hold hasChildren, parent and index
            // to the same answer.
            QCOMPARE(m->rowCount(m->index(0, 0)), 0);
            QVERIFY(m->hasChildren());
            QVERIFY(!m->hasChildren(m->index(0, 0)));
            QVERIFY(!m->parent(m->index(1, 1)).isValid());
            QVERIFY(!m->index(3, 0).isValid());
            // The column count itself is one past the last column, just as row 3 is one past the
            // last of three rows. Both must give an invalid index.
            QVERIFY(!m->index(0, columns.at(i)).isValid());
            QVERIFY(!m->index(0, 0, m->index(0, 0)).isValid());
            QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("#"));
            // 130 is Qt::AlignRight (2) combined with Qt::AlignVCenter (128). Only the number
            // column carries an alignment; column 1 returns an invalid variant, so the view falls
            // back to its default.
            QCOMPARE(m->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 130);
            QVERIFY(!m->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).isValid());
            // Row indexes start at 0 but the shown number starts at 1, so row 2 displays 3.
            QCOMPARE(m->index(2, 0).data().toInt(), 3);
            // The check above would also pass for the text "3", because toInt() converts it. The
            // type check makes sure the model returns a real integer.
            QCOMPARE(m->index(2, 0).data().type(), QVariant::Int);
            QCOMPARE(m->index(2, 0).data(Qt::TextAlignmentRole).toInt(), 130);
            QVERIFY(!m->index(2, 1).data(Qt::TextAlignmentRole).isValid());
            QVERIFY(!m->index(2, 1).data(Qt::DecorationRole).isValid());
            QVERIFY(!m->data(QModelIndex()).isValid());
            QCOMPARE(m->index(1, 1).data().toString(), QStringLiteral("b.png"));
        }
        // The plain file list gives the full path under UserRole in both of its columns, while the
        // rename list gives nothing there. Code that needs a path from the rename list has to go
        // another way, such as renamePairs.
        QCOMPARE(names.index(1, 0).data(Qt::UserRole).toString(), files.at(1));
        QCOMPARE(names.index(1, 1).data(Qt::UserRole).toString(), files.at(1));
        QVERIFY(!renames.index(1, 1).data(Qt::UserRole).isValid());
        QCOMPARE(column(sizes, 2), QStringList({"30 x 20", "40 x 10", "50 x 60"}));
    }

    void filenameListInsertsAndRemoves()
    {
        BatchFilenameListModel model;
        // Starting at 7 shows that the outputs are really written: an insert that adds nothing
        // must set both to -1 rather than leave them alone.
        int first = 7, last = 7;
        QCOMPARE(model.insertFiles({}, -1, &first, &last), 0);
        QCOMPARE(first, -1);
        QCOMPARE(last, -1);
        // None of these paths exist, so the list accepts files by name alone. The mp4 is dropped
        // and the two pictures close ranks as rows 0 and 1.
        QCOMPARE(model.insertFiles({"/p/one.jpg", "/p/clip.mp4", "/p/two.png"}, -1, &first, &last), 2);
        QCOMPARE(first, 0);
        QCOMPARE(last, 1);
        // A row beyond the end is not refused but appends: with two rows listed, a request for row
        // 100 lands at row 2.
        QCOMPARE(model.insertFiles({"/p/three.jpg"}, 100, &first, &last), 1);
        QCOMPARE(first, 2);
        QCOMPARE(model.insertFiles({"/p/zero.jpg"}, 0, &first, &last), 1);
        QCOMPARE(model.fileList(), QStringList({"/p/zero.jpg", "/p/one.jpg", "/p/two.png", "/p/three.jpg"}));
        QVERIFY(model.removeRows(0, 1));
        QCOMPARE(model.rowCount(), 3);
        // Three rows are left, so row 3 is already out of range. An empty count, a negative row
        // and a valid parent are refused in the same way, with false and no change.
        QVERIFY(!model.removeRows(3, 1));
        QVERIFY(!model.removeRows(0, 0));
        QVERIFY(!model.removeRows(-1, 1));
        QVERIFY(!model.removeRows(0, 1, model.index(0, 0)));
        // A count that runs past the end is cut to what is there: from row 1 of three rows, asking
        // for ten removes two and still reports success.
        QVERIFY(model.removeRows(1, 10));
        QCOMPARE(model.fileList(), QStringList({"/p/one.jpg"}));
        model.clear();
        QCOMPARE(model.rowCount(), 0);
    }

    void mimeDataKeepsOnlyExistingLocalFiles()
    {
        QTemporaryDir dir;
        const QString real = touch(dir.path() + "/real.jpg");
        QDir(dir.path()).mkdir("folder");
        QMimeData mime;
        QCOMPARE(BatchFilenameListModel::filesFromMimeData(&mime), QStringList());
        // One URL for each case: a local file that does not exist, a remote address, a folder, and
        // a real file. Only the last one may come through.
        mime.setUrls({QUrl::fromLocalFile(dir.path() + "/gone.jpg"), QUrl("https://example.com/a.jpg"),
                      QUrl::fromLocalFile(dir.path() + "/folder"), QUrl::fromLocalFile(real)});
        QCOMPARE(BatchFilenameListModel::filesFromMimeData(&mime), QStringList({real}));
        BatchRenameListModel renames;
        int first = 0, last = 0;
        QCOMPARE(renames.insertMimeData(&mime, -1, &first, &last), 1);
        QCOMPARE(first, 0);
        // Adding the same data again finds the file already listed, so nothing is inserted and the
        // first row is reported as -1.
        QCOMPARE(renames.insertMimeData(&mime, -1, &first, &last), 0);
        QCOMPARE(first, -1);
        QCOMPARE(renames.rowCount(), 1);
    }

    void renameListNamesAndMarks()
    {
        QTemporaryDir dir;
        const QString a = touch(dir.path() + "/a.jpg");
        const QString b = touch(dir.path() + "/b.png");
        BatchRenameListModel model;
        SaveNameConfig name;
        name.mode = 1;
        name.prefix = "trip";
        // With this format the name is the prefix followed by the running number. The number
        // starts at 5 and is padded to 3 digits, so row 0 becomes trip005 and row 1 trip006, and
        // each file keeps its own extension. The separator does not show up between prefix and
        // number.
        name.nameFormat = "S";
        name.separator = "_";
        name.serialNumber = 5;
        name.serialDigit = 3;
        model.setSaveNameConfig(name);
        QCOMPARE(model.insertFiles({a, b}, -1, nullptr, nullptr), 2);
        // The same file by another spelling of its path is not listed twice.
        QCOMPARE(model.insertFiles({dir.path() + "/./a.jpg", a}, -1, nullptr, nullptr), 0);
        QCOMPARE(column(model, 1), QStringList({"a.jpg", "b.png"}));
        QCOMPARE(column(model, 2), QStringList({"trip005.jpg", "trip006.png"}));
        // Recomputing restarts the running number.
        model.setSaveNameConfig(model.saveNameConfig());
        QCOMPARE(column(model, 2), QStringList({"trip005.jpg", "trip006.png"}));
        const auto pairs = model.renamePairs();
        QCOMPARE(pairs.size(), 2);
        // The pairs hold absolute paths on both sides, so the expected values are built through
        // QFileInfo as well instead of from the raw temporary path.
        QCOMPARE(pairs.at(1).first, QFileInfo(b).absoluteFilePath());
        QCOMPARE(pairs.at(1).second, QFileInfo(dir.path()).absoluteFilePath() + "/trip006.png");

        QCOMPARE(model.rowOf(QFileInfo(b).absoluteFilePath()), 1);
        QCOMPARE(model.rowOf(dir.path() + "/none.jpg"), -1);
        model.setRenamed(QFileInfo(a).absoluteFilePath(), true);
        // Marking a path that is not listed must do nothing. The list after removeRenamed proves
        // it: only a.jpg has gone.
        model.setRenamed(dir.path() + "/none.jpg", true);
        // The spy is attached after the rows are in, so the single reset it counts comes from
        // removeRenamed. Views lose their selection and current row on such a reset.
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.removeRenamed();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(column(model, 1), QStringList({"b.png"}));
    }

    void renameListWithoutDateFallsBack()
    {
        QTemporaryDir dir;
        // A PNG carries no capture date: the date of the time taken falls back as the naming says.
        const QString a = writeImage(dir.path() + "/a.png", 8, 8, "PNG");
        SaveNameConfig name;
        name.mode = 1;
        name.nameFormat = "D";
        name.dateType = 2;
        // A copy of the first configuration that differs in the date type alone.
        SaveNameConfig byFileTime = name;
        byFileTime.dateType = 1;
        BatchRenameListModel taken, fileTime;
        taken.setSaveNameConfig(name);
        fileTime.setSaveNameConfig(byFileTime);
        taken.insertFiles({a}, -1, nullptr, nullptr);
        fileTime.insertFiles({a}, -1, nullptr, nullptr);
        qint64 creation = 0, modification = 0;
        FS::fileTime(a, &creation, &modification);
        // The expected name is computed by the naming code itself, given an empty string in place
        // of a date and the creation time read from the file. A fixed text would not do, because
        // the date in it depends on when the test runs.
        QCOMPARE(taken.newName(0), name.fileName("a.png", QString(), creation, 0));
        QVERIFY(!taken.newName(0).isEmpty());
    }

    // Each row is a prefix that could lead out of the photo's folder if it were pasted into the
    // path unchanged.
    void renameListNeverLeavesTheFolder_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::newRow("parent folder") << "../";
        QTest::newRow("a separator") << "sub/";
        QTest::newRow("dot dot alone") << "..";
    }
    void renameListNeverLeavesTheFolder()
    {
        QFETCH(QString, prefix);
        QTemporaryDir dir;
        const QString a = touch(dir.path() + "/a.jpg");
        SaveNameConfig name;
        name.mode = 0;
        name.basicType = 1;
        name.basicPrefix = prefix;
        BatchRenameListModel model;
        model.setSaveNameConfig(name);
        model.insertFiles({a}, -1, nullptr, nullptr);
        const auto pair = model.renamePairs().first();
        // Only the folder part is compared. What the file ends up being called is left open, as
        // long as it stays beside the original.
        QCOMPARE(QFileInfo(pair.second).absolutePath(), QFileInfo(a).absolutePath());
        // The same configuration is refused a second time by the dialog's own check. The model and
        // the dialog each guard this, so neither depends on the other.
        QVERIFY(!BatchRenameDialog::isValidNaming(name));
    }

    void resizeListSizes()
    {
        QTemporaryDir dir;
        const QString good = writeImage(dir.path() + "/good.png", 400, 200, "PNG");
        const QString broken = touch(dir.path() + "/broken.jpg", "not a picture");
        const QString video = touch(dir.path() + "/clip.mp4");
        BatchResizeListModel model;
        int first = 0, last = 0;
        // The broken file has a picture's extension but no picture inside, and the clip is a
        // video. Only good.png is counted, and it gets row 0 although it came second in the input.
        QCOMPARE(model.insertFiles({broken, good, video}, -1, &first, &last), 1);
        QCOMPARE(first, 0);
        QCOMPARE(last, 0);
        // Before any parameters are set the new size equals the present one.
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("400 x 200"));
        model.setParameters({{"axis", "ratio"}, {"ratio", 50}, {"enlargement", false}});
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("400 x 200"));
        QCOMPARE(model.index(0, 3).data().toString(), QStringLiteral("200 x 100"));
        // Only the width is given, so the height follows the photo's proportions: 400 x 200 at a
        // width of 100 becomes 100 x 50.
        model.setParameters({{"axis", "width"}, {"length", 100}, {"enlargement", false}});
        QCOMPARE(model.newSize(0), QSize(100, 50));
    }

    // ---- the resize and format dialogs ----

    void resizeDialogReadsItsSettings_data()
    {
        // The first column is the map as it might lie in the settings; the others are what the
        // dialog should make of it.
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QString>("axis");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("stretch");
        QTest::addColumn<int>("length");
        QTest::newRow("first start") << QVariantMap() << "ratio" << 100 << QSize(1280, 800) << false << 640;
        // 5000 and 0 are both outside the accepted range, so the pair falls back to 1280 x 800.
        // The third part is read separately, and its 1 still switches stretch on.
        QTest::newRow("size out of range, stretch on")
            << QVariantMap{{"axis", "size"}, {"size", "5000,0,1"}} << "size" << 100 << QSize(1280, 800) << true
            << 640;
        // A size needs three parts, so "10,20" is dropped as a whole and not half used. The ratio
        // of 0 falls back to 100.
        QTest::newRow("size with two parts") << QVariantMap{{"size", "10,20"}, {"ratio", "0"}} << "ratio" << 100
                                             << QSize(1280, 800) << false << 640;
        QTest::newRow("kept values") << QVariantMap{{"axis", "width"}, {"ratio", "50"}, {"size", "300,200,0"},
                                                    {"width", "1000"}}
                                     << "width" << 50 << QSize(300, 200) << false << 1000;
        // Values out of range go back to the default rather than to the nearest limit: 250 becomes
        // 100 and 40000 becomes 640. An axis name the dialog does not know selects ratio.
        QTest::newRow("ratio 250, length 40000, unknown axis")
            << QVariantMap{{"axis", "diagonal"}, {"ratio", "250"}, {"width", "40000"}} << "ratio" << 100
            << QSize(1280, 800) << false << 640;
    }
    void resizeDialogReadsItsSettings()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QString, axis);
        QFETCH(int, ratio);
        QFETCH(QSize, size);
        QFETCH(bool, stretch);
        QFETCH(int, length);
        // The map has to be stored before the dialog is built, since the widgets are checked
        // straight after construction.
        CoConfigStore::setMapValue("Viewer/Resize", stored);
        BatchResizeDialog dialog("Viewer/Resize");
        QCOMPARE(dialog.parameters().value("axis").toString(), axis);
        QCOMPARE(dialog.findChild<QSpinBox*>("ratioSpin")->value(), ratio);
        QCOMPARE(dialog.findChild<QSpinBox*>("sizeWidthSpin")->value(), size.width());
        QCOMPARE(dialog.findChild<QSpinBox*>("sizeHeightSpin")->value(), size.height());
        QCOMPARE(dialog.findChild<QCheckBox*>("stretch")->isChecked(), stretch);
        QCOMPARE(dialog.findChild<QSpinBox*>("widthSpin")->value(), length);
        // No row stores anything about enlargement or resampling, so these two keep their starting
        // values throughout.
        QCOMPARE(dialog.findChild<QCheckBox*>("noEnlargement")->isChecked(), true);
        QCOMPARE(dialog.findChild<QComboBox*>("resample")->currentIndex(), 0);
        // Only the checked axis's spin boxes can be edited.
        QCOMPARE(dialog.findChild<QSpinBox*>("ratioSpin")->isEnabled(), axis == "ratio");
        QCOMPARE(dialog.findChild<QCheckBox*>("stretch")->isEnabled(), axis == "size");
    }

    void resizeDialogRunsAllFilesAndStoresOnCancel()
    {
        CoConfigStore::setMapValue("Viewer/Resize", QVariantMap());
        QTemporaryDir dir;
        const QString photo = writeImage(dir.path() + "/photo.png", 800, 400, "PNG");
        const QString clip = touch(dir.path() + "/clip.mp4");
        {
            BatchResizeDialog dialog("Viewer/Resize");
            whenShown([&] {
                // The width of 400 is entered while the size axis is active, then the axis moves
                // to width. This leaves values from two axes behind, which the checks below tell
                // apart.
                dialog.findChild<QRadioButton*>("size")->click();
                dialog.findChild<QSpinBox*>("sizeWidthSpin")->setValue(400);
                dialog.findChild<QRadioButton*>("width")->click();
                dialog.findChild<QSpinBox*>("widthSpin")->setValue(200);
                dialog.reject();
            });
            QCOMPARE(dialog.exec({photo, clip}), int(QDialog::Rejected));
            // Cancelling creates no run, yet the entries made before it are still stored, as the
            // map read further down shows.
            QVERIFY(!dialog.batchProcessor());
            QCOMPARE(dialog.model()->rowCount(), 1);
            // The 800 x 400 photo at a width of 200 comes to 200 x 100, so the width axis decides
            // and the earlier 400 has no effect.
            QCOMPARE(dialog.model()->newSize(0), QSize(200, 100));
            // A switch of axis leaves the earlier axis's keys in the map; the run goes by "axis".
            QCOMPARE(dialog.parameters().value("width").toInt(), 400);
            QCOMPARE(dialog.parameters().value("length").toInt(), 200);
        }
        // Read after the first dialog has gone out of scope, so anything it writes while closing
        // is included.
        const QVariantMap stored = CoConfigStore::mapValue("Viewer/Resize");
        QCOMPARE(stored.value("axis").toString(), QStringLiteral("width"));
        // Width, height and stretch in one text. The 400 was typed in, 800 is the untouched
        // default height, and 0 means stretch is off.
        QCOMPARE(stored.value("size").toString(), QStringLiteral("400,800,0"));
        QCOMPARE(stored.value("width").toString(), QStringLiteral("200"));

        // The same dialog class under the macro key suggests other names: the prefix and suffix
        // say macro.
        BatchResizeDialog dialog("Viewer/Macro");
        QCOMPARE(dialog.nameWidget()->config().defaultPrefix, QStringLiteral("macro_"));
        QCOMPARE(dialog.nameWidget()->config().defaultSuffix, QStringLiteral("_macro"));
        // Results in the photos' own folder never keep their names.
        dialog.locationWidget()->originalRadio()->click();
        QVERIFY(dialog.nameWidget()->originalRadio()->isHidden());
        dialog.locationWidget()->subfolderRadio()->click();
        QVERIFY(!dialog.nameWidget()->originalRadio()->isHidden());
        whenShown([&] { clickOk(&dialog); });
        // The second list holds macro files. With one given, the parameters carry the macro title
        // and a macroList entry for the run.
        QCOMPARE(dialog.exec({photo, clip}, {dir.path() + "/steps.dmxmac"}), int(QDialog::Accepted));
        QVERIFY(dialog.batchProcessor());
        QCOMPARE(dialog.parameters().value("title").toString(), BatchResizeDialog::tr("macro/playmacro"));
        QVERIFY(dialog.parameters().contains("macroList"));
        // Every file goes to the run, also those the list leaves out.
        QCOMPARE(dialog.batchProcessor()->jobs().size(), 2);
        // The run was only prepared, never started, so the test deletes it itself.
        delete dialog.batchProcessor();
    }

    void formatDialogFirstStartAndMap()
    {
        // An empty map stands for a first start, which must come up with jpeg selected.
        CoConfigStore::setMapValue("Viewer/Format", QVariantMap());
        QTemporaryDir dir;
        const QString photo = writeImage(dir.path() + "/photo.png", 40, 20, "PNG");
        const QString clip = touch(dir.path() + "/clip.mp4");
        BatchFormatDialog dialog("Viewer/Format");
        QCOMPARE(dialog.format(), QStringLiteral("jpeg"));
        QCOMPARE(dialog.nameWidget()->config().defaultPrefix, QStringLiteral("format_"));
        whenShown([&] {
            dialog.findChild<QRadioButton*>("png")->click();
            clickOk(&dialog);
        });
        QCOMPARE(dialog.exec({photo, clip}), int(QDialog::Accepted));
        QCOMPARE(dialog.model()->rowCount(), 1);
        QCOMPARE(dialog.batchProcessor()->jobs().size(), 2);
        // The choice is stored on OK as well, under the key the dialog was built with.
        QCOMPARE(CoConfigStore::mapValue("Viewer/Format").value("format").toString(), QStringLiteral("png"));
        delete dialog.batchProcessor();
    }

    // The backup row's caption shows only where the backup box and folder button are.
    void backupCaptionOnlyBesideTheBackupControls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("backupShown");
        QTest::newRow("resize dialog") << "resize" << false;
        QTest::newRow("format dialog") << "format" << false;
        QTest::newRow("batch save dialog") << "save" << false;
        QTest::newRow("option panel alone") << "panel" << true;
    }
    void backupCaptionOnlyBesideTheBackupControls()
    {
        QFETCH(QString, kind);
        QFETCH(bool, backupShown);
        // The rows build different classes, so the window is held by its common base; the virtual
        // destructor of QWidget makes that deletion correct.
        std::unique_ptr<QWidget> window;
        if (kind == "resize")
            window.reset(new BatchResizeDialog("Viewer/Resize"));
        else if (kind == "format")
            window.reset(new BatchFormatDialog("Viewer/Format"));
        else if (kind == "save")
            window.reset(new BatchSaveDialog(true, nullptr));
        else
            window.reset(new SaveOptionWidget);
        // isVisible() is true only when every parent is shown too, so without this step all the
        // visibility checks would come out false.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // findChild looks at descendants only. In the "panel" row the option widget is the window
        // itself, so the cast has to be tried first.
        auto* option = qobject_cast<SaveOptionWidget*>(window.get());
        if (!option)
            option = window->findChild<SaveOptionWidget*>();
        QVERIFY(option);
        // Translated in the widget's own context, so the text matches the label in whatever
        // language is loaded.
        const QString caption = SaveOptionWidget::tr("folder/backupfolder");
        int visibleCaptions = 0;
        int captions = 0;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text() != caption)
                continue;
            ++captions;
            visibleCaptions += label->isVisible() ? 1 : 0;
        }
        // The caption must exist exactly once in every case. This separates a label that is hidden
        // from one that was never made, which the visible count alone could not do.
        QCOMPARE(captions, 1);
        QCOMPARE(visibleCaptions, backupShown ? 1 : 0);
        QCOMPARE(option->backupCheckBox()->isVisible(), backupShown);
        QCOMPARE(option->backupFolderButton()->isVisible(), backupShown);
    }

    // ---- the rename dialog ----

    void renameDialogEmptyList()
    {
        BatchRenameDialog dialog("Viewer/Rename");
        dialog.resize(600, 400);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.findChild<QPushButton*>("convert")->isEnabled());
        QVERIFY(!dialog.findChild<QPushButton*>("remove")->isEnabled());
        QVERIFY(!dialog.findChild<QPushButton*>("removeall")->isEnabled());
        QVERIFY(dialog.findChild<QPushButton*>("add")->isEnabled());
        QVERIFY(dialog.dropHint()->isVisible());
        // The list's centre is converted to the dialog's coordinates to be comparable with the
        // hint's geometry. The two pixels of tolerance cover the rounding of integer centres.
        const QPoint listCentre = dialog.listView()->mapTo(&dialog, dialog.listView()->rect().center());
        QVERIFY((dialog.dropHint()->geometry().center() - listCentre).manhattanLength() <= 2);
    }

    void renameDialogRemovesSelectedRows()
    {
        QTemporaryDir dir;
        QStringList files;
        for (const char* n : {"a", "b", "c", "d", "e"})
            files << touch(dir.path() + "/" + n + ".jpg");
        BatchRenameDialog dialog("Batch/Rename");
        dialog.addFiles(files);
        QCOMPARE(dialog.model()->rowCount(), 5);
        QItemSelectionModel* selection = dialog.listView()->selectionModel();
        // Adding files may leave rows selected, as the drop test shows, so the selection starts
        // from nothing here.
        selection->clearSelection();
        // Row 3 first, then row 1: the order of selecting does not matter.
        selection->select(dialog.model()->index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(dialog.model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        auto* remove = dialog.findChild<QPushButton*>("remove");
        QVERIFY(remove->isEnabled());
        remove->click();
        // Rows 1 and 3 are b and d. Removing row 1 first without adjusting would move d up to row
        // 2, and row 3 would then be e, leaving a, c and d. The expected list catches that.
        QCOMPARE(column(*dialog.model(), 1), QStringList({"a.jpg", "c.jpg", "e.jpg"}));
        dialog.findChild<QPushButton*>("removeall")->click();
        QCOMPARE(dialog.model()->rowCount(), 0);
        QVERIFY(!dialog.findChild<QPushButton*>("removeall")->isEnabled());
    }

    void renameDialogDropAddsFiles()
    {
        QTemporaryDir dir;
        const QString a = touch(dir.path() + "/a.jpg");
        BatchRenameDialog dialog("Batch/Rename");
        dialog.resize(600, 400);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(dir.path() + "/gone.jpg")});
        // An item view receives drag events on its viewport, not on its frame, so the events are
        // sent there.
        QWidget* target = dialog.listView()->viewport();
        const QPoint at = target->rect().center();
        // A drop only follows an accepted enter in a real drag, so both are sent in that order.
        // sendEvent delivers directly, which is why the mime data and events can sit on the stack.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QCOMPARE(dialog.model()->rowCount(), 1);
        QVERIFY(dialog.listView()->selectionModel()->isRowSelected(0, QModelIndex()));
        QVERIFY(dialog.dropHint()->isHidden());
        QVERIFY(dialog.findChild<QPushButton*>("convert")->isEnabled());
    }

    void renameDialogRefusesABadTemplate()
    {
        QTemporaryDir dir;
        const QString a = touch(dir.path() + "/a.jpg");
        BatchRenameDialog dialog("Batch/Rename");
        dialog.addFiles({a});
        setPrefix(dialog.nameWidget(), "../");
        QVERIFY(!dialog.findChild<QPushButton*>("convert")->isEnabled());
        // While the template is refused the list shows the old name as the new one, so no
        // half-valid name appears beside a disabled button. A good prefix brings both back.
        QCOMPARE(dialog.model()->newName(0), QStringLiteral("a.jpg"));
        setPrefix(dialog.nameWidget(), "new_");
        QVERIFY(dialog.findChild<QPushButton*>("convert")->isEnabled());
        QCOMPARE(dialog.model()->newName(0), QStringLiteral("new_a.jpg"));
    }

    void modalRenameRunsThroughTheViewer()
    {
        QTemporaryDir dir;
        const QString a = touch(dir.path() + "/a.jpg", "A");
        const QString b = touch(dir.path() + "/b.jpg", "B");
        // This file already has the name that b.jpg would get, which forces the question later in
        // the test.
        const QString taken = touch(dir.path() + "/x_b.jpg", "taken");
        BatchRenameDialog dialog("Viewer/Rename");
        whenShown([&] {
            setPrefix(dialog.nameWidget(), "x_");
            dialog.findChild<QPushButton*>("convert")->click();
        });
        QCOMPARE(dialog.exec({a, b}), int(QDialog::Accepted));
        BatchProcessor* processor = dialog.batchProcessor();
        QVERIFY(processor);
        // After exec() the run has no parent: it must outlive the dialog, and the caller starts it
        // and deletes it. The dialog without exec() keeps its run as a child instead.
        QCOMPARE(processor->parent(), nullptr);
        QSignalSpy success(processor, &BatchProcessor::success);
        // The taken name is asked about and kept.
        QuestionAnswerer answers({"skip"});
        processor->start();
        QVERIFY(waitForState(processor, BatchProcessor::Stopped));
        // Only b.jpg runs into an existing name. a.jpg becomes x_a.jpg without a question, and
        // that is the one success counted next.
        QCOMPARE(answers.questions, 1);
        QCOMPARE(success.count(), 1);
        QCOMPARE(filesIn(dir.path()), QStringList({"b.jpg", "x_a.jpg", "x_b.jpg"}));
        QFile kept(taken);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The file names alone would look the same if b had been skipped or x_b.jpg rewritten in
        // place, so the content is compared too.
        QCOMPARE(kept.readAll(), QByteArray("taken"));
        delete processor;
    }

    void modelessRenameFollowsTheRun()
    {
        QTemporaryDir dir;
        QStringList files;
        for (const char* n : {"a", "b", "c", "d", "e"})
            files << touch(dir.path() + "/" + n + ".jpg", n);
        // Three of the new names are taken already; the run skips them.
        for (const char* n : {"r_c", "r_d", "r_e"})
            touch(dir.path() + "/" + n + ".jpg", "taken");
        BatchRenameDialog dialog("Batch/Rename");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.addFiles(files);
        setPrefix(dialog.nameWidget(), "r_");
        // The answers must be ready before the click, because here the dialog starts the run
        // itself and the first taken name can come up at once.
        QuestionAnswerer answers({"skipall"});
        dialog.findChild<QPushButton*>("convert")->click();
        // The run goes away by itself once its window is closed. QPointer turns null at that
        // point, which the test waits for further down.
        QPointer<BatchProcessor> processor = dialog.batchProcessor();
        QVERIFY(processor);
        QCOMPARE(processor->parent(), &dialog);
        QVERIFY(waitForState(processor, BatchProcessor::Stopped));
        QVERIFY(QFileInfo::exists(dir.path() + "/r_a.jpg"));
        QVERIFY(QFileInfo::exists(dir.path() + "/r_b.jpg"));
        // Renamed rows stay listed while the run's dialog is open.
        QCOMPARE(dialog.model()->rowCount(), 5);
        // Someone takes a's old name: its restore fails, b's succeeds.
        touch(dir.path() + "/a.jpg", "other");
        QSignalSpy restored(processor.data(), &BatchProcessor::restored);
        processor->findChild<QPushButton*>("restore")->click();
        QVERIFY(waitForState(processor, BatchProcessor::RestoreFinished));
        // Two files were renamed but only b can go back, so the signal comes once. r_a.jpg stays
        // where it is because the name a.jpg is occupied.
        QCOMPARE(restored.count(), 1);
        QVERIFY(QFileInfo::exists(dir.path() + "/r_a.jpg"));
        QVERIFY(QFileInfo::exists(dir.path() + "/b.jpg"));
        QVERIFY(!QFileInfo::exists(dir.path() + "/r_b.jpg"));
        processor->findChild<QPushButton*>("close")->click();
        // The deletion happens some time after the click, so the check is repeated with the event
        // loop running until the pointer is null.
        QTRY_VERIFY(processor.isNull());
        // Closing the run settles the list: a is still renamed and leaves it, b was restored and
        // stays, and c, d and e were skipped and never changed.
        QCOMPARE(column(*dialog.model(), 1), QStringList({"b.jpg", "c.jpg", "d.jpg", "e.jpg"}));
        QCOMPARE(dialog.listView()->selectionModel()->selectedRows().size(), 0);
    }

    void renameWorkerOutcomes_data()
    {
        QTest::addColumn<QString>("dst");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("after");
        // The code is the fourth argument of the processed signal. Settled outcomes sit in the
        // upper 16 bits: 1 renamed, 2 skipped, 3 overwritten. Outcomes that did not settle the
        // file are plain small numbers: 3 for a taken name still to be decided, 1 for a refused
        // target. So 3 and 3 << 16 mean quite different things.
        QTest::newRow("free name") << "new.jpg" << "ask" << (1 << 16) << QStringList({"new.jpg", "other.jpg"});
        // Renaming a file to itself must not count as overwriting, since clearing the target first
        // would delete the only copy.
        QTest::newRow("same name, overwrite: skipped") << "a.jpg" << "overwrite" << (2 << 16)
                                                       << QStringList({"a.jpg", "other.jpg"});
        QTest::newRow("taken, not decided") << "other.jpg" << "ask" << 3 << QStringList({"a.jpg", "other.jpg"});
        QTest::newRow("taken, overwrite") << "other.jpg" << "overwrite" << (3 << 16) << QStringList({"other.jpg"});
        QTest::newRow("outside the folder") << "../escaped.jpg" << "overwrite" << 1
                                            << QStringList({"a.jpg", "other.jpg"});
    }
    void renameWorkerOutcomes()
    {
        QFETCH(QString, dst);
        QFETCH(QString, answer);
        QFETCH(int, code);
        QFETCH(QStringList, after);
        QTemporaryDir root;
        // The working folder is one level below the temporary root, so a file that escaped through
        // "../" would land in the root, where the last check looks for it.
        QDir(root.path()).mkdir("in");
        const QString folder = root.path() + "/in";
        const QString a = touch(folder + "/a.jpg", "A");
        touch(folder + "/other.jpg", "O");
        BatchRenameWorker worker;
        QSignalSpy spy(&worker, &BatchWorker::processed);
        // A direct connection runs the slot in this thread before the call returns, so the spy can
        // be read without waiting. The slot is found by name and argument types at run time; a
        // changed signature would show up here as a missing signal, not as a compile error.
        QMetaObject::invokeMethod(&worker, "process", Qt::DirectConnection, Q_ARG(QString, a),
                                  Q_ARG(QVariantMap, QVariantMap({{"dstpath", folder + "/" + dst},
                                                                  {"overwriteMode", answer}})));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().at(3).toInt(), code);
        QCOMPARE(filesIn(folder), after);
        QCOMPARE(filesIn(root.path()), QStringList());
    }

    // ---- split into tiles ----

    void splitDialogEmptyList()
    {
        BatchSplitDialog dialog("Viewer/Split");
        dialog.resize(700, 600);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The dialog opens on page 1, the one that splits by columns and rows; page 0 splits by
        // cell size.
        QCOMPARE(dialog.tabWidget()->currentId(), 1);
        for (const char* name : {"split", "remove", "removeall"})
            QVERIFY2(!dialog.findChild<QPushButton*>(name)->isEnabled(), name);
        QVERIFY(dialog.dropHint()->isVisible());
        QVERIFY(!dialog.tabWidget()->page(0)->isEnabled());
        QVERIFY(!dialog.tabWidget()->page(1)->isEnabled());
        QCOMPARE(dialog.sizeLabel()->text(), QStringLiteral("0 x 0"));
        QCOMPARE(dialog.cellSizeLabel(0)->text(), QStringLiteral("0 x 0"));
        QCOMPARE(dialog.cellSizeLabel(1)->text(), QStringLiteral("0 x 0"));
        // With no photo there is no grid to draw, which the item reports as mode -1 instead of 0
        // or 1.
        QCOMPARE(dialog.previewFrame()->gridItem()->mode(), -1);
    }

    void splitDialogAddsChosenFiles()
    {
        QTemporaryDir dir;
        const QString photo = writeImage(dir.path() + "/wide.png", 120, 40, "PNG");
        BatchSplitDialog dialog("Viewer/Split");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The click on "add" blocks inside the file dialog, so something has to answer it from
        // within that dialog's event loop. The timer keeps asking until a file dialog is the
        // active modal widget, and stops before answering so that it cannot answer twice.
        auto* timer = new QTimer(&dialog);
        connect(timer, &QTimer::timeout, timer, [timer, photo] {
            if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                timer->stop();
                TestSupport::acceptFileDialog(files, photo);
            }
        });
        timer->start(20);
        dialog.findChild<QPushButton*>("add")->click();
        QCOMPARE(dialog.model()->fileList(), QStringList({photo}));
        QVERIFY(dialog.listView()->selectionModel()->isRowSelected(0, QModelIndex()));
        QCOMPARE(dialog.sizeLabel()->text(), QStringLiteral("120 x 40"));
        // A new dialog starts with two columns and two rows, so 120 x 40 gives cells of 60 x 20.
        QCOMPARE(dialog.cellSizeLabel(1)->text(), QStringLiteral("60 x 20"));
        QVERIFY(dialog.findChild<QPushButton*>("split")->isEnabled());
        QVERIFY(dialog.tabWidget()->page(1)->isEnabled());
        QVERIFY(dialog.dropHint()->isHidden());
    }

    void splitDialogPreviewAndLabels()
    {
        QTemporaryDir dir;
        const QString photo = writeImage(dir.path() + "/square.png", 100, 100, "PNG");
        BatchSplitDialog dialog("Viewer/Split");
        dialog.resize(700, 600);
        // The photo comes in through exec(), so the checks have to run inside its event loop;
        // reject() at the end lets exec() return.
        whenShown([&] {
            dialog.setGrid(30, 1);
            QCOMPARE(dialog.sizeLabel()->text(), QStringLiteral("100 x 100"));
            // Cell sizes are whole pixels, rounded up: 100 / 30 is 3.33 and becomes 4.
            QCOMPARE(dialog.cellSizeLabel(1)->text(), QStringLiteral("4 x 100"));
            QCOMPARE(dialog.columnsSpin()->maximum(), 50);
            QCOMPARE(dialog.cellWidthSpin()->maximum(), 100);
            // Cells of 4 pixels fill the width of 100 after 25 tiles, so fewer tiles are made than
            // the 30 columns asked for, and none is empty.
            QCOMPARE(dialog.tileJobs(dialog.model()->fileList()).size(), 25);
            BatchSplitGridItem* grid = dialog.previewFrame()->gridItem();
            QCOMPARE(grid->mode(), 1);
            QCOMPARE(grid->drawnCellSize(), QSize(4, 100));
            QCOMPARE(dialog.previewFrame()->imageItem()->image().size(), QSize(100, 100));
            // The grid shows in the preview: 29 cyan lines across the photo.
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY(gridPixels(dialog.previewFrame()) > 29 * 50);

            dialog.setMode(0);
            dialog.cellWidthSpin()->setValue(60);
            dialog.cellHeightSpin()->setValue(100);
            QCOMPARE(dialog.cellSizeLabel(0)->text(), QStringLiteral("60 x 100"));
            QCOMPARE(grid->mode(), 0);
            // Cells 60 wide need two columns for 100 pixels, the second with the remaining 40. The
            // height of 100 fits in one row.
            QCOMPARE(dialog.tileJobs(dialog.model()->fileList()).size(), 2);

            // The preview empties; the label keeps the last photo's size.
            dialog.listView()->selectAll();
            dialog.findChild<QPushButton*>("remove")->click();
            QCOMPARE(dialog.model()->rowCount(), 0);
            QVERIFY(dialog.previewFrame()->imageItem()->image().isNull());
            QCOMPARE(gridPixels(dialog.previewFrame()), 0);
            QCOMPARE(dialog.photoSize(), QSize(100, 100));
            dialog.reject();
        });
        QCOMPARE(dialog.exec({photo}), int(QDialog::Rejected));
        QVERIFY(!dialog.batchProcessor());
    }

    void splitDialogWritesTilesOfTwoPhotos()
    {
        QTemporaryDir dir;
        const QString beach = writeImage(dir.path() + "/beach.png", 1000, 600, "PNG");
        const QString hill = writeImage(dir.path() + "/hill.png", 200, 100, "PNG");
        bool cancelledOnce = false;
        BatchSplitDialog dialog("Viewer/Split");
        // Kept in a named std::function so it can schedule itself again. It lives in the test's
        // scope, as every timer that calls it fires before exec() returns.
        std::function<void()> answerSave = [&] {
            BatchSplitSaveDialog* save = nullptr;
            for (BatchSplitSaveDialog* d : dialog.findChildren<BatchSplitSaveDialog*>())
                if (d->isVisible())
                    save = d;
            if (!save) {
                QTimer::singleShot(10, answerSave);
                return;
            }
            if (!cancelledOnce) {
                cancelledOnce = true;
                save->reject();
                return;
            }
            save->locationWidget()->subfolderRadio()->click();
            save->locationWidget()->subfolderEdit()->setText("tiles");
            // setText() does not emit editingFinished(), which Qt sends when a user leaves the
            // field, so it is emitted by hand for the widget to take over the folder name.
            emit save->locationWidget()->subfolderEdit()->editingFinished();
            // Found by the stored data and not by the shown text, which may be translated.
            save->formatCombo()->setCurrentIndex(save->formatCombo()->findData(QStringLiteral("jpeg")));
            clickOk(save);
        };
        whenShown([&] {
            dialog.setMode(0);
            dialog.cellWidthSpin()->setValue(300);
            dialog.cellHeightSpin()->setValue(300);
            // The first answer cancels: the split dialog stays open with its list.
            QTimer::singleShot(0, answerSave);
            dialog.findChild<QPushButton*>("split")->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.model()->rowCount(), 2);
            QTimer::singleShot(0, answerSave);
            dialog.findChild<QPushButton*>("split")->click();
        });
        QCOMPARE(dialog.exec({beach, hill}), int(QDialog::Accepted));
        BatchProcessor* processor = dialog.batchProcessor();
        QVERIFY(processor);
        // At 300 x 300 the 1000 x 600 photo takes 4 columns and 2 rows, which is 8 tiles. The 200
        // x 100 photo is smaller than one cell and gives a single tile.
        QCOMPARE(processor->jobs().size(), 8 + 1);
        processor->start();
        QVERIFY(waitForState(processor, BatchProcessor::Stopped));
        const QString out = dir.path() + "/tiles";
        QStringList expected;
        for (int i = 1; i <= 8; ++i)
            expected << QString::asprintf("beach-%03d.jpg", i);
        expected << "hill-001.jpg";
        QCOMPARE(filesIn(out), expected);
        QList<QSize> sizes;
        for (int i = 1; i <= 8; ++i)
            sizes << QImage(out + QString::asprintf("/beach-%03d.jpg", i)).size();
        // Tiles are numbered row by row. The fourth of each row holds what is left of the width,
        // 1000 - 3 * 300 = 100, and is not padded to the full cell.
        QCOMPARE(sizes, QList<QSize>({QSize(300, 300), QSize(300, 300), QSize(300, 300), QSize(100, 300),
                                      QSize(300, 300), QSize(300, 300), QSize(300, 300), QSize(100, 300)}));
        QCOMPARE(QImage(out + "/hill-001.jpg").size(), QSize(200, 100));
        delete processor;
        // The save choices are kept for the next split.
        BatchSplitSaveDialog again(1);
        QCOMPARE(again.locationConfig().subfolder, QStringLiteral("tiles"));
        QCOMPARE(again.optionConfig().format, QStringLiteral("jpeg"));
        QCOMPARE(again.formatCombo()->currentData().toString(), QStringLiteral("jpeg"));
    }

    void splitTilesStayInTheirFolder()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("in");
        const QString photo = writeImage(dir.path() + "/in/p.png", 20, 10, "PNG");
        SaveLocationConfig location;
        location.type = 1;
        // Seen from the "in" folder this points to a sibling "out" in the temporary root, outside
        // the photo's own folder.
        location.subfolder = "../out";
        SaveNameConfig name = BatchSplitDialog::tileNameConfig();
        SaveOptionConfig option;
        BatchSplitWorker worker;
        QVariantMap parameters{{"mode", 1}, {"columns", 2}, {"rows", 1}, {"overwriteMode", "overwrite"}};
        // The worker gets bare pointers to these three configurations, packed as void*. They must
        // stay alive until it has finished, which holds here because the call below is direct and
        // they are locals of this test.
        parameters.insert("locationConfig", QVariant::fromValue(static_cast<void*>(&location)));
        parameters.insert("nameConfig", QVariant::fromValue(static_cast<void*>(&name)));
        parameters.insert("optionConfig", QVariant::fromValue(static_cast<void*>(&option)));
        QSignalSpy spy(&worker, &BatchWorker::processed);
        QMetaObject::invokeMethod(&worker, "process", Qt::DirectConnection, Q_ARG(QString, photo),
                                  Q_ARG(QVariantMap, parameters));
        QCOMPARE(spy.count(), 1);
        // Nothing in the upper 16 bits means the tile was not written, following the same split of
        // codes as in the rename worker.
        QCOMPARE(spy.first().at(3).toInt() >> 16, 0);
        QCOMPARE(filesIn(dir.path()), QStringList());
        // The refusal must come before any folder is made: "in" is still the only one, so no empty
        // "out" was left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"in"}));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestBatchDialogs)
#include "tst_batchdialogs.moc"
