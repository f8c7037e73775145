// Every caption of the editor a user can reach, with the English texts loaded: each filter page
// of the side menu, the basic mode's panels, the brush tools, the object panels and the menus.
// A caption that is still a key ("beta", "curves/curve") was never translated.
#include "CaptionCheck.h"
#include "EditorPageFixture.h"
#include "TestSupport.h"

#include "common/shell/AppLog.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/LangTable.h"
#include "common/widgets/CoSlider.h"
#include "editor/core/ActionProperty.h"
#include "editor/brush/EditorBrushPropertyDialog.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/shell/bars/EditorBottomFrame.h"
#include "editor/objectpanels/EditorObjectPropertyDialog.h"
#include "editor/shell/modes/EditorBrushMode.h"
#include "editor/shell/modes/EditorObjectMode.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "editor/pagebase/EditorPropertyWidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QtTest>

namespace {

// A gradient with a different colour at each pixel: red runs from 40 to 230 over the 96 columns
// and green from 30 to 219 over the 64 rows. No channel passes 255, which QColor would treat as an
// invalid colour.
QImage photo()
{
    QImage image(96, 64, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(40 + x * 2, 30 + y * 3, 120));
    return image;
}

// Labels the testing-mode pages show as they are, never translated.
bool isLiteralLabel(const QString& where, const QString& text)
{
    // The outer key is the exact place name that everyCaptionTranslated builds, "page " plus the
    // entry's id, so a label is exempt on its own page and still reported elsewhere. The match is
    // case-sensitive.
    static const QHash<QString, QStringList> literal{
        {QStringLiteral("page 3Dlut"), {QStringLiteral("hald")}},
        {QStringLiteral("page CompareImage"),
         {QStringLiteral("orginal"), QStringLiteral("compare"), QStringLiteral("diffrence"),
          QStringLiteral("diffrencex10"), QStringLiteral("lut")}},
        {QStringLiteral("page Denoise"),
         {QStringLiteral("w_ycc"), QStringLiteral("w_med"), QStringLiteral("bilateral"), QStringLiteral("h_med"),
          QStringLiteral("h_bilateral"), QStringLiteral("nlm")}},
    };
    // A place that is not in the table gives an empty list, so nothing is exempt there.
    return literal.value(where).contains(text);
}

// Each choice of each combo box of the page, so the rows a choice brings up are seen too.
void walkChoices(CaptionCheck& check, const QString& where, QWidget* page)
{
    // The list is taken once, before any choice changes. A combo box created by a choice is
    // therefore not stepped through itself.
    for (QComboBox* combo : page->findChildren<QComboBox*>()) {
        // Asked when the box is reached, after the earlier boxes were put back, so a box that
        // shows only under another box's choice is passed over. isVisibleTo looks at the state
        // within the page, whether or not the page itself is on screen.
        if (!combo->isVisibleTo(page) || !combo->isEnabled())
            continue;
        const int start = combo->currentIndex();
        for (int i = 0; i < combo->count(); ++i) {
            combo->setCurrentIndex(i);
            // Lets queued updates and layout follow the new choice before the page is read.
            QCoreApplication::processEvents();
            check.walk(where, page);
        }
        // Put back so the next box is walked with this one at its first choice. A start of -1, no
        // choice, is restored as well.
        combo->setCurrentIndex(start);
    }
}

// Run after each page or panel. Without it currentPage() or visiblePanel() could still return the
// former entry's widget, and its captions would be reported under the next entry's name.
void closeFloating(EditorArea* area)
{
    area->propertyBox()->hidePropertyWidget();
    EditorPanel::rejectVisiblePanels();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // windowType() leaves out the other window flags, so the plain comparison finds popups
        // whatever hints they carry.
        if (w->isVisible() && w->windowType() == Qt::Popup)
            w->close();
    }
    QCoreApplication::processEvents();
}

} // namespace

// The checker's own rule is tested first on single captions. Then each row of
// everyCaptionTranslated opens a fresh editor, walks one part of it and collects the findings in
// one CaptionCheck, which is judged at the end.
class TestCaptions : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        // The base folder is set before loading, because loadLanguage is given only the language
        // code.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::loadLanguage(QStringLiteral("en"));
        setTestingMode(true);
    }

    void checkerKnowsAKey_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("keyLike");
        // A slash or a lower-case word does not decide alone: "curves/curve" counts as a key,
        // while "Width / Height" and "Hue/Saturation" do not.
        QTest::newRow("section key") << "curves/curve" << true;
        QTest::newRow("word with underscore") << "keep_tint" << true;
        QTest::newRow("bare word not in English") << "sigmaq" << true;
        QTest::newRow("word English gives as is") << "x" << false;
        QTest::newRow("translated text") << "Preserve Color" << false;
        QTest::newRow("number with unit") << "100 %" << false;
        QTest::newRow("a sentence with a slash") << "Width / Height" << false;
        QTest::newRow("two words with a slash") << "Hue/Saturation" << false;
        // Letter case matters here: "none" is reported as a key on show, and "None", its English
        // text, is accepted.
        QTest::newRow("key of the table shown as it is") << "none" << true;
        QTest::newRow("that key's English text") << "None" << false;
        QTest::newRow("a key's text in capitals") << "SAVE" << false;
        QTest::newRow("a key English writes as itself") << "ok" << true;
    }
    void checkerKnowsAKey()
    {
        QFETCH(QString, caption);
        QFETCH(bool, keyLike);
        // Made without the list of literal labels, so the bare rule is tested. The samples rely on
        // the English texts loaded in initTestCase.
        CaptionCheck check;
        QCOMPARE(check.isKeyLike(caption), keyLike);
    }

    void everyCaptionTranslated_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("side menu pages") << "pages";
        QTest::newRow("basic mode panels") << "panels";
        QTest::newRow("brush tools") << "brushes";
        QTest::newRow("object panels") << "objects";
        QTest::newRow("menus and bars") << "menus";
    }
    void everyCaptionTranslated()
    {
        QFETCH(QString, road);
        // The English texts are in use: a known key reads as its text.
        QCOMPARE(QCoreApplication::translate("Test", "curves/curves"), CoLanguage::lookup(QStringLiteral("curves/curves")));
        // Keeps the comparison above from passing on two empty texts.
        QVERIFY(!CoLanguage::lookup(QStringLiteral("curves/curves")).isEmpty());

        EditorPageFixture f(photo(), QSize(1200, 800));
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        CaptionCheck check(isLiteralLabel);
        // A modal dialog would hold up the test until someone closed it, so each one is answered
        // from here. The lambda refers to check, which is declared first and so outlives
        // answering.
        auto answering = TestSupport::answerModals([&check](QWidget* w) {
            // Only dialogs run modally are answered; the floating panels stay for the walk.
            if (auto* dialog = qobject_cast<QDialog*>(w)) {
                // Read before it is rejected, while its widgets are still showing.
                check.walk(QStringLiteral("dialog ") + w->metaObject()->className(), w);
                dialog->reject();
            }
            return true;
        });
        EditorArea* area = f.area();
        EditorSideFrame* side = area->sideFrame();
        if (road == QLatin1String("pages")) {
            int pages = 0;
            for (const SideMenuEntry& entry : side->catalogue()) {
                // Headers and entries without an id have no page to open.
                if (entry.isHeader || entry.id.isEmpty())
                    continue;
                // Emits the side frame's own signal, so the editor reacts as to a chosen entry
                // without the menu being opened or scrolled.
                emit side->menuSelected(entry.id, entry.title);
                QCoreApplication::processEvents();
                const QString where = QStringLiteral("page ") + entry.id;
                if (EditorPropertyWidget* page = area->propertyBox()->currentPage()) {
                    ++pages;
                    check.walk(where, page);
                    walkChoices(check, where, page);
                }
                // An entry may bring a panel instead of a page, or besides it, so both are looked
                // for.
                if (QWidget* panel = EditorPanel::visiblePanel())
                    check.walk(where, panel);
                check.walkOtherWindows(where, &f.page);
                closeFloating(area);
            }
            // Counts the entries that really opened a property page. If the signal led nowhere,
            // nothing would be walked and the empty list of findings would pass.
            QVERIFY2(pages > 100, qPrintable(QString::number(pages)));
        } else if (road == QLatin1String("panels")) {
            EditorBasicMode* mode = f.mode();
            for (CoIconButton* button : {mode->filmButton(), mode->lightButton(), mode->frameButton(), mode->colorButton()}) {
                button->click();
                const QString where = QStringLiteral("panel ") + button->iconName();
                // A button may bring a floating panel or a property page, possibly some time after
                // the click, so either is waited for up to three seconds.
                QTRY_VERIFY_WITH_TIMEOUT(EditorPanel::visiblePanel() || area->propertyBox()->currentPage(), 3000);
                if (QWidget* panel = EditorPanel::visiblePanel()) {
                    check.walk(where, panel);
                    walkChoices(check, where, panel);
                }
                if (EditorPropertyWidget* page = area->propertyBox()->currentPage()) {
                    check.walk(where, page);
                    walkChoices(check, where, page);
                }
                check.walkOtherWindows(where, &f.page);
                closeFloating(area);
            }
            // Each of the four buttons has led to at least one walk by now.
            QVERIFY(check.walked() >= 4);
        } else if (road == QLatin1String("brushes")) {
            area->topFrame()->setCurrentIndex(2);
            EditorBrushPropertyDialog* dialog = area->topFrame()->brushMode()->propertyDialog();
            QVERIFY(dialog);
            check.walk(QStringLiteral("brush tools"), dialog);
            const QList<CoIconButton*> tools = dialog->toolButtons();
            // Guards against an empty loop, which would find no bad caption and pass.
            QVERIFY(tools.size() > 10);
            for (CoIconButton* tool : tools) {
                const QString where = QStringLiteral("brush ") + tool->property("_brushType").toString();
                tool->click();
                QCoreApplication::processEvents();
                check.walk(where, dialog);
                // Goes back before the next tool is clicked, so each tool is opened from the same
                // starting point.
                dialog->backButton()->click();
            }
            area->topFrame()->setCurrentIndex(0);
        } else if (road == QLatin1String("objects")) {
            area->topFrame()->setCurrentIndex(1);
            EditorObjectPropertyDialog* dialog = area->topFrame()->objectMode()->ensurePropertyDialog();
            QVERIFY(dialog);
            check.walk(QStringLiteral("object tools"), dialog);
            QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
            picture.fill(QColor(200, 40, 40));
            QVERIFY(dialog->addImageObjectFromImage(picture));
            QCoreApplication::processEvents();
            // The dialog is walked again after each added object, since what it shows can depend
            // on the object just added.
            check.walk(QStringLiteral("image object"), dialog);
            QVERIFY(dialog->addTextObject());
            QCoreApplication::processEvents();
            check.walk(QStringLiteral("text object"), dialog);
            check.walkOtherWindows(QStringLiteral("object mode"), &f.page);
            area->topFrame()->setCurrentIndex(0);
        } else {
            check.walk(QStringLiteral("editor"), &f.page);
            // findChild searches below a widget and never returns the widget itself, so the second
            // branch covers a bottom frame that is the EditorBottomFrame.
            if (auto* bottom = area->bottomFrame()->findChild<EditorBottomFrame*>())
                check.walkMenu(QStringLiteral("more menu"), bottom->moreMenu());
            else if (auto* bottom = qobject_cast<EditorBottomFrame*>(area->bottomFrame()))
                check.walkMenu(QStringLiteral("more menu"), bottom->moreMenu());
            // The menus are handed over as objects and need not be open.
            for (QMenu* menu : side->findChildren<QMenu*>())
                check.walkMenu(QStringLiteral("side menu"), menu);
        }
        // Judged once at the end, so a failing row lists all its untranslated captions, one to a
        // line, instead of stopping at the first.
        QVERIFY2(check.found().isEmpty(), qPrintable(check.found().join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestCaptions)

#include "tst_captions.moc"
