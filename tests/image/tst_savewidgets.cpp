// The save location, name and option panels, with their values read back from the settings.
#include "TestSupport.h"
#include "common/dialogs/ImageQualityOptionFrame.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/CoElidedLabel.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "image/save/SaveLocationWidget.h"
#include "image/save/SaveNameWidget.h"
#include "image/save/SaveOptionQualityTab.h"
#include "image/save/SaveOptionWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace {

// Shared by panelsOnScreen, which passes it as the first argument of the child run, and main,
// which pairs it with runChild. Both sides must use the same text.
const char* const ChildSwitch = "--under-xvfb";

// Receives the folder the file manager layer opens instead of a real file manager.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // QDesktopServices::setUrlHandler finds this by the name "open", so it has to stay a slot with
    // that name and a single QUrl parameter.
    void open(const QUrl& url) { urls << url; }
};

// Answers the next modal folder dialog: picks folder, or cancels when it is empty.
void answerFolderDialog(const QString& folder, bool* seen)
{
    // The zero timer fires once an event loop runs, which here is the loop of the modal dialog
    // itself. So this must be called before the click that opens the dialog, and the seen flag
    // must outlive that click.
    QTimer::singleShot(0, [folder, seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // No file dialog is active yet, so the same answer is queued again for the next turn
            // of the event loop.
            answerFolderDialog(folder, seen);
            return;
        }
        *seen = true;
        if (folder.isEmpty()) {
            dialog->reject();
        } else {
            TestSupport::acceptFileDialog(dialog, folder);
        }
    });
}

// Asks whether the page is enabled relative to the tab widget, so a disabled ancestor further up
// does not change the answer. A missing page counts as disabled.
bool pageEnabled(CoTabWidget* tabs, int id)
{
    QWidget* page = tabs->page(id);
    return page && page->isEnabledTo(tabs);
}

} // namespace

class TestSaveWidgets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Set before any panel is built, so that paths derived from HOME land in the temporary
        // folder. backupCreatesTheProgramFolder deletes a whole tree below it, so this redirection
        // has to come first.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        QVERIFY(QDir().mkpath(picturesPath()));
    }

    void subfolderTypeEnablesOnlyTheEdit()
    {
        SaveLocationConfig stored;
        // The prefix names the settings entry that save and load use. Each test takes its own one,
        // so values stored by one test do not show up in another.
        stored.setPrefix("Test/Loc1");
        stored.type = 1;
        stored.subfolder = "small";
        stored.save();
        SaveLocationWidget widget;
        widget.loadConfig("Test/Loc1");
        // Type 1 selects the subfolder choice, which enables its edit and leaves the button and
        // label of the chosen folder disabled.
        QVERIFY(widget.subfolderRadio()->isChecked());
        QVERIFY(widget.subfolderEdit()->isEnabled());
        QCOMPARE(widget.subfolderEdit()->text(), QStringLiteral("small"));
        QVERIFY(!widget.folderButton()->isEnabled());
        QVERIFY(!widget.folderLabel()->isEnabled());
    }

    void originalNotAllowedSelectsTheChosenFolder()
    {
        SaveLocationConfig stored;
        stored.setPrefix("Test/Loc2");
        stored.type = 0;
        stored.customFolder = m_home.path();
        stored.save();
        SaveLocationWidget widget;
        // Set before loading, so the stored type 0 meets the ban while it is being applied. The
        // panel then falls over to the chosen folder, and its config reports type 2 instead of the
        // stored 0.
        widget.setOriginalAllowed(false);
        widget.loadConfig("Test/Loc2");
        QVERIFY(widget.customRadio()->isChecked());
        QVERIFY(!widget.originalRadio()->isEnabledTo(&widget));
        // A subfolder lives inside the original folder, so banning the original location takes
        // this choice away as well.
        QVERIFY(!widget.subfolderRadio()->isEnabledTo(&widget));
        QVERIFY(widget.folderButton()->isEnabled());
        QCOMPARE(widget.folderLabel()->text(), QDir::toNativeSeparators(m_home.path()));
        QCOMPARE(widget.config().type, 2);
    }

    void typingStoresTheTrimmedSubfolder()
    {
        SaveLocationWidget widget;
        widget.show();
        QSignalSpy changed(&widget, &SaveLocationWidget::configChanged);
        // Clicks near the left edge at half height, where the indicator sits in a left-to-right
        // layout. The default click point is the middle of the widget, which can miss the
        // clickable area when the button is wider than its text.
        QTest::mouseClick(widget.subfolderRadio(), Qt::LeftButton, {}, QPoint(4, widget.subfolderRadio()->height() / 2));
        QVERIFY(widget.subfolderRadio()->isChecked());
        widget.subfolderEdit()->clear();
        QTest::keyClicks(widget.subfolderEdit(), " web ");
        QCOMPARE(widget.config().type, 1);
        QCOMPARE(widget.config().subfolder, QStringLiteral("web"));
        // Five keys are typed, blanks included. The radio click and the clear may report changes
        // too, so the count is only a lower bound.
        QVERIFY(changed.count() >= 5);

        SaveLocationConfig saved = widget.config();
        saved.setPrefix("Test/Loc3");
        saved.save();
        // A fresh object is loaded, so the values compared below come from the settings and not
        // from the copy that was saved.
        SaveLocationConfig back;
        back.setPrefix("Test/Loc3");
        back.load();
        QCOMPARE(back.type, 1);
        QCOMPARE(back.subfolder, QStringLiteral("web"));
    }

    void badSubfoldersAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("blanks") << "   ";
        QTest::newRow("empty") << "";
        QTest::newRow("the folder itself") << ".";
        QTest::newRow("its parent") << "..";
        QTest::newRow("its parent with blanks") << " .. ";
    }
    void badSubfoldersAreRefused()
    {
        QFETCH(QString, text);
        SaveLocationWidget widget;
        widget.show();
        widget.subfolderRadio()->click();
        widget.subfolderEdit()->setText(text);
        // A refused name is also repaired: validate returns false, puts "output" into the edit and
        // selects it, so the user's next key replaces it. The config already holds the repaired
        // name.
        QVERIFY(!widget.validate());
        QCOMPARE(widget.subfolderEdit()->text(), QStringLiteral("output"));
        QCOMPARE(widget.subfolderEdit()->selectedText(), QStringLiteral("output"));
        QCOMPARE(widget.config().subfolder, QStringLiteral("output"));
        // The refusal looks at the whole trimmed name, so "..out" passes although it begins with
        // two dots.
        widget.subfolderEdit()->setText("..out");
        QVERIFY(widget.validate());
    }

    void forbiddenCharactersCannotBeTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("slash") << "a/b" << "ab";
        QTest::newRow("backslash") << "a\\b" << "ab";
        QTest::newRow("colon, question mark, star") << "a:?*b" << "ab";
        QTest::newRow("dots inside a name") << "v1.2" << "v1.2";
    }
    void forbiddenCharactersCannotBeTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        SaveLocationWidget location;
        location.show();
        location.subfolderRadio()->click();
        location.subfolderEdit()->clear();
        // Typed key by key, so a refused character is dropped while the keys after it still
        // arrive: "a:?*b" loses three characters and ends as "ab".
        QTest::keyClicks(location.subfolderEdit(), typed);
        QCOMPARE(location.subfolderEdit()->text(), kept);
        // The prefix becomes part of a file name, so its edit must filter the same characters as
        // the subfolder edit.
        SaveNameWidget name;
        name.show();
        name.prefixRadio()->click();
        name.basicPrefixEdit()->clear();
        QTest::keyClicks(name.basicPrefixEdit(), typed);
        QCOMPARE(name.basicPrefixEdit()->text(), kept);
    }

    void folderChooserKeepsTheCurrentFolder_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::newRow("picked") << true;
        QTest::newRow("cancelled") << false;
    }
    void folderChooserKeepsTheCurrentFolder()
    {
        QFETCH(bool, pick);
        QTemporaryDir target;
        SaveLocationConfig stored;
        stored.setPrefix("Test/Loc4");
        stored.type = 2;
        stored.customFolder = m_home.path();
        stored.save();
        SaveLocationWidget widget;
        widget.loadConfig("Test/Loc4");
        widget.show();
        // Taken before the chooser opens, as the reference for both the probe and the check after
        // closing.
        const QString before = QDir::currentPath();
        bool seen = false;
        bool cwdMoved = false;
        // The current folder is looked at while the chooser is open, as a worker would.
        QTimer probe;
        // The flag latches: once a different folder has been seen it stays true, so a change that
        // is undone before the dialog closes still fails the test.
        connect(&probe, &QTimer::timeout, [&] { cwdMoved = cwdMoved || QDir::currentPath() != before; });
        probe.start(0);
        // An empty path stands for cancelling. Both timers have to be armed by now, because the
        // click on the next line returns only after the dialog has closed.
        answerFolderDialog(pick ? target.path() : QString(), &seen);
        widget.folderButton()->click();
        probe.stop();
        // Proves that a dialog really opened and was answered. Without it the checks on the
        // current folder could pass with no chooser involved.
        QVERIFY(seen);
        QVERIFY(!cwdMoved);
        QCOMPARE(QDir::currentPath(), before);
        // Cancelling has to leave the stored folder in place. Both paths are cleaned before
        // comparing, so a trailing slash makes no difference.
        const QString expected = pick ? target.path() : m_home.path();
        QCOMPARE(QDir::cleanPath(widget.config().customFolder), QDir::cleanPath(expected));
        QCOMPARE(widget.folderLabel()->text(), QDir::toNativeSeparators(widget.config().customFolder));
    }

    void patternEnablesItsControls_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("separator");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("dateSource");
        QTest::addColumn<bool>("time");
        QTest::addColumn<bool>("number");
        // The separator goes with patterns that join parts: "ND" and "DT" enable it, while the
        // single parts "N" and "S" do not. The date, time and number controls follow the letters
        // D, T and S.
        QTest::newRow("ND: date and separator") << "ND" << true << true << true << false << false;
        QTest::newRow("N: nothing") << "N" << false << false << false << false << false;
        QTest::newRow("DT: time without a number") << "DT" << true << true << true << true << false;
        QTest::newRow("S: number only") << "S" << false << false << false << false << true;
    }
    void patternEnablesItsControls()
    {
        QFETCH(QString, pattern);
        QFETCH(bool, separator);
        QFETCH(bool, date);
        QFETCH(bool, dateSource);
        QFETCH(bool, time);
        QFETCH(bool, number);
        SaveNameWidget widget;
        widget.show();
        // Tab 1 is the advanced page. The mode in the config follows the current tab, which is why
        // it is expected to be 1 below.
        widget.tabWidget()->setCurrentId(1);
        QComboBox* combo = widget.nameFormatCombo();
        // Looked up by item data, so the order of the rows and their visible texts do not matter.
        combo->setCurrentIndex(combo->findData(pattern));
        QCOMPARE(widget.config().nameFormat, pattern);
        QCOMPARE(widget.config().mode, 1);
        QCOMPARE(widget.separatorCombo()->isEnabled(), separator);
        QCOMPARE(widget.separatorLabel()->isEnabled(), separator);
        QCOMPARE(widget.dateFormatCombo()->isEnabled(), date);
        QCOMPARE(widget.dateLabel()->isEnabled(), date);
        QCOMPARE(widget.dateTypeCombo()->isEnabled(), dateSource);
        QCOMPARE(widget.timeFormatCombo()->isEnabled(), time);
        QCOMPARE(widget.numberSpinBox()->isEnabled(), number);
        QCOMPARE(widget.digitsCombo()->isEnabled(), number);
        QCOMPARE(widget.numberLabel()->isEnabled(), number);
    }

    void exampleFollowsTheFormat()
    {
        SaveNameWidget widget;
        QVERIFY(widget.originalRadio()->isChecked());
        // Only the end of the text is compared, which leaves the wording in front of the example
        // open.
        QVERIFY(widget.exampleLabel()->text().endsWith(QStringLiteral("example.jpg \u2192 example.jpg")));
        // The format changes the extension on the right of the arrow only; the source name on the
        // left stays example.jpg.
        widget.setFormat("png");
        QVERIFY2(widget.exampleLabel()->text().endsWith(QStringLiteral(": example.jpg \u2192 example.png")),
                 qPrintable(widget.exampleLabel()->text()));
        widget.prefixRadio()->click();
        // The field is not cleared first, so the check also needs the prefix to start out empty:
        // "web_" plus "example" plus ".png" gives web_example.png right after the arrow.
        QTest::keyClicks(widget.basicPrefixEdit(), "web_");
        QVERIFY(widget.exampleLabel()->text().endsWith(QStringLiteral("\u2192 web_example.png")));
    }

    void blankPrefixIsRefused()
    {
        SaveNameWidget widget;
        // The second and third arguments are the default prefix and suffix. The prefix default is
        // what a refused blank falls back to.
        widget.loadConfig("Test/Name1", "resize_", "_resize");
        widget.show();
        widget.prefixRadio()->click();
        widget.basicPrefixEdit()->setText("  ");
        QVERIFY(!widget.validate());
        QCOMPARE(widget.basicPrefixEdit()->text(), QStringLiteral("resize_"));
        QCOMPARE(widget.config().basicPrefix, QStringLiteral("resize_"));
        // The failed call above has already put the default back, so the same panel now passes
        // without further input.
        QVERIFY(widget.validate());

        widget.replaceRadio()->click();
        widget.replaceFromEdit()->clear();
        QVERIFY(!widget.validate());
        // A single space is accepted as the text to search for, unlike a blank prefix, because
        // spaces are something a name can contain and have replaced. Only an empty search text is
        // refused.
        widget.replaceFromEdit()->setText(" ");
        QVERIFY(widget.validate());
    }

    void disallowingTheUnchangedNameSelectsPrefix()
    {
        SaveNameWidget widget;
        // The panel must be on screen for the visibility check below to mean anything, since
        // isVisible is false for every child of a window that is not shown.
        widget.show();
        QVERIFY(widget.originalRadio()->isChecked());
        widget.setOriginalAllowed(false);
        // The unchanged name was selected, so the ban has to move the choice to another radio.
        // Prefix takes over, its edit becomes usable and basicType turns to 1.
        QVERIFY(widget.prefixRadio()->isChecked());
        QVERIFY(widget.basicPrefixEdit()->isEnabled());
        QVERIFY(!widget.originalRadio()->isVisible());
        QCOMPARE(widget.config().basicType, 1);

        widget.loadConfig("Test/Name2", "p_", "_s");
        widget.tabWidget()->setCurrentId(1);
        widget.nameFormatCombo()->setCurrentIndex(0);
        widget.prefixEdit()->clear();
        widget.suffixEdit()->setText(" ");
        // On the advanced page with the first pattern, an empty prefix together with a blank
        // suffix is refused, and the default given to loadConfig returns to the prefix edit.
        QVERIFY(!widget.validate());
        QCOMPARE(widget.prefixEdit()->text(), QStringLiteral("p_"));
    }

    void unknownSeparatorIsKept()
    {
        // Written straight into the store, because the panel itself offers no such separator. The
        // value is query-style text under the prefix plus ".SaveName", and %2B decodes to "+".
        CoConfigStore::setValue("Test/Name3.SaveName", "mode=advanced&nameFormat=NS&separator=%2B");
        SaveNameWidget widget;
        const int before = widget.separatorCombo()->currentIndex();
        widget.loadConfig("Test/Name3", QString(), QString());
        QCOMPARE(widget.config().separator, QStringLiteral("+"));
        // The combo has no row for "+", so its selection stays where it was while the config keeps
        // the loaded value. Saving the config again would therefore not lose it.
        QCOMPARE(widget.separatorCombo()->currentIndex(), before);
        QCOMPARE(widget.tabWidget()->currentId(), 1);
        QCOMPARE(widget.nameFormatCombo()->currentData().toString(), QStringLiteral("NS"));
    }

    void formatListStartsWithTheOriginal()
    {
        SaveOptionWidget widget;
        QComboBox* combo = widget.formatCombo();
        QStringList texts;
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        QCOMPARE(texts, (QStringList{"format/originalformat", "JPEG", "PNG", "GIF", "BMP", "TIFF", "WEBP"}));
        // The item data, not the visible text, is what ends up in config().format. Empty data
        // means the source's own format.
        QVERIFY(combo->itemData(0).toString().isEmpty());
        QCOMPARE(combo->itemData(6).toString(), QStringLiteral("webp"));
        QVERIFY(widget.formatRow()->isHidden());
    }

    void formatChoosesTheQualityPages_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("jpeg");
        QTest::addColumn<bool>("webp");
        QTest::addColumn<int>("shown");
        // With the source's own format the output can be either type, so both quality pages stay
        // enabled. The last column is the id of the page shown: 0 for JPEG, 1 for WebP.
        QTest::newRow("the source's own: both") << "" << true << true << 0;
        QTest::newRow("webp: WebP only") << "webp" << false << true << 1;
        // Neither quality applies to PNG, so both pages are disabled and the view stays on page 0.
        QTest::newRow("png: none") << "png" << false << false << 0;
        QTest::newRow("jpeg: JPEG only") << "jpeg" << true << false << 0;
    }
    void formatChoosesTheQualityPages()
    {
        QFETCH(QString, format);
        QFETCH(bool, jpeg);
        QFETCH(bool, webp);
        QFETCH(int, shown);
        SaveOptionWidget widget;
        widget.setFormatVisible(true);
        widget.show();
        QComboBox* combo = widget.formatCombo();
        QSignalSpy changed(&widget, &SaveOptionWidget::configChanged);
        combo->setCurrentIndex(combo->findData(format));
        QCOMPARE(widget.config().format, format);
        QCOMPARE(pageEnabled(widget.qualityTab(), 0), jpeg);
        QCOMPARE(pageEnabled(widget.qualityTab(), 1), webp);
        QCOMPARE(widget.qualityTab()->currentId(), shown);
        // The tab id and the page in the stack are separate states, so both are checked to agree.
        QCOMPARE(widget.qualityTab()->stack()->currentWidget(), widget.qualityTab()->page(shown));
    }

    void hiddenFormatRowLeavesTheValue()
    {
        SaveOptionWidget widget;
        // With the format row hidden, setFormat still picks the matching quality page, but the
        // config reports an empty format. Compare formatChoosesTheQualityPages, which shows the
        // row first and gets the format back.
        widget.setFormat("webp");
        QCOMPARE(widget.qualityTab()->currentId(), 1);
        QVERIFY(widget.config().format.isEmpty());
    }

    void dpiBoxIsUntickedAfterEveryLoad()
    {
        SaveOptionWidget widget;
        widget.show();
        widget.dpiCheckBox()->click();
        QVERIFY(widget.config().dpiEnabled);
        QVERIFY(widget.dpiComboBox()->isVisible());
        widget.dpiComboBox()->setCurrentIndex(widget.dpiComboBox()->findData(300));
        QCOMPARE(widget.config().dpi, 300);
        SaveOptionConfig saved = widget.config();
        saved.setPrefix("Test/Opt1");
        saved.save();

        // The stored config has the DPI option on. A new panel loads it and must still start
        // unticked, with the combo hidden and the config saying off.
        SaveOptionWidget loaded;
        loaded.show();
        loaded.loadConfig("Test/Opt1");
        QVERIFY(!loaded.dpiCheckBox()->isChecked());
        QVERIFY(!loaded.dpiComboBox()->isVisible());
        QVERIFY(!loaded.dpiComboBox()->isEnabled());
        QVERIFY(!loaded.config().dpiEnabled);
        // 300 is both the saved value and a listed one close to 305, so this holds whether setDpi
        // picks a neighbour or leaves the selection alone. What it rules out is an unlisted 305
        // coming back.
        loaded.setDpi(305);
        QCOMPARE(loaded.dpi(), 300);
    }

    void loadedQualityMovesTheSliderSilently()
    {
        // 95 differs from the 42 stored next and from the 60 set later, so neither value read back
        // can be a leftover of this one.
        setSaveQuality("jpeg", 95);
        SaveOptionConfig stored;
        stored.setPrefix("Test/Opt2");
        stored.jpegQuality = 42;
        stored.webpQuality = 55;
        stored.save();
        SaveOptionWidget widget;
        // Both spies are attached before loading, so they would catch signals sent while the
        // sliders are being moved to 42 and 55.
        QSignalSpy changed(&widget, &SaveOptionWidget::configChanged);
        QSignalSpy tab(widget.qualityTab(), &CoTabWidget::valueChanged);
        widget.loadConfig("Test/Opt2");
        QCOMPARE(widget.qualityTab()->jpegQuality(), 42);
        QCOMPARE(widget.qualityTab()->webpQuality(), 55);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(tab.count(), 0);
        // A user's move is reported and reaches the shared quality when saved.
        widget.qualityTab()->jpegFrame()->sliderBox()->setValue(60);
        QVERIFY(changed.count() >= 1);
        QCOMPARE(widget.config().jpegQuality, 60);
        SaveOptionConfig saved = widget.config();
        // Saving writes the quality to the shared per-format setting as well as to the panel's own
        // entry, which saveQuality reads back below.
        saved.save();
        QCOMPARE(saveQuality("jpeg"), 60);
    }

    void backupCreatesTheProgramFolder()
    {
        const QString folder = userPicturesPath();
        // The folder has to be gone before the panel is built, because the state of the backup
        // button is settled during construction.
        QDir(folder).removeRecursively();
        SaveOptionWidget widget;
        widget.show();
        QVERIFY(!widget.backupFolderButton()->isEnabled());
        // The starting state of the box is not assumed. It is unticked before the spy is attached,
        // so the single click after that is counted as exactly one change.
        if (widget.backupCheckBox()->isChecked())
            widget.backupCheckBox()->click();
        QVERIFY(!widget.config().backup);
        QSignalSpy changed(&widget, &SaveOptionWidget::configChanged);
        widget.backupCheckBox()->click();
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(folder.startsWith(m_home.path()));
        QVERIFY(folder.endsWith(QStringLiteral("/Duskmeadow X")));
        QVERIFY(widget.config().backup);
        QCOMPARE(changed.count(), 1);
        // The button stays as it was built; a new panel finds the folder.
        QVERIFY(!widget.backupFolderButton()->isEnabled());
        SaveOptionWidget again;
        QVERIFY(again.backupFolderButton()->isEnabled());

        SaveOptionConfig saved = widget.config();
        saved.setPrefix("Test/Opt3");
        saved.save();
        SaveOptionConfig back;
        back.setPrefix("Test/Opt3");
        back.load();
        QVERIFY(back.backup);
    }

    void backupButtonRevealsTheFolder()
    {
        // Created before the panel, so that its button starts out enabled.
        QVERIFY(QDir().mkpath(userPicturesPath()));
        // No session bus here, so the reveal falls back to opening the folder.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        SaveOptionWidget widget;
        QVERIFY(widget.backupFolderButton()->isEnabled());
        widget.backupFolderButton()->click();
        // The handler refers to the local catcher, so it is removed before the catcher goes out of
        // scope, and ahead of the comparisons, which return early on failure.
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(catcher.urls.size(), 1);
        // The opened folder is picturesPath and not the program's folder itself, as a reveal shows
        // an item inside the folder that holds it.
        QCOMPARE(QDir::cleanPath(catcher.urls.first().toLocalFile()), QDir::cleanPath(picturesPath()));
    }

    void titleDecidesTheFrame()
    {
        SaveOptionWidget widget;
        widget.setTitle(QString());
        // Without a title the group box drops its frame too; setting a title brings both back.
        QVERIFY(widget.group()->isFlat());
        QVERIFY(widget.group()->title().isEmpty());
        widget.setTitle("Options");
        QVERIFY(!widget.group()->isFlat());
        QCOMPARE(widget.group()->title(), QStringLiteral("Options"));
    }

    void panelsOnScreen()
    {
        DMX_REQUIRE_XVFB();
        const QString output = TestSupport::screenshotPath(QStringLiteral("savepanels.png"), m_home.path());
        // Runs the program again on a virtual screen with the child switch and the output path.
        // The 1000x700 window of runChild fits into that screen.
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1000x800x24"), {QString::fromLatin1(ChildSwitch), output}));
        const QImage shot(output);
        QVERIFY(!shot.isNull());
        // The window's fill shows in its margin.
        QVERIFY(TestSupport::pixelsNear(shot, QRect(1, 1, 4, 200), QColor(200, 230, 250), 12) > 700);
        // The example line of the name panel, where the child noted it: dark text on the fill.
        QRect example;
        QColor fill;
        // The child stores the label's rectangle and the fill colour next to the screenshot, so
        // the test needs no fixed position that would shift with fonts or layout.
        QVERIFY(TestSupport::readCellNote(output, &example, &fill));
        QVERIFY(shot.rect().contains(example));
        QVERIFY(TestSupport::pixelsNear(shot, example, QColor(0, 0, 0), 90) > 40);
        // More than a third of the label must still be the fill colour, so a solid dark block
        // cannot pass as text.
        QVERIFY(TestSupport::pixelsNear(shot, example, fill, 16) > example.width() * example.height() / 3);
    }

private:
    // Lives as long as the test object, so HOME stays valid through all tests; the folder is
    // deleted with it.
    QTemporaryDir m_home;
};

// Draws the three panels side by side and saves a picture. The exit code tells the failing step: 2
// for a window that never got exposed, 4 for the note, 3 for the image, and 0 for success.
static int runChild(const QString& output)
{
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    // panelsOnScreen looks for this same colour in the window margin, and the note below repeats
    // it, so all three have to change together.
    palette.setColor(QPalette::Window, QColor(200, 230, 250));
    window.setPalette(palette);
    auto* layout = new QHBoxLayout(&window);
    auto* location = new SaveLocationWidget;
    auto* name = new SaveNameWidget;
    name->setFormat("png");
    auto* options = new SaveOptionWidget;
    options->setFormatVisible(true);
    layout->addWidget(location);
    layout->addWidget(name);
    layout->addWidget(options);
    window.setGeometry(0, 0, 1000, 700);
    window.show();
    // Layout and geometry must be settled before the label is mapped and the window grabbed,
    // otherwise the noted rectangle might not match the picture.
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    const QImage shot = window.grab().toImage();
    const QRect example(name->exampleLabel()->mapTo(&window, QPoint(0, 0)), name->exampleLabel()->size());
    if (!TestSupport::writeCellNote(output, example, QColor(200, 230, 250)))
        return 4;
    return shot.save(output) ? 0 : 3;
}

int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestSaveWidgets>(argc, argv, ChildSwitch, runChild);
}

#include "tst_savewidgets.moc"
