/*
 * Checks the menu of name template tags: which entries it offers, what text a chosen entry gives
 * and which entries carry the caller's property. Each test builds a fresh menu with
 * nameTemplateTagMenu(), and entries() flattens its submenus so that entryFor() can find an entry
 * by the tag in its data. nameTemplateTagText() then turns the entry into the bracketed tag.
 */
#include "common/widgets/NameTemplateTagMenu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>
#include <QtTest>

namespace {

// Every entry of the menu and its submenus, depth first.
QList<QAction*> entries(QMenu* menu)
{
    // An entry that opens a submenu is replaced by the submenu's content, and separators are left
    // out. What remains is what a user can choose.
    QList<QAction*> found;
    for (QAction* action : menu->actions()) {
        if (action->menu())
            found << entries(action->menu());
        else if (!action->isSeparator())
            found << action;
    }
    return found;
}

// Compares the whole tag with regard to case. The result is null if the tag is missing, so callers
// check it before use.
QAction* entryFor(QMenu* menu, const QString& tag)
{
    for (QAction* action : entries(menu)) {
        if (action->data().toString() == tag)
            return action;
    }
    return nullptr;
}

} // namespace

class TestNameTemplateTagMenu : public QObject {
    Q_OBJECT

private slots:
    void chosenEntryGivesBracketedTag_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("expected");
        // The hook f and the plain f of the next row are different characters and so different
        // tags; neither may stand in for the other.
        QTest::newRow("hook f") << QStringLiteral("\u0192") << QStringLiteral("[\u0192]");
        QTest::newRow("plain f") << "f" << "[f]";
        QTest::newRow("date in a more submenu") << "DATE-S6" << "[DATE-S6]";
        QTest::newRow("korean time") << "TIME-HMSA-KO" << "[TIME-HMSA-KO]";
        QTest::newRow("folder lower case") << "FOLDER-LO" << "[FOLDER-LO]";
    }

    void chosenEntryGivesBracketedTag()
    {
        QFETCH(QString, tag);
        QFETCH(QString, expected);
        QWidget parent;
        // Declared after its parent widget, so the menu is destroyed first. The other way round,
        // the parent would delete its child and the pointer would delete it again.
        std::unique_ptr<QMenu> menu(nameTemplateTagMenu(&parent, nullptr, QVariant()));
        QAction* action = entryFor(menu.get(), tag);
        QVERIFY2(action, qPrintable(tag));
        QCOMPARE(nameTemplateTagText(action), expected);
    }

    void runningAndTriggeringReturnsTheEntry()
    {
        QWidget parent;
        QMenu* menu = nameTemplateTagMenu(&parent, nullptr, QVariant());
        QAction* hook = entryFor(menu, QStringLiteral("\u0192"));
        QVERIFY(hook);
        // exec() blocks in an event loop of its own. The timer fires inside that loop, when the
        // menu is already open, and presses Return on the entry; set up after exec() it would
        // never run.
        QTimer::singleShot(0, menu, [menu, hook] {
            menu->setActiveAction(hook);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QAction* chosen = menu->exec(QPoint(0, 0));
        QCOMPARE(nameTemplateTagText(chosen), QStringLiteral("[\u0192]"));
        // The chosen entry belongs to the menu, so its text is read before the menu is deleted.
        delete menu;
    }

    void cancelGivesNothing()
    {
        // exec() returns null if the user closes the menu without choosing. An action without data
        // gives an empty text in the same way.
        QCOMPARE(nameTemplateTagText(nullptr), QString());
        QAction empty(nullptr);
        QCOMPARE(nameTemplateTagText(&empty), QString());
    }

    void entriesAndNotTheSubmenusCarryTheProperty()
    {
        QWidget parent;
        std::unique_ptr<QMenu> menu(nameTemplateTagMenu(&parent, "_ctx_cmd", QStringLiteral("texttag")));
        const QList<QAction*> all = entries(menu.get());
        QVERIFY(!all.isEmpty());
        // Entries two submenus deep carry it too.
        QCOMPARE(entryFor(menu.get(), QStringLiteral("DATE-S6"))->property("_ctx_cmd").toString(),
                 QStringLiteral("texttag"));
        for (QAction* action : all)
            QCOMPARE(action->property("_ctx_cmd").toString(), QStringLiteral("texttag"));
        // The property marks entries that can be chosen, so the submenu objects must not have it.
        for (QAction* action : menu->actions()) {
            if (action->menu())
                QVERIFY(!action->menu()->property("_ctx_cmd").isValid());
        }
        // An empty property name means that no property is set, although a value is passed.
        std::unique_ptr<QMenu> plain(nameTemplateTagMenu(&parent, "", QStringLiteral("texttag")));
        for (QAction* action : entries(plain.get()))
            QVERIFY(action->dynamicPropertyNames().isEmpty());
    }

    void entriesAreUniqueAndSkipTheHiddenTags()
    {
        QWidget parent;
        std::unique_ptr<QMenu> menu(nameTemplateTagMenu(&parent, nullptr, QVariant()));
        QSet<QString> seen;
        for (QAction* action : entries(menu.get())) {
            const QString tag = action->data().toString();
            QVERIFY2(!seen.contains(tag), qPrintable(tag));
            seen.insert(tag);
            // Each entry is owned by the menu that shows it, so it goes away together with that
            // submenu.
            QCOMPARE(action->parent(), static_cast<QObject*>(action->associatedWidgets().value(0)));
        }
        // These tags must not be offered by the menu.
        for (const char* hidden : {"DATE", "DATE-P", "FILENAME", "S1", "ISO1", "FL1", "EV1"})
            QVERIFY2(!seen.contains(QLatin1String(hidden)), hidden);
    }

    // The captions show the first and last name as the tag's own language writes them; the French
    // week starts on Monday.
    void localeCaptionsUseTheLocaleNames_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("names");
        QTest::newRow("german months") << "MMMM-DE" << ": 'Januar' - 'Dezember'";
        QTest::newRow("french weekdays") << "DDDD-FR" << ": 'lundi' - 'dimanche'";
    }

    void localeCaptionsUseTheLocaleNames()
    {
        QFETCH(QString, tag);
        QFETCH(QString, names);
        QWidget parent;
        std::unique_ptr<QMenu> menu(nameTemplateTagMenu(&parent, nullptr, QVariant()));
        QAction* action = entryFor(menu.get(), tag);
        QVERIFY(action);
        // Only the end is compared, so the words before the names may change without breaking the
        // test.
        QVERIFY2(action->text().endsWith(names), qPrintable(action->text()));
    }
};

QTEST_MAIN(TestNameTemplateTagMenu)
#include "tst_nametemplatetagmenu.moc"
