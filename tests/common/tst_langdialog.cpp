/*
 * Tests the theme, language and locale dialogs against a small resource tree written to a
 * temporary folder. Before each test the stored settings are blanked and the resources reloaded,
 * so the dialogs start from the automatic language, which the environment set in main makes
 * German. Results are checked both on the dialog and in the stored settings. Dialogs that open on
 * top of another are driven by a timer started beforehand. The same program also serves as its own
 * screenshot child: main passes runChild along with the switch that screenshot() puts on the
 * child's command line.
 */
#include "StoredSetting.h"

#include "common/dialogs/LangDialog.h"
#include "common/dialogs/LocaleDialog.h"
#include "common/dialogs/ThemeDialog.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/DateTimeFormat.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"

#include "TestSupport.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Shared by screenshot() and main, which must agree on it for the child run to reach runChild.
const char* const ChildSwitch = "--under-xvfb";

// Creates the parent folders first, because QFile won't. Old content is replaced, and a short
// write counts as failure.
bool writeAll(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The order matters: tile ids and grid positions are checked against these indexes, such as
// darkgray 1, moss 3 and slate 4. Five entries leave the second row of three partly filled.
const QStringList kThemes = {"basic", "darkgray", "sand", "moss", "slate"};

// A resource folder with five themes and a language folder with English, German, Spanish and
// Dutch; the system locale is German (main below).
bool makeResources(const QString& folder)
{
    QByteArray themes;
    for (const QString& theme : kThemes) {
        themes += "[" + theme.toUtf8() + "]\ncolor = #808080\n";
        QImage tile(128, 96, QImage::Format_RGB32);
        tile.fill(QColor(40, 120, 200));
        // QImage::save does not create folders, so the theme's own folder has to exist before the
        // tile is saved.
        QDir().mkpath(folder + "/res/themes/" + theme);
        if (!tile.save(folder + "/res/themes/" + theme + "/theme.png"))
            return false;
    }
    // The chain stops at the first file that can't be written. Dutch is listed in lang.ini but
    // gets no nl.ini, so the language list is tested with an entry that has no table. Only en.ini
    // holds theme names.
    return writeAll(folder + "/res/themes/themes.ini", themes)
        && writeAll(folder + "/lang/lang.ini", "en = English\nde = Deutsch\nes = Español\nnl = Nederlands\n")
        && writeAll(folder + "/lang/en.ini", "#Language File\n[language]\nauto = Automatic\nlanguage = Language\n"
                                              "[themename]\nbasic = Basic\nsand = Sand\n")
        && writeAll(folder + "/lang/de.ini", "#Language File\n[language]\nauto = Automatisch\n")
        && writeAll(folder + "/lang/es.ini", "#Language File\n[language]\nauto = Automático\n");
}

// Points the program at a resource folder and drops what was remembered from the previous one. The
// language is loaded from the settings here, so a test that wants another language must store
// System/Language before calling this.
void useResources(const QString& folder)
{
    setExternalResourcePath(folder);
    clearThemeListCache();
    CoLanguage::setLanguageBase(folder);
    CoLanguage::loadLanguageFromSettings();
    DateTimeFormat::clear();
}

// The caller owns the returned event. The event does not own the mime data, which must outlive its
// delivery.
QDropEvent* dropOf(QWidget* target, QMimeData* data)
{
    return new QDropEvent(QPointF(target->rect().center()), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                          Qt::NoModifier);
}

// Under Xvfb: the language dialog with German chosen; the saved screen carries a note of the
// chosen row (the list's highlight colour).
int runChild(const QString& output, const QString& folder)
{
    // The exit code tells the failures apart: 3 for resources, 2 for a window that was not
    // exposed, 1 for a picture or note that was not written.
    if (!makeResources(folder))
        return 3;
    CoConfigStore::setValue(QStringLiteral("System/Language"), QStringLiteral("de"));
    useResources(folder);
    LangDialog dialog;
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 2;
    // Exposure only says that the window is on screen; the pause leaves time for its contents to
    // be painted before the grab.
    QTest::qWait(300);
    QListWidget* list = dialog.languageList();
    const QRect row = list->visualItemRect(list->currentItem());
    // visualItemRect answers in viewport coordinates, while grabWindow(0) takes the whole screen,
    // so the row's corner is mapped to global coordinates to match the picture.
    const QRect cell(list->viewport()->mapToGlobal(row.topLeft()), row.size());
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    if (!shot.save(output, "PNG"))
        return 1;
    return TestSupport::writeCellNote(output, cell, list->palette().color(QPalette::Active, QPalette::Highlight))
               ? 0
               : 1;
}

} // namespace

class TestLangDialog : public QObject {
    Q_OBJECT

private:
    // Holds the resources, exports and dropped files of the run; the folder is removed when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    QString m_root;

    // The automatic row has the empty code, so "" gives 0. An unknown code gives -1, which would
    // clear the current row if passed to setCurrentRow.
    int rowOf(const LangDialog& dialog, const QString& code) { return dialog.languageCodes().indexOf(code); }

private slots:
    // Runs once before the tests. If a check fails here, QtTest skips the test functions, which
    // would have no resources to read.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_root = m_dir.filePath("res");
        QVERIFY(makeResources(m_root));
    }

    // Runs before each test and again for each data row. The settings are blanked before
    // useResources, which reads the language from them. The override is cleared because a file
    // accepted in drop() still supplies the texts after a reload and would leak into later tests.
    void init()
    {
        CoConfigStore::setValue(QStringLiteral("System/Language"), QString());
        CoConfigStore::setValue(QStringLiteral("System/DateTimeFormat"), QString());
        CoConfigStore::setValue(QStringLiteral("System/Theme"), QString());
        CoLanguage::setLanguageOverrideFile(QString());
        useResources(m_root);
        QVERIFY(selectTheme("basic"));
        setTestingMode(false);
    }

    void themeTilesLayOutInRowsOfThree()
    {
        QVERIFY(selectTheme("moss"));
        ThemeDialog dialog;
        QCOMPARE(dialog.buttonGroup()->buttons().size(), 5);
        auto* grid = qobject_cast<QGridLayout*>(dialog.buttonGroup()->buttons().first()->parentWidget()->layout());
        QVERIFY(grid);
        for (int i = 0; i < kThemes.size(); ++i) {
            QAbstractButton* tile = dialog.buttonGroup()->button(i);
            QCOMPARE(tile->property("_theme").toString(), kThemes.at(i));
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(grid->indexOf(tile), &row, &column, &rowSpan, &columnSpan);
            // Tiles fill the grid row by row: index 4 sits at column 1, row 1. QPoint holds column
            // then row, matching x and y.
            QCOMPARE(QPoint(column, row), QPoint(i % 3, i / 3));
            QCOMPARE(tile->isChecked(), kThemes.at(i) == "moss");
        }
        // The active German table has no theme names, yet the tile shows the name given in en.ini.
        QCOMPARE(dialog.buttonGroup()->button(2)->text(), QStringLiteral("Sand"));
    }

    void themeTile_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("tile");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("stored");
        QTest::newRow("another theme accepts and is stored") << "basic" << 4 << int(QDialog::Accepted) << "slate";
        // The empty stored value shows two things: rejecting writes nothing, and neither does the
        // selectTheme call that prepares the test.
        QTest::newRow("the current theme rejects") << "darkgray" << 1 << int(QDialog::Rejected) << "";
    }

    void themeTile()
    {
        QFETCH(QString, current);
        QFETCH(int, tile);
        QFETCH(int, result);
        QFETCH(QString, stored);
        QVERIFY(selectTheme(current));
        ThemeDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy finished(&dialog, &QDialog::finished);
        QTest::mouseClick(dialog.buttonGroup()->button(tile), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), result);
        QCOMPARE(storedSetting("System", "Theme").toString(), stored);
    }

    void languageRows()
    {
        LangDialog dialog;
        QCOMPARE(dialog.languageCodes(), QStringList({"", "en", "de", "es", "nl"}));
        QCOMPARE(dialog.languageList()->count(), 5);
        // The automatic row joins the word from the active table, here de.ini, with the name that
        // lang.ini gives the detected language.
        QCOMPARE(dialog.languageList()->item(0)->text(), QStringLiteral("Automatisch - Deutsch"));
        QCOMPARE(dialog.languageList()->item(3)->text(), QStringLiteral("Español"));
        QCOMPARE(dialog.languageList()->currentRow(), 0);
        QVERIFY(dialog.languageList()->minimumHeight() >= 295);
        QCOMPARE(dialog.formatBox()->count(), 15);
        QCOMPARE(dialog.formatBox()->currentIndex(), 4); // German's default
        QVERIFY(!dialog.okButton()->isEnabled());
        // The dialog is not shown in this test, so isVisible() would be false for any child.
        // isHidden() tells whether the button itself was hidden.
        QVERIFY(dialog.exportButton()->isHidden());
        QVERIFY(!dialog.localeButton());
        QVERIFY(dialog.acceptDrops());
    }

    void okFollowsChanges()
    {
        // init() left the language automatic, so German is stored and loaded again before the
        // dialog takes its starting values.
        CoConfigStore::setValue(QStringLiteral("System/Language"), QStringLiteral("de"));
        useResources(m_root);
        LangDialog dialog;
        QCOMPARE(dialog.languageList()->currentRow(), rowOf(dialog, "de"));
        QVERIFY(!dialog.okButton()->isEnabled());
        // Choosing a language also moves the format box to that language's default. OK compares
        // the language and format pair with the starting pair, so it goes off again when both are
        // back at German and 4, and a change of format alone turns it on.
        dialog.languageList()->setCurrentRow(rowOf(dialog, "es"));
        QCOMPARE(dialog.formatBox()->currentIndex(), 2); // the row that lists "es"
        QVERIFY(dialog.okButton()->isEnabled());
        dialog.languageList()->setCurrentRow(rowOf(dialog, "nl"));
        QCOMPARE(dialog.formatBox()->currentIndex(), 0); // no row lists "nl"
        dialog.languageList()->setCurrentRow(rowOf(dialog, "de"));
        QCOMPARE(dialog.formatBox()->currentIndex(), 4);
        QVERIFY(!dialog.okButton()->isEnabled()); // back at the starting pair
        dialog.formatBox()->setCurrentIndex(10);
        QVERIFY(dialog.okButton()->isEnabled());
        dialog.formatBox()->setCurrentIndex(4);
        QVERIFY(!dialog.okButton()->isEnabled());
    }

    // A format of -1 leaves the box where the language choice put it, so Spanish is stored with
    // row 2. In the second row the language stays automatic and its stored value stays empty.
    void okStores_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("storedLanguage");
        QTest::addColumn<QString>("storedFormat");
        QTest::addColumn<int>("index");
        QTest::newRow("Spanish with its format") << "es" << -1 << "es" << "d/M/yy H:mm:ss@en" << 2;
        QTest::newRow("only another format") << "" << 10 << "" << "MMM d, yyyy h:mm:ss AP@en" << 10;
    }

    void okStores()
    {
        QFETCH(QString, language);
        QFETCH(int, format);
        QFETCH(QString, storedLanguage);
        QFETCH(QString, storedFormat);
        QFETCH(int, index);
        LangDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.languageList()->setCurrentRow(rowOf(dialog, language));
        if (format >= 0)
            dialog.formatBox()->setCurrentIndex(format);
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(storedSetting("System", "Language").toString(), storedLanguage);
        QCOMPARE(storedSetting("System", "DateTimeFormat").toString(), storedFormat);
        // The cache was dropped: the next use reads the stored choice.
        QCOMPARE(DateTimeFormat::currentIndex(), index);
    }

    void localeButtonOnlyInTestingMode()
    {
        setTestingMode(true);
        LangDialog dialog;
        QVERIFY(dialog.localeButton());
        QCOMPARE(dialog.localeButton()->text(), QStringLiteral("LOCALE"));
    }

    void localeButtonOpensLocaleDialog()
    {
        setTestingMode(true);
        LangDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        int rows = -1;
        QTimer driver;
        // The timer has to run before the click, which may not return while the locale dialog is
        // open. Ticks that find no such dialog do nothing and wait for the next. Rejecting the
        // dialog lets the click finish.
        connect(&driver, &QTimer::timeout, this, [&] {
            auto* locales = qobject_cast<LocaleDialog*>(QApplication::activeModalWidget());
            if (!locales)
                return;
            driver.stop();
            rows = locales->localeList()->count();
            locales->reject();
        });
        driver.start(20);
        QTest::mouseClick(dialog.localeButton(), Qt::LeftButton);
        // rows starts at -1, so a dialog that never opened can't be mistaken for one with an empty
        // list.
        QTRY_COMPARE(rows, 158);
        QVERIFY(dialog.isVisible()); // the language dialog stays open
    }

    void doubleClickActsOnlyWhenChanged()
    {
        LangDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy finished(&dialog, &QDialog::finished);
        QListWidget* list = dialog.languageList();
        // The point is in viewport coordinates, as visualItemRect gives them, so the clicks go to
        // the viewport and not to the list itself.
        const auto doubleClick = [list](int row) {
            const QPoint at = list->visualItemRect(list->item(row)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        };
        doubleClick(0);
        QCOMPARE(finished.count(), 0); // the starting row: OK is off, nothing happens
        list->setCurrentRow(rowOf(dialog, "es"));
        // Row 3 is Spanish, made current just above. The pair now differs from the starting one,
        // so the double click accepts and stores as OK would.
        doubleClick(3);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(storedSetting("System", "Language").toString(), QStringLiteral("es"));
    }

    void exportProposesVersionedName()
    {
        const QString folder = m_dir.filePath("exports");
        QVERIFY(QDir().mkpath(folder));
        const QString target = folder + "/mine.txt";
        // With no export folder stored, the home folder is proposed. init() does not blank
        // LanguageExportPath, so this check has to come before an export has been made. The name
        // is built from the application version that main sets: 4.2.1 becomes 4_2_1.
        QCOMPARE(LangDialog::proposedExportPath(), QDir::homePath() + "/lang_4_2_1.txt");
        LangDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QString offered;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!files)
                return;
            driver.stop();
            // value(0) gives an empty string when nothing is selected, so a missing proposal fails
            // the name check below instead of going out of range.
            offered = files->selectedFiles().value(0);
            TestSupport::acceptFileDialog(files, target);
        });
        driver.start(20);
        // The export button is hidden and can't be clicked, so the slot is called by name. The
        // driver accepts the file dialog with the target path while this call is running.
        QVERIFY(QMetaObject::invokeMethod(&dialog, "onExportButtonClicked"));
        QCOMPARE(QFileInfo(offered).fileName(), QStringLiteral("lang_4_2_1.txt"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        // The file starts with the UTF-8 byte order mark. Its texts are those of the active
        // language, German.
        QVERIFY(data.startsWith("\xEF\xBB\xBF"));
        QVERIFY(data.contains("#Language File"));
        QVERIFY(data.contains("auto = Automatisch"));
        // The chosen folder is remembered, but not the chosen name: the next proposal is
        // lang_4_2_1.txt again, not mine.txt.
        QCOMPARE(storedSetting("System", "LanguageExportPath").toString(), folder);
        QCOMPARE(LangDialog::proposedExportPath(), folder + "/lang_4_2_1.txt");
        // An exported table is itself a language file a translator can drop back.
        QVERIFY(LangDialog::isLanguageFile(target));
        QVERIFY(!LangDialog::exportTo(m_dir.filePath("missing/folder/x.txt")));
    }

    void dragNeedsUrls_data()
    {
        QTest::addColumn<bool>("urls");
        QTest::newRow("urls are taken as a copy") << true;
        QTest::newRow("text is refused") << false;
    }

    void dragNeedsUrls()
    {
        QFETCH(bool, urls);
        LangDialog dialog;
        QMimeData data;
        if (urls)
            data.setUrls({QUrl::fromLocalFile(m_dir.path())});
        else
            data.setText("hello");
        // The source offers both copy and move, so the copy action checked below is the dialog's
        // own choice.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &enter);
        QCOMPARE(enter.isAccepted(), urls);
        if (urls)
            QCOMPARE(enter.dropAction(), Qt::CopyAction);
    }

    void drop_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a folder does nothing") << "folder" << false;
        QTest::newRow("a web address does nothing") << "web" << false;
        QTest::newRow("a missing file does nothing") << "missing" << false;
        QTest::newRow("a picture is refused") << "picture" << false;
        QTest::newRow("a text without the mark is refused") << "text" << false;
        QTest::newRow("a language file is taken") << "language" << true;
    }

    void drop()
    {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        // Each kind gets its own file name, so one row can't find what another left behind. The
        // missing kind has no branch below, and its file is simply not created.
        const QString file = m_dir.filePath("drop-" + kind + ".ini");
        QUrl url = QUrl::fromLocalFile(file);
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(file));
        } else if (kind == "web") {
            url = QUrl("https://example.org/de.ini");
        } else if (kind == "picture") {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::red);
            // The format is named because the .ini suffix doesn't tell QImage which one to write.
            // Every local kind has that suffix, so the suffix can't decide the outcome.
            QVERIFY(image.save(file, "PNG"));
        } else if (kind == "text") {
            QVERIFY(writeAll(file, "[language]\nauto = Looks like one\n"));
        } else if (kind == "language") {
            // The mark follows a byte order mark and an empty line, so a check that wanted it in
            // the very first bytes would refuse this file.
            QVERIFY(writeAll(file, "\xEF\xBB\xBF\n#Language File\n#Version 4.2.1\n[language]\nauto = Dropped\n"));
        }
        LangDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy finished(&dialog, &QDialog::finished);
        auto* data = new QMimeData;
        data->setUrls({url});
        // As a real drag does: enter, then drop.
        QDragEnterEvent enter(dialog.rect().center(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&dialog, &enter);
        // All kinds pass this step, since each carries a url. What the url points to is judged
        // only at the drop.
        QVERIFY(enter.isAccepted());
        std::unique_ptr<QDropEvent> event(dropOf(&dialog, data));
        QApplication::sendEvent(&dialog, event.get());
        QCOMPARE(finished.count(), accepted ? 1 : 0);
        QCOMPARE(dialog.isVisible(), !accepted);
        if (accepted)
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The texts now come from the dropped file only when it was taken.
        CoLanguage::loadLanguageFromSettings();
        // Compares two truths: the dropped text must be found after an accepted drop and must not
        // be found after a refused one.
        QCOMPARE(CoLanguage::lookup("language/auto") == QStringLiteral("Dropped"), accepted);
        delete data;
    }

    void localeTable()
    {
        QCOMPARE(LocaleDialog::locales().size(), 158);
        QCOMPARE(LocaleDialog::locales().at(0), qMakePair(QStringLiteral("Afrikaans"), QStringLiteral("af")));
        QCOMPARE(LocaleDialog::locales().at(3), qMakePair(QStringLiteral("Arabic - Algeria"), QStringLiteral("ar_DZ")));
        QCOMPARE(LocaleDialog::locales().last().second, QStringLiteral("zu"));
        LocaleDialog dialog;
        QVERIFY(dialog.minimumWidth() >= 500 && dialog.minimumHeight() >= 600);
        QCOMPARE(dialog.localeList()->count(), 158);
        const QStringList lines = dialog.formatText()->toPlainText().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 158);
        // Comparing neighbours is enough to prove the whole text sorted, ignoring case. Equal
        // lines are allowed.
        for (int i = 1; i < lines.size(); ++i)
            QVERIFY(lines.at(i - 1).compare(lines.at(i), Qt::CaseInsensitive) <= 0);
        QVERIFY(lines.contains(QLocale("de_DE").dateTimeFormat(QLocale::ShortFormat) + " (de_DE German - Germany)"));
    }

    void localeDetail()
    {
        LocaleDialog dialog;
        // Rows count from 0 and the detail text shows the same number, so inserting a locale
        // before German - Germany changes both this row and the NO line.
        const int row = 67;
        QCOMPARE(LocaleDialog::locales().at(row).second, QStringLiteral("de_DE"));
        dialog.localeList()->setCurrentRow(row);
        const QStringList lines = dialog.detailLabel()->text().split('\n');
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.at(0), QStringLiteral("NO: 67"));
        QCOMPARE(lines.at(1), QStringLiteral("LOCALE: de_DE"));
        QVERIFY2(lines.at(3).startsWith(QStringLiteral("S: 06.05.17")), qPrintable(lines.at(3)));
        QVERIFY(lines.at(5).contains(QStringLiteral("2017")));
    }

    void screenshot()
    {
        DMX_REQUIRE_XVFB();
        const QString output = TestSupport::screenshotPath(QStringLiteral("langdialog.png"), m_dir.path());
        // The arguments after the switch are the ones runChild takes: the picture path and a
        // resource folder. The child builds its own tree there and leaves m_root alone.
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("900x700x24"),
                                          {QString::fromLatin1(ChildSwitch), output, m_dir.filePath("child")}));
        const QString problem = TestSupport::checkCellShowsPicture(output);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // A blank or nearly flat picture would not reach five colours.
        QVERIFY(TestSupport::distinctColours(QImage(output), 4) > 4);
    }
};

// The environment is set before the application object exists, because Qt takes the system locale
// from it. The version is set through qApp, so that step is passed as a function to run once the
// application has been created.
int main(int argc, char** argv)
{
    // German system locale: the automatic row means German.
    qputenv("LC_ALL", "de_DE.UTF-8");
    qputenv("LANG", "de_DE.UTF-8");
    return TestSupport::mainWithScreenshotChild<TestLangDialog>(
        argc, argv, ChildSwitch, runChild, nullptr, [] { qApp->setApplicationVersion(QStringLiteral("4.2.1")); });
}

#include "tst_langdialog.moc"
