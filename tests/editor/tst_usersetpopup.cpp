/*
 * Drives the popup that lists saved text templates, its list model and the text object it
 * previews, against SQLite files in a temporary directory. A test of stored entries starts with
 * freshStore(), which opens a new database, and then builds a popup or a model on that store.
 * Clicks and model calls go through these, while storedRows() reads the same file through a second
 * connection, so the comparison is with what reached the file and not with what the model
 * remembers. Other tests leave the store out and check the text object alone: tag expansion, box,
 * title and drawing.
 */
#include "common/graphics/GraphicsView.h"
#include "common/shell/UserSetDatabase.h"
#include "editor/json/JsonConverter.h"
#include "editor/objectpanels/UserSetListModel.h"
#include "editor/objectpanels/UserSetListPopup.h"
#include "editor/objectpanels/UserSetListView.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "image/Exif.h"

#include <QCheckBox>
#include <QInputDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

using Rows = QList<QPair<QString, qint64>>;

// The rows as the file holds them, through a connection of the test's own.
Rows storedRows(const QString& path)
{
    // Stays empty when the file can't be opened or the query fails, so such a failure shows up as
    // a mismatch in the caller's comparison.
    Rows rows;
    {
        // db and q live in this inner block because Qt wants every object that uses a connection
        // gone before removeDatabase() is called for it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // ORDER BY SEQ makes the list order part of what the callers compare. The entries the
            // tests insert as TextTemplate are expected under TYPE 1.
            if (q.exec(QStringLiteral("SELECT NAME, SEQ FROM USERSET WHERE TYPE = 1 ORDER BY SEQ"))) {
                while (q.next())
                    rows.append({q.value(0).toString(), q.value(1).toLongLong()});
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

// Builds a template as the store keeps it: compact JSON whose "object" entry holds the text
// properties. Tests compare the value the popup emits with this string, so it has to come back
// character for character.
QString templateValue(const QString& text, double fontSize)
{
    QVariantMap object{{"text", text}, {"fontSize", fontSize}, {"fontFamily", QStringLiteral("DejaVu Sans")}};
    return JsonConverter::toJsonString({{"object", object}}, QJsonDocument::Compact, nullptr);
}

} // namespace

class TestUserSetPopup : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts up with each store, so no test opens a file left by an earlier one: the first call
    // gives s1/userset.sqlite, the second s2/userset.sqlite.
    int m_serial = 0;
    QString m_path;
    // Popups and models get the raw pointer, so the store has to outlive them. They are locals of
    // the tests and are gone before cleanup() resets it.
    std::unique_ptr<UserSetDatabase> m_store;

    // Inserts the names in list order, and the tests expect them at positions 1, 2, 3. A QVERIFY
    // that fails here leaves only this helper: the calling test is marked as failed but runs on.
    void freshStore(const QStringList& names)
    {
        // The old store has to go first. With the second reset() alone, the new store would be
        // constructed while the old one, made with the same "popup" name, was still alive.
        m_store.reset();
        m_path = m_dir.filePath(QStringLiteral("s%1/userset.sqlite").arg(++m_serial));
        m_store.reset(new UserSetDatabase(m_path, QStringLiteral("popup")));
        for (const QString& name : names)
            QVERIFY(m_store->insert(UserSetDatabase::TextTemplate, name, templateValue(name + QStringLiteral(" text"), 40)));
    }

    // Builds a popup on m_store without showing it. The words name the option boxes it offers. The
    // defaults differ from the stored templates in text and in size, 30 against 40, so a test can
    // tell which side a previewed property came from.
    std::unique_ptr<UserSetListPopup> popup(const QStringList& words = {"text", "style", "position"})
    {
        const QVariantMap defaults{{"text", QStringLiteral("Default")}, {"fontSize", 30.0},
                                   {"fontFamily", QStringLiteral("DejaVu Sans")}};
        std::unique_ptr<UserSetListPopup> p(
            new UserSetListPopup(UserSetDatabase::TextTemplate, words, defaults, nullptr, m_store.get()));
        p->resize(600, 400);
        return p;
    }

    // Gives an empty string when no row is current, since data() of an invalid index is a null
    // variant.
    static QString currentName(UserSetListPopup* p)
    {
        return p->listView()->currentIndex().data(Qt::DisplayRole).toString();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { m_store.reset(); }

    void moveButtons_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        // Qt declares QList and QPair of known types as metatypes by itself, so Rows can be a
        // column without a declaration.
        QTest::addColumn<Rows>("expected");
        QTest::addColumn<int>("newRow");
        // c takes position 2 from b, and b is pushed on to 3; a is not touched.
        QTest::newRow("c up") << 2 << true << Rows{{"a", 1}, {"c", 2}, {"b", 3}} << 1;
        // b keeps 2, a takes the position after it, 3, and c, which held 3, is pushed on to 4.
        // Positions need not start at 1.
        QTest::newRow("a down") << 0 << false << Rows{{"b", 2}, {"a", 3}, {"c", 4}} << 1;
    }

    void moveButtons()
    {
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(Rows, expected);
        QFETCH(int, newRow);
        freshStore({"a", "b", "c"});
        auto p = popup();
        const QString moved = p->model()->index(row).data().toString();
        // The buttons act on the current row, so it is set before the click.
        p->listView()->setCurrentIndex(p->model()->index(row));
        QPushButton* button = up ? p->moveUpButton() : p->moveDownButton();
        QVERIFY(button->isEnabled());
        button->click();
        QCOMPARE(storedRows(m_path), expected);
        // The selection has to follow the moved entry, or a second click would move its neighbour.
        QCOMPARE(p->listView()->currentIndex().row(), newRow);
        QCOMPARE(currentName(p.get()), moved);
    }

    void deleteRemovesTheRowFromTheFile()
    {
        freshStore({"a", "b", "c"});
        auto p = popup();
        p->listView()->setCurrentIndex(p->model()->index(1));
        p->deleteButton()->click();
        QCOMPARE(p->model()->rowCount(), 2);
        // c keeps position 3: deleting leaves a gap and does not renumber.
        QCOMPARE(storedRows(m_path), (Rows{{"a", 1}, {"c", 3}}));
        // Read again, the entry stays gone.
        p->model()->reload();
        QCOMPARE(p->model()->rowCount(), 2);
        QCOMPARE(p->model()->index(1).data().toString(), QStringLiteral("c"));
    }

    void oneEntryCannotMove()
    {
        freshStore({"only"});
        auto p = popup();
        // Nothing here selects a row, so the popup itself has to make the first entry current.
        QVERIFY(p->listView()->currentIndex().isValid());
        QVERIFY(!p->moveUpButton()->isEnabled());
        QVERIFY(!p->moveDownButton()->isEnabled());
        QVERIFY(p->deleteButton()->isEnabled());
        // The disabled buttons are not the only guard: the model refuses a target row past the end
        // of the list.
        QVERIFY(!p->model()->moveItem(0, 1));
        QCOMPARE(storedRows(m_path), (Rows{{"only", 1}}));
    }

    void positionAtTheTopOfTheRangeCannotBePassed()
    {
        freshStore({"a", "b"});
        {
            // The position is written through a second connection, as inserting two entries gives
            // only 1 and 2. The value is the largest a qint64 can hold.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("edit"));
            db.setDatabaseName(m_path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("UPDATE USERSET SET SEQ = 9223372036854775807 WHERE NAME = 'b'")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("edit"));
        // Built only after the edit, so that it starts from the changed position.
        UserSetListModel model(UserSetDatabase::TextTemplate, m_store.get());
        // To stand behind b, a would need b's position plus one, which does not fit a qint64. The
        // move has to be refused with the file unchanged, not wrap round to a negative position.
        QVERIFY(!model.moveItem(0, 1));
        QCOMPARE(storedRows(m_path), (Rows{{"a", 1}, {"b", std::numeric_limits<qint64>::max()}}));
        // Towards the front there is room: b takes position 1 from a and pushes a to 2, which also
        // brings the list back from the top of the range.
        QVERIFY(model.moveItem(1, 0));
        QCOMPARE(storedRows(m_path), (Rows{{"b", 1}, {"a", 2}}));
    }

    void emptyListDisablesEverything()
    {
        freshStore({});
        auto p = popup();
        // Without entries there is no current row to act on, so apply is off as well, and the
        // preview is hidden and does not fall back to the defaults.
        for (QPushButton* b : {p->renameButton(), p->moveUpButton(), p->moveDownButton(), p->deleteButton(),
                               p->applyButton()})
            QVERIFY(!b->isEnabled());
        QVERIFY(!p->previewItem()->isVisible());
    }

    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accepted") << "renamed" << true << "renamed";
        // An accepted but empty name counts as no rename.
        QTest::newRow("empty text") << "" << true << "a";
        QTest::newRow("cancelled") << "renamed" << false << "a";
    }

    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        freshStore({"a"});
        auto p = popup();
        p->show();
        bool seen = false;
        // The click on the rename button below does not return until the dialog is closed, so the
        // answer has to be queued beforehand. The zero timer fires once the dialog's event loop
        // runs.
        QTimer::singleShot(0, this, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QInputDialog*>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                // The dialog has to open on the current name, so this is read before the text is
                // replaced. seen also stays false if no dialog came up, which the check after the
                // click reports.
                seen = dialog->textValue() == QLatin1String("a");
                dialog->setTextValue(typed);
                accept ? dialog->accept() : dialog->reject();
            }
        });
        p->renameButton()->click();
        QVERIFY(seen);
        // value(0) gives an empty pair for an empty list, so lost rows fail the comparison, where
        // at(0) would assert.
        QCOMPARE(storedRows(m_path).value(0).first, expected);
        QCOMPARE(currentName(p.get()), expected);
    }

    void applyHandsBackValueAndOptions()
    {
        freshStore({"a", "b"});
        auto p = popup({"text", "style"});
        // A word that was not passed to the popup gets no box, and optionBox() returns null for
        // it.
        QVERIFY(!p->optionBox(QStringLiteral("position")));
        // The boxes start ticked, so this click takes style out and leaves only text.
        p->optionBox(QStringLiteral("style"))->click();
        QCOMPARE(p->options().toString(), QStringLiteral("text"));
        QSignalSpy selected(p.get(), &UserSetListPopup::selected);
        QSignalSpy accepted(p.get(), &CoPopup::accepted);
        p->show();
        p->listView()->setCurrentIndex(p->model()->index(1));
        p->applyButton()->click();
        QCOMPARE(selected.count(), 1);
        // The stored value is handed over whole, font size 40 included, although style is off. The
        // receiver has to pick by the options in the second argument.
        QCOMPARE(selected.at(0).at(0).toString(), templateValue(QStringLiteral("b text"), 40));
        QCOMPARE(selected.at(0).at(1).toString(), QStringLiteral("text"));
        QCOMPARE(accepted.count(), 1);
    }

    void previewFollowsTheOptions_data()
    {
        QTest::addColumn<bool>("text");
        QTest::addColumn<bool>("style");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("fontSize");
        QTest::newRow("nothing ticked") << false << false << "Default" << 30.0;
        // A ticked option takes its property from the stored template, an unticked one leaves the
        // default. Here the text is the template's while the size stays 30; with style only,
        // "Default" is shown at 40.
        QTest::newRow("text only") << true << false << "a text" << 30.0;
        QTest::newRow("style only") << false << true << "Default" << 40.0;
        QTest::newRow("text and style") << true << true << "a text" << 40.0;
    }

    void previewFollowsTheOptions()
    {
        QFETCH(bool, text);
        QFETCH(bool, style);
        QFETCH(QString, shown);
        QFETCH(double, fontSize);
        freshStore({"a"});
        auto p = popup({"text", "style"});
        // Both boxes start ticked, so a click is needed only where the row wants one off.
        if (!text)
            p->optionBox(QStringLiteral("text"))->click();
        if (!style)
            p->optionBox(QStringLiteral("style"))->click();
        if (!text && !style)
            QCOMPARE(p->options().toString(), QString());
        EditorObjectTextItem* item = p->previewItem();
        QVERIFY(item->isVisible());
        QCOMPARE(item->lines(), QStringList{shown});
        QVERIFY(qAbs(item->fontSize() - fontSize) < 0.01);
        QVERIFY(p->previewView()->sceneRect().contains(item->sceneBoundingRect().center()));
    }

    void savedTextObjectComesBackAsEntry()
    {
        freshStore({});
        EditorObjectTextItem item;
        // The tag has to be saved as typed, not expanded, so that the template can later take the
        // values of another image.
        item.setText(QStringLiteral("Hello [NAME]"));
        item.setFontSize(55);
        item.setPos(12, 34);
        QVERIFY(UserSetListPopup::saveTextItem(&item, QStringLiteral("greeting"), QSizeF(800, 600), m_store.get()));
        QCOMPARE(storedRows(m_path), (Rows{{"greeting", 1}}));

        const QList<UserSetItem> items = m_store->list(UserSetDatabase::TextTemplate);
        QCOMPARE(items.size(), 1);
        const QVariantMap root = JsonConverter::fromJsonString(items.first().value, nullptr);
        // The image size sits at the root beside "object", because the saved position 12, 34 has a
        // meaning only in relation to it.
        QCOMPARE(root.value("imageSize").toSizeF(), QSizeF(800, 600));
        const QVariantMap object = root.value("object").toMap();
        QCOMPARE(object.value("text").toString(), QStringLiteral("Hello [NAME]"));
        QCOMPARE(object.value("pos").toPointF(), QPointF(12, 34));
        QVERIFY(qAbs(object.value("fontSize").toDouble() - 55) < 0.01);
        // A blank name stores nothing.
        QVERIFY(!UserSetListPopup::saveTextItem(&item, QStringLiteral("  "), QSizeF(800, 600), m_store.get()));
        QCOMPARE(m_store->list(UserSetDatabase::TextTemplate).size(), 1);
    }

    void textObjectExpandsTheLayerTags()
    {
        EditorObjectControlItem layer;
        auto* text = new EditorObjectTextItem;
        text->setText(QStringLiteral("[NAME]\n[FOLDER] [COLOR]"));
        layer.addObject(text);
        // As long as no values are set, tags stand as typed.
        QCOMPARE(text->lines(), (QStringList{"[NAME]", "[FOLDER] [COLOR]"}));
        const QSizeF literal = text->naturalSize();
        layer.setTagValues(nameTemplateTagValues(IMG::Exif(), QStringLiteral("/photos/Trip 2017"),
                                                 QStringLiteral("IMG_0042.JPG"), QDateTime()));
        // [NAME] drops the extension and [FOLDER] is the last part of the path. [COLOR] is not
        // among the values, so it stays as typed.
        QCOMPARE(text->lines(), (QStringList{"IMG_0042", "Trip 2017 [COLOR]"}));
        // The size is measured on the expanded text, so it has to change along with the values.
        QVERIFY(text->naturalSize() != literal);
        // [ƒ] is a known tag that an empty Exif leaves without a value, so it vanishes, while the
        // unknown [date-h] stays.
        QCOMPARE(text->expandTags(QStringLiteral("[ƒ][date-h]")), QStringList{"[date-h]"});
        // Closing the image: every tag expands to nothing.
        layer.setTagValues(nameTemplateTagValues(IMG::Exif(), QString(), QString(), QDateTime()));
        // Only the tags vanish: the line break and the space between them remain, so there are
        // still two lines.
        QCOMPARE(text->lines(), (QStringList{"", " [COLOR]"}));
    }

    void textObjectBoxFollowsTheText()
    {
        EditorObjectTextItem item;
        item.setFontFamily(QStringLiteral("DejaVu Sans"));
        const QRectF empty = item.rect();
        // An item without text still has a box with some height.
        QVERIFY(empty.height() > 0);
        item.setText(QStringLiteral("Text"));
        const QRectF one = item.rect();
        QVERIFY(one.width() > 0);
        // The box is centred on the item's origin, whatever the text.
        QVERIFY(qAbs(one.center().x()) < 1e-6 && qAbs(one.center().y()) < 1e-6);
        item.setFontSize(60);
        // The height grows in proportion to the font size. The factor 2 holds because the item
        // starts out at size 30.
        QVERIFY(qAbs(item.rect().height() - 2 * one.height()) < 0.01);
        item.setText(QStringLiteral("\n\n"));
        // Two line breaks make three lines, and empty lines count and take up height.
        QCOMPARE(item.lines().size(), 3);
        QVERIFY(item.rect().height() > 2.5 * one.height());
    }

    void olderMapsMeasureTagsOnThePlaceholder()
    {
        const QRectF box(-60, -20, 120, 40);
        // The map has a rect but no font size, so the item has to work the size out from the box
        // and the text.
        auto load = [&](EditorObjectTextItem& item, const QString& text) {
            item.loadBaseProperties({{"text", text}, {"rect", box}, {"fontFamily", QStringLiteral("DejaVu Sans")},
                                     {"alignment", QStringLiteral("center")}},
                                    0);
        };
        EditorObjectTextItem literal;
        load(literal, QStringLiteral("FILENAME"));
        EditorObjectTextItem tagged;
        // Set before loading, so the one-letter name is already known when the size is worked out.
        // For [NAME] the fit has to use the word FILENAME; a fit on "x" would give another size.
        tagged.setTagValues(nameTemplateTagValues(IMG::Exif(), QStringLiteral("/p"), QStringLiteral("x.jpg"), QDateTime()));
        load(tagged, QStringLiteral("[NAME]"));
        // Makes sure a size was worked out, since two equal fallback values would satisfy the next
        // check too.
        QVERIFY(literal.fontSize() > 1);
        QVERIFY(qAbs(tagged.fontSize() - literal.fontSize()) < 1e-6);
        // Shown with the item's own values afterwards.
        QCOMPARE(tagged.lines(), QStringList{"x"});
    }

    void titleTextJoinsWhiteSpace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("leading spaces and line breaks") << "   one\n\n  two" << "one two";
        // A long title is cut at 30 characters, with no mark added.
        QTest::newRow("long text") << QString(100, QLatin1Char('x')) << QString(30, QLatin1Char('x'));
        QTest::newRow("tags stay raw") << "[NAME] here" << "[NAME] here";
    }

    void titleTextJoinsWhiteSpace()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        EditorObjectTextItem item;
        QSignalSpy changed(&item, &EditorObjectItem::titleTextChanged);
        item.setText(text);
        QCOMPARE(item.titleText(), title);
        QCOMPARE(changed.count(), 1);
    }

    void doubleClickChoosesTheEntry()
    {
        freshStore({"a", "b"});
        auto p = popup({"text"});
        QSignalSpy selected(p.get(), &UserSetListPopup::selected);
        // The handler is called directly, so no shown window or mouse events are needed. It has to
        // choose the row it is given without a click on apply.
        p->onListDoubleClicked(p->model()->index(0));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toString(), templateValue(QStringLiteral("a text"), 40));
        QCOMPARE(selected.at(0).at(1).toString(), QStringLiteral("text"));
    }

    void textObjectDrawsItsLetters()
    {
        EditorObjectTextItem item;
        item.setFontFamily(QStringLiteral("DejaVu Sans"));
        item.setText(QStringLiteral("H"));
        item.setFontSize(150);
        QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        // The box is centred on the origin, so this puts the letter in the middle of the 300 x 300
        // image.
        painter.translate(150, 150);
        item.draw(&painter, item.boundingRect());
        painter.end();
        // The middle of an "H" is its crossbar: white ink at the centre of the box.
        QCOMPARE(image.pixelColor(150, 150), QColor(Qt::white));
        // Outside the letter the black fill has to survive: the item paints no background.
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::black));
    }
};

// QTEST_MAIN creates the QApplication that widgets need. The .moc include follows because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestUserSetPopup)
#include "tst_usersetpopup.moc"
