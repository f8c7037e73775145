// The macro save dialog over a real page's history and the saver's real file, and the
// new-image dialog: its stored settings, the size presets and the painted picture.
#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/color/EditorLevelFrame.h"
#include "editor/color/EditorPropertyLevel.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "common/widgets/CoIconButton.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/macro/MacroFile.h"
#include "editor/page/EditorWidget.h"
#include "editor/project/ProjectReader.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/dialogs/EditorCreateNewDialog.h"
#include "editor/shell/macro/EditorMacroSaveDialog.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "image/Image.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

using namespace TestSupport;

namespace {

// An editor page that is shown and has a 60 x 40 picture open, so that steps can be run on it and
// land in its history.
struct Page {
    EditorWidget page;
    Page()
    {
        // The page is the parent, so Qt deletes the waiting widget together with it.
        page.setWaitingWidget(new CoWaitingWidget(&page));
        page.resize(1100, 800);
        page.show();
        QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(30, 120, 200));
        // The picture is handed over as pixels, so the folder named here need not exist.
        page.document()->openImage(QStringLiteral("/nowhere"), QStringLiteral("photo.png"), IMG::Image(image));
    }
    EditorArea* area() { return page.area(); }
    HistoryManager* history() { return area()->historyManager(); }
    // One replayable flip and one entry no catalogue can replay.
    bool addSteps()
    {
        // Returns true only when both entries arrived. If the flip does not finish within 10 s,
        // the count ends at before + 1 and the caller's QVERIFY fails.
        const int before = history()->count();
        // Emits the side menu's signal directly, which has the effect of a click on its button
        // without the button having to be visible.
        emit area()->sideFrame()->menuSelected(QStringLiteral("FlipH"), QStringLiteral("Flip"));
        QElapsedTimer t;
        t.start();
        // The flip may finish later than the signal, so events are processed in short turns until
        // the history grows.
        while (history()->count() == before && t.elapsed() < 10000)
            QTest::qWait(5);
        // Goes straight into the history without a run. It has no macro id, which keeps it out of
        // the save dialog.
        history()->add(area()->topFrame()->basicMode(), ActionProperty("Unknown", {{"x", 1}}),
                       page.document()->document().image(), 0, false, area()->stateMap(), 0);
        return history()->count() == before + 2;
    }
};

QPushButton* saveButton(EditorMacroSaveDialog& dialog)
{
    return dialog.buttonBox()->button(QDialogButtonBox::Save);
}

} // namespace

class TestShellDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void saveEnabledOnlyWithSomethingChecked();
    void stepRowsSitTogether();
    void proposedName_data();
    void proposedName();
    void savesTheCheckedStepsIntoACreatedFolder();
    void maskedPageStepIsListedAndSaved();
    void failedSaveShowsTheErrorAndStaysOpen();
    void nameWithoutSuffixAsksBeforeReplacing();
    void newImageFirstUse();
    void presets_data();
    void presets();
    void storedSizeIsClamped_data();
    void storedSizeIsClamped();
    void cancelStoresTooAndTransparentFillIsClear();

private:
    // Shared by the tests of this class for their output, so each of them uses a file name of its
    // own.
    QTemporaryDir m_dir;
};

void TestShellDialogs::initTestCase()
{
    // Comes before anything else because QStandardPaths then answers with test locations instead
    // of the user's own, and a later test removes the macro folder with all it holds.
    QStandardPaths::setTestModeEnabled(true);
    CoConfigStore::reset();
    QVERIFY(m_dir.isValid());
}

void TestShellDialogs::saveEnabledOnlyWithSomethingChecked()
{
    Page f;
    QVERIFY(f.addSteps());
    EditorMacroSaveDialog dialog(f.area(), QStringLiteral("photo.png"));
    // Only the flip has a macro id: the other entry is never offered.
    QVERIFY(dialog.checkBox("0"));
    // The keys count the steps on offer, not the history entries: the second entry exists in the
    // history, but there is no box "1".
    QVERIFY(!dialog.checkBox("1"));
    QVERIFY(dialog.checkBox("0")->isChecked());
    QVERIFY(saveButton(dialog)->isEnabled());
    dialog.checkBox("0")->setChecked(false);
    QVERIFY(!saveButton(dialog)->isEnabled());
    dialog.checkBox("0")->setChecked(true);
    QVERIFY(saveButton(dialog)->isEnabled());
}

// A few steps in the dialog's first size: the rows stand one under the other at the list's
// spacing, and the room left over stays below the last.
void TestShellDialogs::stepRowsSitTogether()
{
    Page f;
    QVERIFY(f.addSteps());
    QVERIFY(f.addSteps());
    QVERIFY(f.addSteps());
    EditorMacroSaveDialog dialog(f.area(), QStringLiteral("photo.png"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QList<QWidget*> rows;
    // Three calls of addSteps() make six history entries, of which the three flips are offered as
    // "0", "1" and "2".
    for (const char* key : {"0", "1", "2"}) {
        QCheckBox* box = dialog.checkBox(QString::fromLatin1(key));
        QVERIFY2(box, key);
        // The row is the grandparent of its check box. The object name is checked so that a change
        // in the nesting fails here and not as a wrong distance below.
        QWidget* row = box->parentWidget() ? box->parentWidget()->parentWidget() : nullptr;
        QVERIFY(row && row->objectName() == QLatin1String("row"));
        rows << row;
    }
    for (int i = 1; i < rows.size(); ++i) {
        // QRect::bottom() is the last pixel inside the row, hence the extra 1: a bottom of 29 and
        // a next top of 32 leave 32 - 29 - 1 = 2 free pixels.
        const int gap = rows.at(i)->geometry().top() - rows.at(i - 1)->geometry().bottom() - 1;
        QVERIFY2(gap >= 0 && gap <= 4, qPrintable(QStringLiteral("gap %1 above row %2").arg(gap).arg(i)));
        // A row that took a share of the spare height would be well above its size hint; 4 pixels
        // are allowed.
        QVERIFY2(rows.at(i - 1)->height() <= rows.at(i - 1)->sizeHint().height() + 4,
                 qPrintable(QStringLiteral("row %1 is %2 high").arg(i - 1).arg(rows.at(i - 1)->height())));
    }
}

void TestShellDialogs::proposedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("proposal");
    // Only the last suffix is replaced: "holiday.final.jpg" loses ".jpg". When nothing is left, as
    // with ".jpg" or an empty name, "noname" stands in.
    QTest::newRow("two dots keep the first") << "holiday.final.jpg" << "holiday.final.dmxmcr";
    QTest::newRow("empty name") << "" << "noname.dmxmcr";
    QTest::newRow("only a suffix") << ".jpg" << "noname.dmxmcr";
    QTest::newRow("no suffix") << "photo" << "photo.dmxmcr";
}

void TestShellDialogs::proposedName()
{
    QFETCH(QString, name);
    QFETCH(QString, proposal);
    QCOMPARE(EditorMacroSaveDialog::proposedFileName(name), proposal);
    // These two checks do not depend on the data row. A suffix in capitals counts as present, so
    // it is neither doubled nor rewritten.
    QCOMPARE(EditorMacroSaveDialog::withMacroSuffix("/a/mine"), QStringLiteral("/a/mine.dmxmcr"));
    QCOMPARE(EditorMacroSaveDialog::withMacroSuffix("/a/mine.DMXMCR"), QStringLiteral("/a/mine.DMXMCR"));
}

void TestShellDialogs::savesTheCheckedStepsIntoACreatedFolder()
{
    Page f;
    QVERIFY(f.addSteps());
    // Removed first, so that its existence after the save shows that saving created it.
    QDir(macroFolderPath()).removeRecursively();
    EditorMacroSaveDialog dialog(f.area(), QStringLiteral("holiday.final.jpg"));
    dialog.show();
    const QString chosen = m_dir.filePath("mine");
    QString proposed;
    // Must be in place before Save is clicked, because the file dialog is answered while it is
    // open. The callback returns true to go on waiting for another dialog and false once it is
    // done.
    auto answer = answerModals([&](QWidget* w) {
        auto* files = qobject_cast<QFileDialog*>(w);
        if (!files)
            return true;
        // Read before the dialog is given the other name, otherwise the proposal would be gone.
        proposed = files->selectedFiles().value(0);
        acceptFileDialog(files, chosen);
        return false;
    });
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    saveButton(dialog)->click();
    QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 10000);
    QVERIFY(QDir(macroFolderPath()).exists());
    QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("holiday.final.dmxmcr"));
    // The chosen name had no suffix: the file gets it.
    ProjectReader reader;
    QString error;
    QVERIFY2(reader.readFile(chosen + ".dmxmcr", &error), qPrintable(error));
    const QVariantList steps = readMacroMap(&reader).value("filter").toList();
    // The history holds two entries, but only the checked flip reaches the file.
    QCOMPARE(steps.size(), 1);
    QCOMPARE(steps.at(0).toMap().value("macroId").toString(), QStringLiteral("BASIC_FlipH"));
}

// A page with a mask frame hands its run the mask record's address; the recorded step keeps
// no such key, so the dialog lists it and the file holds it with its settings.
void TestShellDialogs::maskedPageStepIsListedAndSaved()
{
    Page f;
    const int before = f.history()->count();
    emit f.area()->sideFrame()->menuSelected(QStringLiteral("Level"), QStringLiteral("Level"));
    EditorPropertyBox* pages = f.area()->propertyBox();
    // The page may appear some time after the signal, so it is polled for before it is used.
    QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<EditorPropertyLevel*>(pages->currentPage()), 10000);
    auto* page = qobject_cast<EditorPropertyLevel*>(pages->currentPage());
    // The first preview run has to end before a value changes; otherwise its end could be taken
    // for the end of the run that the change starts.
    QTRY_VERIFY_WITH_TIMEOUT(page->runsInFlight() == 0 && !page->isProcessing(), 10000);
    // Changing the level makes the step differ from the defaults, and Apply is expected to become
    // available for it.
    page->levelFrame()->inputLowBox()->setValue(80);
    QTRY_VERIFY_WITH_TIMEOUT(page->applyButton()->isEnabled(), 10000);
    // Waits for the run of the new value, so that Apply is clicked with no work still going on.
    QTRY_VERIFY_WITH_TIMEOUT(page->runsInFlight() == 0 && !page->isProcessing(), 10000);
    page->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.history()->count(), before + 1, 10000);
    const ActionProperty step = f.history()->actionList(false).last();
    QCOMPARE(step.name(), QStringLiteral("Level"));
    const QVariantMap parameters = step.parameters();
    // Goes through every key of the recorded step, so a key with this ending fails the test
    // whatever stands before it.
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        QVERIFY2(!it.key().endsWith(QLatin1String("Ptr")), qPrintable(it.key()));

    EditorMacroSaveDialog dialog(f.area(), QStringLiteral("photo.png"));
    QVERIFY(dialog.checkBox("0"));
    QVERIFY(dialog.checkBox("0")->isChecked());
    dialog.show();
    // This name already has the suffix, so the file is read back under exactly the chosen name.
    const QString chosen = m_dir.filePath("levels.dmxmcr");
    auto answer = answerModals([&](QWidget* w) {
        auto* files = qobject_cast<QFileDialog*>(w);
        if (!files)
            return true;
        acceptFileDialog(files, chosen);
        return false;
    });
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    saveButton(dialog)->click();
    QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 10000);
    ProjectReader reader;
    QString error;
    QVERIFY2(reader.readFile(chosen, &error), qPrintable(error));
    const QVariantList steps = readMacroMap(&reader).value("filter").toList();
    QCOMPARE(steps.size(), 1);
    const QVariantMap saved = steps.at(0).toMap();
    // Here the macro id equals the step's name, whereas the flip is stored with a "BASIC_" prefix.
    QCOMPARE(saved.value("macroId").toString(), QStringLiteral("Level"));
    QVERIFY(saved.value("parameters").toMap().contains("level"));
}

void TestShellDialogs::failedSaveShowsTheErrorAndStaysOpen()
{
    Page f;
    QVERIFY(f.addSteps());
    EditorMacroSaveDialog dialog(f.area(), QStringLiteral("photo.png"));
    dialog.show();
    // The folders in this path do not exist, which makes the save fail after the name has been
    // accepted.
    const QString chosen = m_dir.filePath("no/such/folder/mine.dmxmcr");
    QString message;
    // Two dialogs come in turn: the chooser, after which the callback stays active, and then the
    // message box, which ends it.
    auto answer = answerModals([&](QWidget* w) {
        if (auto* files = qobject_cast<QFileDialog*>(w)) {
            acceptFileDialog(files, chosen);
            return true;
        }
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            message = box->text();
            box->button(QMessageBox::Ok)->click();
            return false;
        }
        return true;
    });
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    saveButton(dialog)->click();
    // Waits for the message, since a save that fails leaves no accepted() signal to wait for.
    QTRY_VERIFY_WITH_TIMEOUT(!message.isEmpty(), 10000);
    const QString head = QCoreApplication::translate("EditorMacroSaveDialog", "msg/failedtosave") + QLatin1Char(' ');
    // The size check demands a reason after the translated head; the head alone is not enough.
    QVERIFY2(message.startsWith(head) && message.size() > head.size(), qPrintable(message));
    QCOMPARE(accepted.count(), 0);
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.isEnabled());
}

void TestShellDialogs::nameWithoutSuffixAsksBeforeReplacing()
{
    Page f;
    QVERIFY(f.addSteps());
    const QString existing = m_dir.filePath("a.dmxmcr");
    // Known bytes in the file: reading them back unchanged after the refusal proves that it was
    // not touched.
    const QByteArray kept("not to be lost");
    {
        // The inner block closes the file before the dialog runs, so the text is on disk by then.
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kept);
    }
    EditorMacroSaveDialog dialog(f.area(), QStringLiteral("photo.png"));
    dialog.show();
    // "a" is typed; the file it becomes exists. No: the chooser comes back and is cancelled.
    QString question;
    int choosers = 0;
    auto refuse = answerModals([&](QWidget* w) {
        if (auto* files = qobject_cast<QFileDialog*>(w)) {
            // The first chooser gets "a". After the No, a second chooser opens and is rejected,
            // which ends the answering with choosers at 2.
            if (++choosers == 1) {
                acceptFileDialog(files, m_dir.filePath("a"));
                return true;
            }
            files->reject();
            return false;
        }
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            question = box->text();
            box->button(QMessageBox::No)->click();
        }
        return true;
    });
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    saveButton(dialog)->click();
    QTRY_COMPARE_WITH_TIMEOUT(choosers, 2, 10000);
    QCOMPARE(question, QCoreApplication::translate("EditorMacroSaveDialog", "fileop/queryoverwrite").arg("a.dmxmcr"));
    // Gives a late accepted() signal time to arrive before its absence is checked.
    QTest::qWait(50);
    QCOMPARE(accepted.count(), 0);
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kept);
    file.close();
    // Yes replaces it with the macro.
    refuse.reset();
    // The earlier answerer had to be dropped first, as it would still answer the same question
    // with No.
    auto replace = answerModals([&](QWidget* w) {
        if (auto* files = qobject_cast<QFileDialog*>(w)) {
            acceptFileDialog(files, m_dir.filePath("a"));
            return true;
        }
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            box->button(QMessageBox::Yes)->click();
            return false;
        }
        return true;
    });
    // The same dialog is used again: after the refused overwrite and the cancelled chooser it has
    // to accept a second Save.
    saveButton(dialog)->click();
    QTRY_COMPARE_WITH_TIMEOUT(accepted.count(), 1, 10000);
    ProjectReader reader;
    QString error;
    QVERIFY2(reader.readFile(existing, &error), qPrintable(error));
    QCOMPARE(readMacroMap(&reader).value("filter").toList().size(), 1);
    // No file may be left under the typed name without its suffix.
    QVERIFY(!QFileInfo::exists(m_dir.filePath("a")));
}

void TestShellDialogs::newImageFirstUse()
{
    // An empty map stands for a user who has never opened the dialog, so the size and the white
    // fill below are the defaults.
    CoConfigStore::setMapValue("Editor/New", {});
    EditorCreateNewDialog dialog;
    QCOMPARE(dialog.widthBox()->value(), 800);
    QCOMPARE(dialog.heightBox()->value(), 800);
    const QImage image = dialog.createImage().image();
    QCOMPARE(image.size(), QSize(800, 800));
    QCOMPARE(image.pixel(0, 0), qRgba(255, 255, 255, 255));
    QCOMPARE(image.pixel(799, 799), qRgba(255, 255, 255, 255));
}

void TestShellDialogs::presets_data()
{
    // An empty label marks a line that must give no preset at all; its size is then not looked at.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QSize>("size");
    QTest::newRow("empty value names the size") << "1920,1080=" << "1920 x 1080" << QSize(1920, 1080);
    // The C++ literal holds a backslash and a "t"; the parser has to turn these two characters
    // into one tab.
    QTest::newRow("tab escape") << "1920,1080 = Full HD\\t16:9" << "Full HD\t16:9" << QSize(1920, 1080);
    // A size of 0 x 0 is kept only together with the word "separator"; with other text the line is
    // dropped.
    QTest::newRow("0,0 separator") << "0,0=separator" << "separator" << QSize(0, 0);
    QTest::newRow("lone comma separator") << ",=separator" << "separator" << QSize(0, 0);
    QTest::newRow("0,0 other value ignored") << "0,0=Nothing" << "" << QSize();
    QTest::newRow("6000,100 ignored") << "6000,100=Wide" << "" << QSize();
    QTest::newRow("one part ignored") << "1920=One" << "" << QSize();
    QTest::newRow("leading = ignored") << "=x" << "" << QSize();
    // The limit of 5000 is inclusive and holds for each side: "6000,100" is refused for its width
    // alone.
    QTest::newRow("5000 accepted") << "5000,5000=Max" << "Max" << QSize(5000, 5000);
    QTest::newRow("5001 refused") << "5001,5000=Over" << "" << QSize();
    QTest::newRow("comment") << "# 100,100=No" << "" << QSize();
    QTest::newRow("semicolon comment") << "; 100,100=No" << "" << QSize();
    QTest::newRow("three parts") << "1,2,3=Three" << "" << QSize();
    QTest::newRow("not a number") << "a,100=Text" << "" << QSize();
}

void TestShellDialogs::presets()
{
    QFETCH(QString, line);
    QFETCH(QString, label);
    QFETCH(QSize, size);
    // The line is put after a blank one and before a line end, so blank lines must not become
    // presets in any row.
    const QList<ImageSizePreset> presets = EditorCreateNewDialog::parsePresets("  \n" + line + "\n");
    if (label.isEmpty()) {
        QVERIFY(presets.isEmpty());
        return;
    }
    QCOMPARE(presets.size(), 1);
    QCOMPARE(presets.at(0).label, label);
    QCOMPARE(QSize(presets.at(0).width, presets.at(0).height), size);
}

void TestShellDialogs::storedSizeIsClamped_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    // Stored values outside 1 to 5000 are moved to the nearer end, and text that is no number ends
    // at 1.
    QTest::newRow("0 shows 1") << QVariant(0) << 1;
    QTest::newRow("99999 shows 5000") << QVariant(99999) << 5000;
    QTest::newRow("text shows 1") << QVariant("wide") << 1;
}

void TestShellDialogs::storedSizeIsClamped()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    // One value goes into both sides, so width and height are checked with the same row.
    CoConfigStore::setMapValue("Editor/New", {{"width", stored}, {"height", stored}});
    EditorCreateNewDialog dialog;
    QCOMPARE(dialog.widthBox()->value(), shown);
    QCOMPARE(dialog.heightBox()->value(), shown);
}

void TestShellDialogs::cancelStoresTooAndTransparentFillIsClear()
{
    CoConfigStore::setMapValue("Editor/New", {});
    {
        // The first dialog is destroyed at the end of this block, so the second one can get its
        // values from the store alone.
        EditorCreateNewDialog dialog;
        dialog.show();
        // Two different numbers, so that a mix-up of width and height would show.
        dialog.widthBox()->setValue(123);
        dialog.heightBox()->setValue(45);
        // Changes just the type on a copy of the current brush and sets it back, which leaves its
        // other settings as they were.
        CoBrush clear = dialog.fillButton()->brush();
        clear.setType(CoBrush::Transparent);
        dialog.fillButton()->setBrush(clear);
        const QImage image = dialog.createImage().image();
        QCOMPARE(image.size(), QSize(123, 45));
        int opaque = 0;
        // Counts every pixel whose alpha is not 0, so even a faint fill would be found.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) != 0;
        QCOMPARE(opaque, 0);
        // Closed by reject(), not accept(): the size and fill must be stored all the same.
        dialog.reject();
    }
    EditorCreateNewDialog next;
    QCOMPARE(next.widthBox()->value(), 123);
    QCOMPARE(next.heightBox()->value(), 45);
    QCOMPARE(next.fillButton()->brush().type(), int(CoBrush::Transparent));
}

QTEST_MAIN(TestShellDialogs)
#include "tst_shelldialogs.moc"
