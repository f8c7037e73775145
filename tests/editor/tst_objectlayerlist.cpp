// The object layer list on a real object layer: rows follow the stacking order, the buttons,
// row drags and the visibility boxes change the layer's group, and delete and duplicate change
// the scene.
#include "TestSupport.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrush.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "editor/objectpanels/EditorObjectLayerFrame.h"
#include "editor/objectpanels/EditorObjectLayer_ItemDelegate.h"
#include "editor/objectpanels/EditorObjectLayer_Model.h"
#include "editor/objectpanels/EditorObjectLayer_TreeView.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QGraphicsItemGroup>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A layer on a 400 x 400 canvas with the objects A (bottom), B and C (top) and its list.
struct Rig {
    // Members are destroyed in reverse order, so the frame goes first, while the layer it was
    // built on still exists. The scene goes last and deletes the layer, which it has owned since
    // addItem().
    GraphicsScene scene;
    GraphicsView view{nullptr};
    EditorObjectControlItem* layer = nullptr;
    QList<EditorObjectItem*> objects;
    std::unique_ptr<EditorObjectLayerFrame> frame;

    // A count of 0 gives an empty list. The accessors a(), b() and c() use at(), so they need a
    // rig of at least three objects.
    explicit Rig(int count = 3)
    {
        view.setScene(&scene);
        scene.setSceneRect(QRectF(0, 0, 400, 400));
        layer = new EditorObjectControlItem(&view);
        scene.addItem(layer);
        layer->setImageRect(QRectF(0, 0, 400, 400));
        layer->activate();
        // The frame is built while the layer is still empty, so the rows the tests see arrive
        // through updates as objects are added, not from an initial fill.
        frame.reset(new EditorObjectLayerFrame(layer));
        frame->resize(220, 400);
        frame->show();
        // With three objects the centres lie at x 100, 180 and 260, and shapes 60 wide leave gaps
        // of 20 between them. The blue part falls by 60 per object and would be negative from the
        // fifth on.
        for (int i = 0; i < count; ++i)
            objects << add(QColor(80 * i, 60, 200 - 60 * i), 100 + 80 * i);
        // Tests start with nothing selected, whatever adding the objects did to the selection.
        layer->clearSelection();
        // Pending show and layout events run here, so that row rectangles can be measured right
        // after construction.
        QCoreApplication::processEvents();
    }

    // The rectangle is centred on the item's origin, so x is the middle of the shape. An x of 100
    // covers 70 to 130 across and 170 to 230 down the canvas.
    EditorObjectItem* add(const QColor& color, double x)
    {
        auto* shape = new EditorObjectShapeItem(QStringLiteral("rect-fill"));
        shape->setBrush(CoBrush(color, QString(), 255));
        shape->setRefSize(QSizeF(400, 400));
        shape->setRect(QRectF(-30, -30, 60, 60));
        shape->setPos(x, 200);
        layer->addObject(shape);
        return shape;
    }

    EditorObjectItem* a() const { return objects.at(0); }
    EditorObjectItem* b() const { return objects.at(1); }
    EditorObjectItem* c() const { return objects.at(2); }
    EditorObjectLayer_TreeView* list() const { return frame->view(); }
    EditorObjectLayer_Model* model() const { return frame->model(); }

    // The objects as the list shows them, top row first.
    QList<EditorObjectItem*> rows() const
    {
        // Reads through the model's public indexes, so comparing this with stack() checks the
        // model against the scene itself.
        QList<EditorObjectItem*> out;
        for (int i = 0; i < model()->rowCount(); ++i)
            out << model()->itemAt(model()->index(i, 0));
        return out;
    }

    // The group's children, the real stacking order, top-most first.
    QList<EditorObjectItem*> stack() const
    {
        // childItems() returns children bottom first, so prepending each one turns the order round
        // to match rows(). The cast is unchecked and relies on the group holding nothing but
        // editor objects.
        QList<EditorObjectItem*> out;
        for (QGraphicsItem* child : layer->objectGroup()->childItems())
            out.prepend(static_cast<EditorObjectItem*>(child));
        return out;
    }

    // The rectangle is in viewport coordinates, which is why the tests send their mouse and drag
    // events to the viewport and not to the list.
    QRect rowRect(int row) const { return list()->visualRect(model()->index(row, 0)); }

    QPoint boxCentre(int row) const
    {
        // The delegate is asked for the box position, so the tests follow it if the box is placed
        // elsewhere in the row.
        auto* delegate = qobject_cast<EditorObjectLayer_ItemDelegate*>(list()->itemDelegate());
        return delegate->checkBoxRect(rowRect(row)).center();
    }

    // The buttons argument is the state after the event: the left button for a press or a drag
    // move, none for a release. A move reports no button of its own, as Qt expects.
    void mouse(QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, list()->viewport()->mapToGlobal(pos),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        // sendEvent() delivers at once, so a test can check the result on the next line.
        QCoreApplication::sendEvent(list()->viewport(), &event);
    }

    // Plays a drag by sending its events directly, without the blocking loop of a real QDrag. The
    // mime data must outlive both events, since they only keep a pointer to it.
    void drop(const QByteArray& payload, const QPoint& pos)
    {
        QMimeData mime;
        mime.setData(QLatin1String(EditorObjectLayer_Model::MimeType), payload);
        // Drops go to the widget that accepted the drag's entry.
        QDragEnterEvent enter(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list()->viewport(), &enter);
        // A failed check returns from this helper only and the caller runs on. Its own count of
        // move signals then fails, because no drop was sent.
        QVERIFY(enter.isAccepted());
        QDropEvent event(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list()->viewport(), &event);
    }
};

} // namespace

// Tests that need a layer build their own Rig, so no selection or stacking order carries over from
// one to the next. What they share is the registration done in initTestCase().
class TestObjectLayerList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Lets QSignalSpy store object pointers among the signal arguments, which
        // contextMenuNamesTheObject() reads back.
        qRegisterMetaType<EditorObjectItem*>();
        // If the bundle cannot be registered, this check fails and Qt Test runs none of the tests.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    }

    void rowsListTheTopMostFirst()
    {
        Rig rig;
        QCOMPARE(rig.rows(), (QList<EditorObjectItem*>{rig.c(), rig.b(), rig.a()}));
        QCOMPARE(rig.model()->data(rig.model()->index(0, 0), Qt::DisplayRole).toString(), rig.c()->titleText());
        const QImage icon = rig.model()->data(rig.model()->index(0, 0), Qt::DecorationRole).value<QImage>();
        QVERIFY(!icon.isNull());
        // With rows 0 to 2, row 7 must give an invalid index and not one that points at nothing.
        QCOMPARE(rig.model()->index(7, 0), QModelIndex());
        QVERIFY(!rig.model()->data(rig.model()->index(0, 0), Qt::ToolTipRole).isValid());
        QVERIFY(rig.model()->flags(rig.model()->index(1, 0)) & Qt::ItemIsDragEnabled);
        QCOMPARE(rig.model()->indexOfItem(rig.b()).row(), 1);

        // The layer restacking by itself rebuilds the rows.
        rig.layer->moveObjectToLayer(rig.a(), 2);
        QCOMPARE(rig.rows(), (QList<EditorObjectItem*>{rig.a(), rig.c(), rig.b()}));
        QCOMPARE(rig.rows(), rig.stack());
    }

    void dragPayloadIsTheRowNumber()
    {
        Rig rig;
        // mimeData() hands over a new object that the caller owns. Row 2 is A, and its payload is
        // the row as decimal text, the same form the drop tests feed in.
        std::unique_ptr<QMimeData> mime(rig.model()->mimeData({rig.model()->index(2, 0)}));
        QCOMPARE(mime->data(QLatin1String(EditorObjectLayer_Model::MimeType)), QByteArray("2"));
    }

    void buttonsRestackTheGroup_data()
    {
        // The object column indexes Rig::objects, where 0 is A. The order column reads top first
        // and starts from CBA, so moving B forward swaps it with C and gives BCA.
        QTest::addColumn<int>("object");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("order");
        QTest::newRow("B forward goes on top") << 1 << "forward" << "BCA";
        QTest::newRow("B backward goes to the bottom") << 1 << "backward" << "CAB";
        QTest::newRow("A forward passes B") << 0 << "forward" << "CAB";
        QTest::newRow("C backward passes B") << 2 << "backward" << "BCA";
    }

    void buttonsRestackTheGroup()
    {
        QFETCH(int, object);
        QFETCH(QString, button);
        QFETCH(QString, order);
        Rig rig;
        // Selecting in the layer has to move the list's current row as well, since no row is
        // clicked before the button is.
        rig.layer->selectItem(rig.objects.at(object), true);
        QCOMPARE(rig.list()->currentIndex(), rig.model()->indexOfItem(rig.objects.at(object)));
        (button == "forward" ? rig.frame->forwardButton() : rig.frame->backwardButton())->click();
        // Each object becomes a letter by its place in Rig::objects. An object not found there has
        // index -1 and shows up as "@", so a stray item fails the comparison.
        QString names;
        for (EditorObjectItem* item : rig.stack())
            names += QChar('A' + rig.objects.indexOf(item));
        QCOMPARE(names, order);
        QCOMPARE(rig.rows(), rig.stack());
        // The current row follows the object, not the row number: B moved forward goes from row 1
        // to row 0 and stays current.
        QCOMPARE(rig.list()->currentIndex(), rig.model()->indexOfItem(rig.objects.at(object)));
    }

    void buttonStatesFollowTheCurrentRow()
    {
        Rig rig;
        // C is on top and cannot go further forward; below, A is at the bottom and cannot go
        // further back.
        rig.layer->selectItem(rig.c(), true);
        QVERIFY(!rig.frame->forwardButton()->isEnabled());
        QVERIFY(rig.frame->backwardButton()->isEnabled());
        QVERIFY(rig.frame->deleteButton()->isEnabled());
        rig.layer->selectItem(rig.a(), true);
        QVERIFY(rig.frame->forwardButton()->isEnabled());
        QVERIFY(!rig.frame->backwardButton()->isEnabled());
        QVERIFY(rig.frame->mergeButton()->isEnabled());

        // With no objects there is no row to act on, so all five buttons must be disabled.
        Rig empty(0);
        QCOMPARE(empty.model()->rowCount(), 0);
        for (CoIconButton* button : {empty.frame->deleteButton(), empty.frame->duplicateButton(),
                                     empty.frame->forwardButton(), empty.frame->backwardButton(),
                                     empty.frame->mergeButton()})
            QVERIFY(!button->isEnabled());
    }

    void mergeAsksTheHost()
    {
        Rig rig;
        QSignalSpy merge(rig.frame.get(), &EditorObjectLayerFrame::mergeRequested);
        // click() does nothing on a disabled button, so the single signal also shows that merging
        // is possible without selecting an object first.
        rig.frame->mergeButton()->click();
        QCOMPARE(merge.count(), 1);
    }

    void droppingARowRestacks_data()
    {
        // A targetRow of -1 stands for the empty area below the rows. The destination is the row
        // number the list sends with moveRequested.
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("targetRow");
        QTest::addColumn<int>("where"); // 1 upper half, 2 lower half, 0 below the last row
        QTest::addColumn<int>("destination");
        QTest::addColumn<QString>("rows");
        // Below row 2 means insert position 3. The dragged row 0 lies above that and leaves a gap
        // when taken out, so the destination is 3 - 1 = 2.
        QTest::newRow("C onto the lower half of A goes to the bottom") << QByteArray("0") << 2 << 2 << 2 << "BAC";
        QTest::newRow("C below the last row goes to the bottom") << QByteArray("0") << -1 << 0 << 2 << "BAC";
        QTest::newRow("A onto the upper half of C goes on top") << QByteArray("2") << 0 << 1 << 0 << "ACB";
        QTest::newRow("B onto the upper half of itself stays") << QByteArray("1") << 1 << 1 << 1 << "CBA";
        // The signal is sent even for a bad payload, and it is the rows that must not change. Read
        // as row 0, "x" would give destination 2; the expected 3 shows that it is not.
        QTest::newRow("a payload that is no number moves nothing") << QByteArray("x") << 2 << 2 << 3 << "CBA";
        QTest::newRow("a row past the end moves nothing") << QByteArray("7") << 2 << 2 << 3 << "CBA";
        // -1 is less than the insert position 3, so the destination is lowered to 2 as for a row
        // above, yet nothing may move.
        QTest::newRow("a negative row moves nothing") << QByteArray("-1") << 2 << 2 << 2 << "CBA";
    }

    void droppingARowRestacks()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, targetRow);
        QFETCH(int, where);
        QFETCH(int, destination);
        QFETCH(QString, rows);
        Rig rig;
        QPoint pos;
        if (targetRow < 0) {
            pos = QPoint(20, rig.rowRect(2).bottom() + 20);
        } else {
            const QRect r = rig.rowRect(targetRow);
            // A quarter of the height in from the edge keeps the point well inside the intended
            // half, whatever the row height is.
            pos = QPoint(r.center().x(), where == 1 ? r.top() + r.height() / 4 : r.bottom() - r.height() / 4);
        }
        QSignalSpy moves(rig.list(), &EditorObjectLayer_TreeView::moveRequested);
        rig.drop(payload, pos);
        QCOMPARE(moves.count(), 1);
        QCOMPARE(moves.first().at(1).toInt(), destination);
        QString names;
        for (EditorObjectItem* item : rig.rows())
            names += QChar('A' + rig.objects.indexOf(item));
        QCOMPARE(names, rows);
        // The list and the group must agree after the drop, also when the drop changed nothing.
        QCOMPARE(rig.rows(), rig.stack());
    }

    void dragMovePlacesTheIndicator_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("lower");
        QTest::newRow("upper half of the first row: above it") << 0 << false;
        QTest::newRow("lower half of the middle row: below it") << 1 << true;
    }

    void dragMovePlacesTheIndicator()
    {
        QFETCH(int, row);
        QFETCH(bool, lower);
        Rig rig;
        QMimeData mime;
        mime.setData(QLatin1String(EditorObjectLayer_Model::MimeType), "2");
        const QRect r = rig.rowRect(row);
        const QPoint pos(r.center().x(), lower ? r.bottom() - r.height() / 4 : r.top() + r.height() / 4);
        QDragEnterEvent enter(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rig.list()->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(pos, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rig.list()->viewport(), &move);
        QVERIFY(move.isAccepted());
        // The indicator is a line: a rectangle of height 0 on the row's top edge for above, or on
        // its bottom edge for below.
        QCOMPARE(rig.list()->dropIndicator(), QRect(r.left(), lower ? r.bottom() : r.top(), r.width(), 0));
        // Leaving ends the drag without a drop, so the order must be as before.
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(rig.list()->viewport(), &leave);
        // Nothing moved.
        QCOMPARE(rig.rows(), (QList<EditorObjectItem*>{rig.c(), rig.b(), rig.a()}));
    }

    void dropIndicatorPositions_data()
    {
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("where");
        // A row from y 10 to 41 (QRect bottom 41), centre 25.
        QTest::newRow("one pixel below the top: above") << 11 << 1;
        QTest::newRow("upper half: above") << 20 << 1;
        QTest::newRow("lower half: below") << 30 << 2;
        QTest::newRow("one pixel above the bottom: below") << 40 << 2;
        QTest::newRow("far below: below") << 60 << 2;
        QTest::newRow("far above: above") << 0 << 1;
    }

    void dropIndicatorPositions()
    {
        QFETCH(int, y);
        QFETCH(int, where);
        // The results 1 and 2 equal Qt's AboveItem and BelowItem. Points outside the row count
        // towards the nearer side, so y 60 is below and y 0 is above.
        QCOMPARE(EditorObjectLayer_TreeView::dropIndicatorPosition(QPoint(50, y), QRect(0, 10, 100, 32)), where);
    }

    void titleChangesUpdateTheirRow()
    {
        Rig rig;
        auto* text = new EditorObjectTextItem;
        text->setText(QStringLiteral("Hello"));
        text->setRefSize(QSizeF(400, 400));
        text->setRect(QRectF(-50, -20, 100, 40));
        text->setPos(200, 100);
        rig.layer->addObject(text);
        // A newly added object goes on top of the stack and so takes row 0.
        QCOMPARE(rig.model()->itemAt(rig.model()->index(0, 0)), text);
        // The spy starts after the object is added, so only signals from the title change are
        // counted.
        QSignalSpy changed(rig.model(), &QAbstractItemModel::dataChanged);
        text->setText(QStringLiteral("World"));
        QVERIFY(changed.count() >= 1);
        QCOMPARE(rig.model()->data(rig.model()->index(0, 0)).toString(), text->titleText());
        // The comparison before this would also pass if both sides still held the old title; this
        // check rules that out.
        QVERIFY(text->titleText().contains(QStringLiteral("World")));
    }

    void foreignDragIsRefused()
    {
        Rig rig;
        QMimeData mime;
        // "0" would be a valid row, but it is offered as plain text. The mime type decides whether
        // a drag is accepted, not the content.
        mime.setText(QStringLiteral("0"));
        QDragEnterEvent event(rig.rowRect(0).center(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(rig.list()->viewport(), &event);
        QVERIFY(!event.isAccepted());
    }

    void boxDragHidesEveryRowTouched()
    {
        Rig rig;
        QSignalSpy menus(rig.list(), &EditorObjectLayer_TreeView::menuClicked);
        rig.mouse(QEvent::MouseButtonPress, rig.boxCentre(0), Qt::LeftButton);
        // The press on a visible object's box hides it and sets the mode that the rest of the drag
        // applies to the rows it reaches.
        QCOMPARE(rig.list()->boxMode(), 1);
        QVERIFY(!rig.c()->isVisible());
        rig.mouse(QEvent::MouseMove, rig.boxCentre(1), Qt::LeftButton);
        // A second move inside the same row must not act on it again, which is why three signals
        // are expected after one press and three moves.
        rig.mouse(QEvent::MouseMove, rig.boxCentre(1) + QPoint(0, 1), Qt::LeftButton);
        rig.mouse(QEvent::MouseMove, rig.boxCentre(2), Qt::LeftButton);
        rig.mouse(QEvent::MouseButtonRelease, rig.boxCentre(2), Qt::NoButton);
        QCOMPARE(rig.list()->boxMode(), 0);
        QCOMPARE(menus.count(), 3);
        for (EditorObjectItem* item : rig.objects)
            QVERIFY(!item->isVisible());
        // Hidden objects cannot be selected: the last one touched is the current row.
        QVERIFY(rig.layer->selectedItems().isEmpty());
        QCOMPARE(rig.list()->currentIndex().row(), 2);

        // A press on a hidden object's box shows it again.
        rig.mouse(QEvent::MouseButtonPress, rig.boxCentre(1), Qt::LeftButton);
        rig.mouse(QEvent::MouseButtonRelease, rig.boxCentre(1), Qt::NoButton);
        QVERIFY(rig.b()->isVisible());
        // Showing the object also selects it, which was not possible while it was hidden.
        QCOMPARE(rig.layer->selectedItems(), QList<EditorObjectItem*>{rig.b()});
    }

    void clicksSelectAndClear()
    {
        Rig rig;
        // 40 pixels in from the left edge the click selects the row and leaves the object's
        // visibility alone.
        const QPoint onRow(rig.rowRect(1).left() + 40, rig.rowRect(1).center().y());
        QTest::mouseClick(rig.list()->viewport(), Qt::LeftButton, {}, onRow);
        QCOMPARE(rig.layer->selectedItems(), QList<EditorObjectItem*>{rig.b()});
        QCOMPARE(rig.list()->currentIndex().row(), 1);

        rig.layer->setObjectVisible(rig.a(), false);
        const QPoint onHidden(rig.rowRect(2).left() + 40, rig.rowRect(2).center().y());
        QTest::mouseClick(rig.list()->viewport(), Qt::LeftButton, {}, onHidden);
        QVERIFY(!rig.layer->selectedItems().contains(rig.a()));
        // Clicking a hidden object's row still makes it current, although the layer does not
        // select the object. Current row and selection can therefore differ.
        QCOMPARE(rig.list()->currentIndex().row(), 2);

        // Only a press is sent, so clearing the current row must not wait for the release.
        QTest::mousePress(rig.list()->viewport(), Qt::LeftButton, {}, QPoint(20, rig.rowRect(2).bottom() + 30));
        QVERIFY(!rig.list()->currentIndex().isValid());
        QVERIFY(!rig.frame->deleteButton()->isEnabled());
    }

    void deleteAndDuplicateChangeTheScene()
    {
        Rig rig;
        rig.layer->selectItem(rig.b(), true);
        rig.frame->duplicateButton()->click();
        QCOMPARE(rig.layer->objectItems(false).size(), 4);
        // value(0) gives a null pointer when nothing is selected, which the next check catches
        // before the copy is used.
        EditorObjectItem* copy = rig.layer->selectedItems().value(0);
        QVERIFY(copy && !rig.objects.contains(copy));
        QCOMPARE(copy->scene(), &rig.scene);
        QCOMPARE(rig.model()->rowCount(), 4);
        // The copy becomes current, so the delete button clicked next removes the copy and not B.
        QCOMPARE(rig.list()->currentIndex(), rig.model()->indexOfItem(copy));

        rig.frame->deleteButton()->click();
        // The pointer is still used after the delete, so this relies on deleting to take the
        // object out of the scene without freeing it at once.
        QCOMPARE(copy->scene(), nullptr);
        QCOMPARE(rig.layer->objectItems(false), (QList<EditorObjectItem*>{rig.a(), rig.b(), rig.c()}));
        QCOMPARE(rig.model()->rowCount(), 3);
        QVERIFY(!rig.model()->indexOfItem(copy).isValid());
    }

    void contextMenuNamesTheObject()
    {
        Rig rig;
        QSignalSpy menu(rig.frame.get(), &EditorObjectLayerFrame::contextMenuRequested);
        const QPoint at(rig.rowRect(0).left() + 40, rig.rowRect(0).center().y());
        // The signal is emitted directly in place of a real right click. Its position is in
        // viewport coordinates, and the frame must pass it on in global ones.
        emit rig.list()->customContextMenuRequested(at);
        QCOMPARE(menu.count(), 1);
        QCOMPARE(menu.first().at(0).toPoint(), rig.list()->viewport()->mapToGlobal(at));
        QCOMPARE(menu.first().at(1).value<EditorObjectItem*>(), rig.c());
        // Asking for the menu also selects the object under the pointer, though nothing was
        // selected before.
        QCOMPARE(rig.layer->selectedItems(), QList<EditorObjectItem*>{rig.c()});
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included after it.
QTEST_MAIN(TestObjectLayerList)
#include "tst_objectlayerlist.moc"
