#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "editor/objectpanels/EditorObjectTextPropFrame.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

#include <memory>

namespace {

const QString kCategory = QStringLiteral("Editor");

// An object layer over an 800 x 600 photo in a view of that size.
struct Layer {
    GraphicsScene scene;
    GraphicsView view{nullptr};
    EditorObjectControlItem* layer = new EditorObjectControlItem(&view);
    Layer()
    {
        view.setScene(&scene);
        view.resize(800, 600);
        scene.setSceneRect(0, 0, 800, 600);
        scene.addItem(layer);
        layer->setImageRect(QRectF(0, 0, 800, 600));
    }
    EditorObjectTextItem* addText(const QString& text)
    {
        auto* item = new EditorObjectTextItem;
        item->setRefSize(QSizeF(800, 600));
        item->setText(text);
        item->setRect(QRectF(-50, -20, 100, 40));
        item->setPos(400, 300);
        layer->addObject(item);
        return item;
    }
};

QString storedState()
{
    return CoConfigStore::stringValue(EditorObjectTextPropFrame::lastStateKey(kCategory));
}

} // namespace

class TestTextPropFrame : public QObject {
    Q_OBJECT
private slots:
    void init() { CoConfigStore::setValue(EditorObjectTextPropFrame::lastStateKey(kCategory), QString()); }
    void newObjectIsCentredText();
    void lastStateIsCompactStyleOnly();
    void unshownFrameKeepsTheStoredState();
    void angleShowsNormalisedWholeDegrees_data();
    void angleShowsNormalisedWholeDegrees();
    void deletedObjectTakesNoChange();
    void sizeGoesToEverySelectedObject_data();
    void sizeGoesToEverySelectedObject();
};

void TestTextPropFrame::newObjectIsCentredText()
{
    Layer l;
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    EditorObjectTextItem* item = frame.addTextObject(l.layer);
    QVERIFY(item);
    QCOMPARE(item->text(), QStringLiteral("Text"));
    QCOMPARE(item->fontSize(), 120.0);
    QCOMPARE(item->pos(), QPointF(400, 300));
    QCOMPARE(l.layer->objectItems(false).size(), 1);
}

void TestTextPropFrame::lastStateIsCompactStyleOnly()
{
    Layer l;
    EditorObjectTextItem* item = l.addText(QStringLiteral("hello"));
    {
        EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
        frame.setItems({item});
    }
    const QString stored = storedState();
    QVERIFY(!stored.isEmpty());
    QVERIFY(!stored.contains(QLatin1Char('\n')));
    const QJsonObject object = QJsonDocument::fromJson(stored.toUtf8()).object();
    QVERIFY(object.contains("fontSize"));
    for (const char* key : {"text", "letterSpacing", "lineSpacing", "keepAspectRatio", "useBackground"})
        QVERIFY2(!object.contains(QLatin1String(key)), key);
}

void TestTextPropFrame::unshownFrameKeepsTheStoredState()
{
    const QString stored = QStringLiteral("{ \"fontSize\": 33 }");
    CoConfigStore::setValue(EditorObjectTextPropFrame::lastStateKey(kCategory), stored);
    Layer l;
    EditorObjectTextItem* item = l.addText(QStringLiteral("shown"));
    auto shown = std::make_unique<EditorObjectTextPropFrame>(kCategory, nullptr, nullptr, false);
    {
        EditorObjectTextPropFrame idle(kCategory, nullptr, nullptr, false);
    }
    QCOMPARE(storedState(), stored);
    shown->setItems({item});
    shown.reset();
    QVERIFY(storedState() != stored);
}

void TestTextPropFrame::angleShowsNormalisedWholeDegrees_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("shown");
    QTest::newRow("190") << 190.0 << -170;
    QTest::newRow("30.7") << 30.7 << 30;
    QTest::newRow("-30.7") << -30.7 << -30;
    QTest::newRow("-190") << -190.0 << 170;
}

void TestTextPropFrame::angleShowsNormalisedWholeDegrees()
{
    QFETCH(double, angle);
    QFETCH(int, shown);
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    QSignalSpy requests(&frame, &EditorObjectTextPropFrame::requestChangeAngle);
    frame.onAngleChanged(angle);
    QCOMPARE(frame.angleBox()->value(), shown);
    // Showing a reported angle asks for no rotation.
    QCOMPARE(requests.count(), 0);
}

void TestTextPropFrame::deletedObjectTakesNoChange()
{
    // A deleted object stays detached for undo: typing afterwards must not reach it.
    Layer l;
    EditorObjectTextItem* item = l.addText(QStringLiteral("one"));
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, false);
    frame.setItems({item});
    l.layer->removeObject(item);
    frame.textEdit()->setPlainText(QStringLiteral("changed"));
    QCOMPARE(item->text(), QStringLiteral("one"));
}

void TestTextPropFrame::sizeGoesToEverySelectedObject_data()
{
    QTest::addColumn<bool>("multi");
    QTest::newRow("one object") << false;
    QTest::newRow("two objects") << true;
}

void TestTextPropFrame::sizeGoesToEverySelectedObject()
{
    QFETCH(bool, multi);
    Layer l;
    EditorObjectTextItem* first = l.addText(QStringLiteral("one"));
    EditorObjectTextItem* second = l.addText(QStringLiteral("two"));
    first->setFontSize(40);
    second->setFontSize(60);
    EditorObjectTextPropFrame frame(kCategory, nullptr, nullptr, multi);
    frame.setItems(multi ? QList<EditorObjectItem*>{first, second} : QList<EditorObjectItem*>{first});
    // The multi frame edits no text and turns no single object.
    QCOMPARE(frame.textEdit()->isEnabled(), !multi);
    QCOMPARE(frame.angleBox() != nullptr, !multi);
    QVERIFY(frame.tagButton()->isHidden() == multi);
    QCOMPARE(frame.sizeBox()->value(), 40);
    QSignalSpy commits(&frame, &EditorObjectTextPropFrame::requestCommitStateChange);
    frame.sizeBox()->setValue(90);
    QCOMPARE(first->fontSize(), 90.0);
    QCOMPARE(second->fontSize(), multi ? 90.0 : 60.0);
    QCOMPARE(commits.count(), 1);
}

QTEST_MAIN(TestTextPropFrame)
#include "tst_textpropframe.moc"
