/*
 * Exercises the object property dialog of the editor through its widgets, commands and slots, and
 * checks what reaches the layer, the clipboard, the config store and the template database. A case
 * builds a small canvas with its dialog, a whole editor page, or a bare frame or popup; it selects
 * objects, calls refresh() so the dialog follows the selection, then clicks or runs a command.
 * Menus and modal dialogs hold up the call that opens them, so their answer is put on a timer
 * beforehand. The clipboard, config store, toast holder, resource path, application font and
 * template database outlive a case, so cases reset or seed what they depend on. The screenshot
 * case starts this same program again as a child on a virtual screen, and main() sends that run to
 * runChild().
 */
#include "EditorPageFixture.h"
#include "TestSupport.h"

#include "browser/explorer/ShowInFinderDialog.h"
#include "common/dialogs/ImageQualityDialog.h"
#include "common/dialogs/ImageQualityOptionFrame.h"
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/CoColorButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/shell/UserSetDatabase.h"
#include "common/widgets/ArrowTypeComboBox.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/LineCapComboBox.h"
#include "common/widgets/LinePatternComboBox.h"
#include "common/widgets/LineSegmentTypeComboBox.h"
#include "editor/json/JsonConverter.h"
#include "editor/mask/MaskClipboard.h"
#include "editor/objectpanels/EditorObjectBrushPopup.h"
#include "editor/objectpanels/EditorObjectGlassPropFrame.h"
#include "editor/objectpanels/EditorObjectImagePropFrame.h"
#include "editor/objectpanels/EditorObjectPropertyDialog.h"
#include "editor/objectpanels/EditorObjectShapePropFrame.h"
#include "editor/objectpanels/EditorObjectShapeVectorListPopup.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/objectpanels/EditorObjectParamFrame.h"
#include "editor/objectpanels/EditorObjectTextPropFrame.h"
#include "editor/objectpanels/UserSetListPopup.h"
#include "editor/objectpanels/UserSetListView.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectGlassItem.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "editor/shell/modes/EditorObjectMode.h"
#include "editor/project/ProjectLimits.h"
#include "editor/project/ProjectReader.h"
#include "image/Holder.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QClipboard>
#include <QGraphicsRectItem>
#include <QMimeData>
#include <QInputDialog>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QScreen>
#include <QApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <memory>

namespace {

// An object layer on a canvas of the given size with its dialog; every change is recorded as
// the editor does.
struct Rig {
    // Declared first and so destroyed last, because members go in reverse order. It takes
    // ownership of the layer in addItem(), which means the layer and the objects on it live until
    // the view and the dialog are gone.
    GraphicsScene scene;
    GraphicsView view{nullptr};
    IMG::Holder holder;
    // Borrowed from the scene once it has been added there; nothing in the Rig deletes it.
    EditorObjectControlItem* layer = nullptr;
    std::unique_ptr<EditorObjectPropertyDialog> dialog;

    // One size serves as scene rectangle, layer image rectangle and photo size, so a scene
    // coordinate is also a photo pixel. The positions and mask pixels expected by the cases rely
    // on this. The group goes to the dialog, and cases pass another one to act as a different
    // host.
    explicit Rig(const QSizeF& canvas = QSizeF(1000, 1000), const QString& group = QStringLiteral("Editor"))
    {
        view.setScene(&scene);
        scene.setSceneRect(QRectF(QPointF(0, 0), canvas));
        layer = new EditorObjectControlItem(&view);
        scene.addItem(layer);
        layer->setImageRect(QRectF(QPointF(0, 0), canvas));
        QImage photo(canvas.toSize(), QImage::Format_ARGB32_Premultiplied);
        photo.fill(QColor(90, 120, 150));
        holder.setImage(photo);
        layer->setImageHolder(&holder);
        // The layer is sender and context object at once, so the connection ends together with the
        // layer.
        QObject::connect(layer, &EditorObjectControlItem::stateChanged, layer, [this] { layer->saveState(); });
        dialog.reset(new EditorObjectPropertyDialog(layer, group, nullptr, nullptr));
    }
    // The dialog was built on the layer pointer, so it has to go while the scene still holds the
    // layer. Resetting it here keeps that order even if the members are rearranged.
    ~Rig() { dialog.reset(); }

    // Kinds other than text, image and glass are taken as a shape type and handed to the shape
    // item as they are, for example "arrow", "line" or "ellipse-fill"; "shape" is short for
    // "rect-fill". The returned object is on the layer already, so callers do not delete it.
    EditorObjectItem* add(const QString& kind, double x = 500, double y = 500)
    {
        EditorObjectItem* item = nullptr;
        if (kind == QLatin1String("text")) {
            auto* text = new EditorObjectTextItem;
            text->setText(QStringLiteral("Hello"));
            item = text;
        } else if (kind == QLatin1String("image")) {
            auto* image = new EditorObjectImageItem;
            // Twice as wide as high and uneven to the canvas on purpose of the zoom cases: they
            // compute their expected sizes from 200 x 100.
            QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
            picture.fill(QColor(200, 40, 40));
            image->setImage(picture);
            item = image;
        } else if (kind == QLatin1String("glass")) {
            item = new EditorObjectGlassItem(&holder);
        } else {
            auto* shape = new EditorObjectShapeItem(kind == QLatin1String("shape") ? QStringLiteral("rect-fill") : kind);
            // Full opacity matters to the mask cases, which expect a coverage of 255 inside the
            // shape.
            shape->setBrush(CoBrush(QColor(255, 0, 0), QString(), 255));
            item = shape;
        }
        item->setRefSize(layer->imageRect().size());
        // The rectangle is centred on the object's origin, so x and y name its middle. With the
        // default position it covers 450 to 550 on both axes.
        item->setRect(QRectF(-50, -50, 100, 100));
        item->setPos(x, y);
        layer->addObject(item);
        return item;
    }

    void select(const QList<EditorObjectItem*>& items)
    {
        // The loop below passes false so that a newly selected object joins those before it; the
        // cases with several objects depend on that. An empty list leaves nothing selected. The
        // dialog is not told here: callers follow up with refresh().
        layer->clearSelection();
        for (EditorObjectItem* item : items)
            layer->selectItem(item, false);
    }
};

QImage flatPicture(int width, int height, const QColor& colour)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    return picture;
}

// An editor page whose floating property dialog shows a picture object it added; open() and
// focusCanvas() fail the test (QTest::currentTestFailed()) at the first step that does not come.
struct DialogPage {
    EditorPageFixture f{flatPicture(600, 400, QColor(90, 120, 150))};
    // These four pointers are null until open() has filled them, and they belong to the editor
    // page, so nothing here deletes them.
    EditorObjectPropertyDialog* dialog = nullptr;
    EditorObjectItem* item = nullptr;
    EditorObjectControlItem* layer = nullptr;
    QWidget* canvas = nullptr;

    // A failed QVERIFY returns from this function alone and the calling test would carry on with
    // null pointers. Callers therefore ask QTest::currentTestFailed() straight after it.
    void open()
    {
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        f.area()->topFrame()->setCurrentIndex(1);
        dialog = f.area()->topFrame()->objectMode()->ensurePropertyDialog();
        item = dialog->addImageObjectFromImage(flatPicture(80, 60, QColor(200, 40, 40)));
        QVERIFY(item);
        // There is no refresh() here: adding the picture has to bring up the dialog with its image
        // frame by itself. That may take some turns of the event loop, hence the repeated check.
        QTRY_VERIFY(dialog->isVisible() && dialog->imageFrame()->isVisible());
        layer = f.area()->objectItem();
        canvas = layer->view();
    }
    // The page active, the keys on its canvas.
    void focusCanvas()
    {
        // Activation is answered by the window system at some later moment, and
        // QApplication::focusWidget() speaks for the active window. Setting the focus before the
        // page is active would make the comparison below depend on timing.
        f.page.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &f.page);
        canvas->setFocus();
        QCOMPARE(QApplication::focusWidget(), canvas);
    }
};

// Searches depth first and returns the first match, or null when there is none. An action that
// opens a submenu is searched but not matched itself. Without an argument any entry with the
// command will do; with one the sub-command is compared as a number, so the int 5 finds an entry
// holding 5.0. The values used here, such as -2, 0.5 and 5, are exact as doubles, so plain
// equality is enough.
QAction* findCommand(QMenu* menu, const QString& command, const QVariant& argument = QVariant())
{
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            if (QAction* found = findCommand(action->menu(), command, argument))
                return found;
        } else if (action->property("_ctx_cmd").toString() == command &&
                   (!argument.isValid() || action->property("_ctx_subcmd").toDouble() == argument.toDouble())) {
            return action;
        }
    }
    return nullptr;
}

// The menu as text: commands by "_ctx_cmd", "-" for a heading, "|" for a separator and a
// submenu as its distinct commands in brackets.
QString menuText(QMenu* menu)
{
    QStringList parts;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            parts << QStringLiteral("|");
        } else if (action->menu() && findCommand(action->menu(), "texttag")) {
            // Tested before the general submenu case because findCommand() looks through nested
            // levels too. However many tags there are and however they are grouped, the expected
            // rows just say "[texttag]".
            parts << QStringLiteral("[texttag]");
        } else if (action->menu()) {
            QStringList inner;
            for (QAction* sub : action->menu()->actions()) {
                const QString cmd = sub->isSeparator() ? QStringLiteral("|") : sub->property("_ctx_cmd").toString();
                // Runs of one command collapse into one word, so three anchor entries, a separator
                // and three more read "anchor | anchor". Entries without a command are left out.
                if (!cmd.isEmpty() && (inner.isEmpty() || inner.last() != cmd))
                    inner << cmd;
            }
            parts << QStringLiteral("[") + inner.join(QLatin1Char(' ')) + QStringLiteral("]");
        } else {
            const QString cmd = action->property("_ctx_cmd").toString();
            // An entry that carries no command is taken for a heading, which is why "-" in the
            // expected rows stands for a place and not for a particular text.
            parts << (cmd.isEmpty() ? QStringLiteral("-") : cmd);
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Enabled top-level entries (a submenu by its first command, in brackets).
QString enabledText(QMenu* menu)
{
    QStringList parts;
    for (QAction* action : menu->actions()) {
        // A submenu is judged by its own entry in the parent menu; whether the entries inside it
        // are enabled is not looked at.
        if (action->isSeparator() || !action->isEnabled())
            continue;
        if (action->menu() && findCommand(action->menu(), "texttag")) {
            parts << QStringLiteral("[texttag]");
        } else if (action->menu()) {
            const QList<QAction*> subs = action->menu()->actions();
            // A submenu with no entries would give "[]" here instead of reading past an empty
            // list.
            parts << QStringLiteral("[") + (subs.isEmpty() ? QString() : subs.first()->property("_ctx_cmd").toString()) +
                         QStringLiteral("]");
        } else {
            // A heading has no command, so an enabled one would add an empty part and leave a
            // double space in the text. The expected texts thereby also check that headings are
            // switched off.
            parts << action->property("_ctx_cmd").toString();
        }
    }
    return parts.join(QLatin1Char(' '));
}


// screenshot() passes this switch to the child process and main() looks for the same one, so both
// have to use this constant.
const char* const ChildSwitch = "--under-xvfb";

// A magnifier folder whose two thumbnails are plain green squares.
bool writeGreenMagnifierFolder(const QString& base)
{
    // The folders below base repeat the layout the magnifier frame looks for under the external
    // resource path. The function gives up with false at the first file it cannot write, and the
    // child then exits with an error instead of taking a picture of an empty list.
    const QString root = base + "/res/object/magnifier";
    QDir().mkpath(root + "/free");
    QFile ini(root + "/category.ini");
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    // A thumbnail is listed under the category whose prefix begins its name. Without this entry
    // the two "basic" pictures would belong nowhere and be left out of the list.
    ini.write("[basic]\ntitle=Basic\nprefix=basic\n");
    ini.close();
    // One thumbnail has 48 x 48 = 2304 pixels. The screenshot case wants more than 3000 green
    // ones, so at this size a single thumbnail is not enough to pass.
    QImage thumb(48, 48, QImage::Format_ARGB32);
    thumb.fill(QColor(0, 255, 0));
    return thumb.save(root + "/free/basic-01-t.png") && thumb.save(root + "/free/basic-02-t.png");
}

// NAME and VALUE of the stored text templates, read from the store's file through a
// connection of the test's own.
QList<QPair<QString, QString>> storedTemplates()
{
    QList<QPair<QString, QString>> rows;
    {
        // A connection name of its own keeps the default connection, and any other the program has
        // opened, as it is. The braces around this part end the lives of db and q before the
        // connection is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(UserSetDatabase::databasePath());
        // A store that cannot be opened or queried gives an empty list, which the caller notices
        // because it compares the number of rows first.
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT NAME, VALUE FROM USERSET WHERE TYPE = 1 ORDER BY SEQ")))
                while (q.next())
                    rows.append({q.value(0).toString(), q.value(1).toString()});
            db.close();
        }
    }
    // Has to stay outside the braces: Qt warns that a connection is still in use, and its queries
    // stop working, when it is removed while a QSqlDatabase or QSqlQuery on it is alive.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

// Types name into the next input dialog and accepts it; proposed receives what it offered.
void answerInputDialog(const QString& name, QString* proposed)
{
    // Has to be called before the command that opens the dialog, since that command does not
    // return until the dialog is closed. The timer then fires inside the dialog's own event loop.
    // The string behind proposed has to stay alive until then.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, name, proposed] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        // No dialog yet, or a modal window of another kind: try again at the next tick.
        if (!dialog)
            return;
        // Stopped before the dialog is answered, so that one call answers one dialog and a later
        // input dialog is left to the next call.
        timer->stop();
        timer->deleteLater();
        *proposed = dialog->textValue();
        // Overwrites the offered text, so the line above has to read it first.
        dialog->setTextValue(name);
        dialog->accept();
    });
    timer->start();
}

// Sends a text template the way a template list does: the target rides along in "_item".
class TemplateSource : public QObject {
    Q_OBJECT
signals:
    // value is the template as JSON. options names the parts to apply as words in one string, for
    // example "style,position".
    void chosen(QString value, QVariant options);
};

// A picture of zeros the size of the object limit's share, on pages the system gives only when
// written: the limits count it whole while the test holds next to none of it.
struct ZeroPicture {
    // Owned by this struct. The QImage below is laid over the buffer without copying it or taking
    // it over, so an image taken from here may be used only as long as the ZeroPicture exists.
    uchar* data = nullptr;
    // Stays null when the memory cannot be had; the cases check isNull() before they go on.
    QImage image;
    ZeroPicture(int width, int height, QImage::Format format = QImage::Format_ARGB32_Premultiplied)
    {
        // Computed in 64 bits. A picture of 16384 x 16384 at four bytes has 65,536 bytes a line
        // and 1,073,741,824 bytes in all, and callers go near that size with eight-byte pixels
        // too.
        const qint64 bytesPerLine = qint64(width) * (QImage::toPixelFormat(format).bitsPerPixel() / 8);
        // calloc is what makes the picture cheap: for a block this large the system hands out
        // pages that already read as zero. Filling the image by hand would touch each page and
        // really use the memory.
        data = static_cast<uchar*>(std::calloc(size_t(bytesPerLine * height), 1));
        if (data)
            image = QImage(data, width, height, int(bytesPerLine), format);
    }
    // image still points at the buffer here, but a QImage over foreign memory leaves that memory
    // alone when it is destroyed, so freeing it first does no harm.
    ~ZeroPicture() { std::free(data); }
};

// The words of a refusal for the object limit, as the user reads them.
QString objectLimitWords(qint64 adding, qint64 held)
{
    // Megabytes of 1,000,000 bytes with one decimal, written in the user's locale: 1,441,792,000
    // bytes read "1,441.8" in English.
    const auto mb = [](qint64 bytes) { return QLocale().toString(double(bytes) / 1e6, 'f', 1); };
    return QCoreApplication::translate("EditorObjectControlItem", "object/pixelsfull")
        .arg(mb(adding), mb(held), mb(ProjectLimits::MaxObjectBytes));
}

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot ending in "_data"
// supplies the rows for the slot of the same name. A test starts again from scratch for each of
// its rows, so a Rig made inside it is new for each row as well.
class TestObjectDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Titles and messages are compared as English text, so the language is loaded from the
        // source tree and does not depend on the machine's settings.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
        // translate() gives back the key itself when it finds no translation. A result that still
        // begins with "object/" means the language did not load, and failing here says so once
        // instead of in many title comparisons later.
        QVERIFY(!QCoreApplication::translate("EditorObjectPropertyDialog", "object/nobjectsfmt").startsWith(QLatin1String("object/")));
    }

    // Objects of one kind get a frame for several objects and their number in the title; a mixed
    // selection gets neither, yet refresh() still returns true and the dialog stays up. The empty
    // selection is the one row where it returns false.
    void selectionDecidesFrameAndTitle_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("help");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a text and a shape: the plain select title and no frame")
            << "text,shape" << "Select" << "none" << "" << true;
        QTest::newRow("an image, a shape and a text: the plain select title")
            << "image,shape,text" << "Select" << "none" << "" << true;
        QTest::newRow("three texts: the multi-text frame titled by the first")
            << "text,text,text" << "Text  (3 objects)" << "multitext" << "editor_text" << true;
        QTest::newRow("two shapes: the multi-shape frame") << "shape,shape" << "Select  (2 objects)" << "multishape" << ""
                                                           << true;
        QTest::newRow("two images: the multi-image frame") << "image,image" << "Image  (2 objects)" << "multiimage" << ""
                                                           << true;
        QTest::newRow("one text: the text frame with its help") << "text" << "Text" << "text" << "editor_text" << true;
        QTest::newRow("one magnifier: the magnifier frame") << "glass" << "Magnifier" << "glass" << "editor_magnifier"
                                                            << true;
        QTest::newRow("one image: the image frame") << "image" << "Image" << "image" << "" << true;
        QTest::newRow("nothing selected: nothing to show") << "" << "" << "none" << "" << false;
    }

    void selectionDecidesFrameAndTitle()
    {
        QFETCH(QString, kinds);
        QFETCH(QString, title);
        QFETCH(QString, frame);
        QFETCH(QString, help);
        QFETCH(bool, shown);
        Rig rig;
        QList<EditorObjectItem*> items;
        // Skipping empty parts matters for the row with no objects: splitting "" would otherwise
        // give one empty kind, and add() would make a shape of it.
        for (const QString& kind : kinds.split(QLatin1Char(','), Qt::SkipEmptyParts))
            items << rig.add(kind);
        rig.select(items);
        QCOMPARE(rig.dialog->refresh(), shown);
        QCOMPARE(rig.dialog->isVisible(), shown);
        if (!shown)
            return;
        QCOMPARE(rig.dialog->titleButton()->text(), title);
        QCOMPARE(rig.dialog->helpId(), help);
        // The frames are of different classes, so the casts give the conditional one common type.
        // "none" falls through to null, which is what visibleFrame() has to return when no frame
        // is shown.
        QWidget* expected = frame == "text"         ? static_cast<QWidget*>(rig.dialog->textFrame())
                            : frame == "image"      ? static_cast<QWidget*>(rig.dialog->imageFrame())
                            : frame == "glass"      ? static_cast<QWidget*>(rig.dialog->glassFrame())
                            : frame == "multitext"  ? static_cast<QWidget*>(rig.dialog->multiTextFrame())
                            : frame == "multishape" ? static_cast<QWidget*>(rig.dialog->multiShapeFrame())
                            : frame == "multiimage" ? static_cast<QWidget*>(rig.dialog->multiImageFrame())
                                                    : nullptr;
        QCOMPARE(rig.dialog->visibleFrame(), expected);
        if (frame == "multitext")
            QCOMPARE(rig.dialog->multiTextFrame()->items().size(), 3);
    }

    // The docked panel keeps one width whatever is selected and whichever group is open, so
    // the canvas beside it never moves sideways.
    void thePanelKeepsItsWidth()
    {
        // The program's own font size.
        const QFont before = QApplication::font();
        // Text widths feed into the panel's width, so the case measures with a fixed pixel size
        // instead of whatever font the test machine has.
        QFont font = before;
        font.setPixelSize(12);
        QApplication::setFont(font);
        // A guard and not a last line, because a failed QVERIFY leaves the function early and the
        // changed font would then stay for the cases that follow.
        const auto restore = qScopeGuard([before] { QApplication::setFont(before); });
        // -1 means not measured yet. The first selection, a single text, sets the width and the
        // later ones are held against it.
        int width = -1;
        for (const char* kinds : {"text", "image", "shape", "glass", "line", "text,text", "image,image", "text,shape"}) {
            Rig rig;
            EditorDockFrame dock(nullptr);
            dock.setDocked(true, false, false, false);
            dock.setDialog(rig.dialog.get());
            QList<EditorObjectItem*> items;
            for (const QString& kind : QString::fromLatin1(kinds).split(QLatin1Char(',')))
                items << rig.add(kind);
            rig.select(items);
            QVERIFY(rig.dialog->refresh());
            // Layout changes are posted as events. Without this the width read below could still
            // be that of the previous state.
            QCoreApplication::processEvents();
            if (width < 0)
                width = rig.dialog->width();
            QVERIFY2(rig.dialog->width() == width, kinds);
            QCOMPARE(dock.minimumWidth(), width);
            QWidget* frame = rig.dialog->visibleFrame();
            // param is null when no frame is shown, as for a text with a shape, or when the frame
            // has no style groups. The loop condition tests it, so the group checks are simply
            // skipped then.
            auto* param = frame ? frame->findChild<EditorObjectParamFrame*>() : nullptr;
            for (int group = 0; param && group < EditorObjectParamFrame::GroupCount; ++group) {
                if (!param->isGroupEnabled(group))
                    continue;
                param->selectGroup(group);
                QCoreApplication::processEvents();
                QVERIFY2(rig.dialog->width() == width, qPrintable(QStringLiteral("%1, group %2: %3 instead of %4")
                                                                      .arg(kinds).arg(group).arg(rig.dialog->width()).arg(width)));
                QCOMPARE(dock.minimumWidth(), width);
                // Nothing of the open group is cut off at the panel's edge.
                QWidget* content = param->groupContent(group);
                // Compared with the content's own minimum because a fixed panel width alone could
                // be had by cutting off what does not fit.
                if (content && content->isVisible())
                    QVERIFY(content->width() >= content->minimumSizeHint().width());
            }
            // The dialog belongs to the Rig, while the dock is destroyed before it at the end of
            // this turn. The dock lets go of the dialog first, so that just one of them has a say
            // in its deletion.
            dock.setDialog(nullptr);
        }
    }

    // The same two buttons serve one selection after another. refresh() therefore has to restore
    // the icon names as well as the enabled state, or a rectangle selected after an arrow would
    // get working buttons with nothing on them.
    void anArrowBlanksBothRotateButtons()
    {
        Rig rig;
        EditorObjectItem* arrow = rig.add(QStringLiteral("arrow"));
        rig.select({arrow});
        QVERIFY(rig.dialog->refresh());
        for (CoIconButton* button : {rig.dialog->rotate270Button(), rig.dialog->rotate90Button()}) {
            QVERIFY(!button->isEnabled());
            QVERIFY(button->iconName().isEmpty());
        }
        QVERIFY(rig.dialog->deleteButton()->isEnabled());
        QVERIFY(rig.dialog->duplicateButton()->isEnabled());
        QVERIFY(rig.dialog->moreButton()->isEnabled());
        // A box brings the icons back.
        EditorObjectItem* box = rig.add(QStringLiteral("shape"));
        rig.select({box});
        QVERIFY(rig.dialog->refresh());
        QVERIFY(rig.dialog->rotate90Button()->isEnabled());
        QCOMPARE(rig.dialog->rotate90Button()->iconName(), QStringLiteral("common_rotate90"));
    }

    void theTopmostVisibleObjectCannotGoForward()
    {
        Rig rig;
        EditorObjectItem* a = rig.add(QStringLiteral("shape"));
        EditorObjectItem* b = rig.add(QStringLiteral("shape"));
        EditorObjectItem* hidden = rig.add(QStringLiteral("shape"));
        // This object lies above b. If hidden objects counted, b would be second from the top and
        // its forward button would be on.
        rig.layer->setObjectVisible(hidden, false);
        rig.select({b});
        QVERIFY(rig.dialog->refresh());
        QVERIFY(!rig.dialog->forwardButton()->isEnabled());
        QVERIFY(rig.dialog->backwardButton()->isEnabled());
        rig.select({a});
        rig.dialog->refresh();
        QVERIFY(rig.dialog->forwardButton()->isEnabled());
        QVERIFY(!rig.dialog->backwardButton()->isEnabled());
        // Forward moves it above b, and the buttons follow at once.
        QTest::mouseClick(rig.dialog->forwardButton(), Qt::LeftButton);
        QCOMPARE(rig.layer->topObject(true), a);
        QVERIFY(!rig.dialog->forwardButton()->isEnabled());
    }

    void duplicateFollowsTheObjectLimit_data()
    {
        QTest::addColumn<int>("objects");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("7 of at most 8: one more fits") << 7 << true;
        QTest::newRow("8 of at most 8: full") << 8 << false;
    }

    // The button and the context menu have to follow the same limit. With 7 objects and a limit of
    // 8 both are on and one click makes the eighth; with 8 both are off, and no click is tried.
    void duplicateFollowsTheObjectLimit()
    {
        QFETCH(int, objects);
        QFETCH(bool, enabled);
        Rig rig(QSizeF(1000, 1000), QStringLiteral("Batch"));
        rig.dialog->setMaxObjectCount(8);
        EditorObjectItem* last = nullptr;
        for (int i = 0; i < objects; ++i)
            last = rig.add(QStringLiteral("shape"), 100 + i * 50, 500);
        rig.select({last});
        QVERIFY(rig.dialog->refresh());
        QCOMPARE(rig.dialog->duplicateButton()->isEnabled(), enabled);
        QScopedPointer<QMenu> menu(rig.dialog->buildContextMenu({last}, true));
        QCOMPARE(findCommand(menu.data(), "duplicate")->isEnabled(), enabled);
        if (enabled) {
            QTest::mouseClick(rig.dialog->duplicateButton(), Qt::LeftButton);
            QCOMPARE(rig.layer->objectItems(false).size(), objects + 1);
        }
    }

    // Duplicates of a 180 MP image object through the panel's button and its menu: the second
    // copy would take the pictures past what a project holds of them, so none is made and the
    // canvas says why, in figures that read true.
    void duplicatePastTheObjectPicturesLimitIsRefused_data()
    {
        QTest::addColumn<bool>("throughMenu");
        QTest::newRow("the Duplicate button") << false;
        QTest::newRow("the menu's Duplicate") << true;
    }

    void duplicatePastTheObjectPicturesLimitIsRefused()
    {
        QFETCH(bool, throughMenu);
        Rig rig;
        // 16384 x 11000 pixels at four bytes are 720,896,000 bytes. Two such pictures come to
        // 1,441,792,000 and stay within the limit; three come to 2,162,688,000 and pass it.
        ZeroPicture picture(16384, 11000);
        QVERIFY(!picture.image.isNull());
        auto* source = new EditorObjectImageItem;
        // Not made with Rig::add(), which gives its image objects a small picture. A non-empty
        // answer from setImage() is what the case takes as accepted.
        QVERIFY(!source->setImage(picture.image).isEmpty());
        rig.layer->addObject(source);
        // Works on whatever is selected at the time of the call. A failed check inside returns
        // from the lambda alone, so the object counts compared after each call are what really
        // stop the test.
        const auto duplicate = [&] {
            const QList<EditorObjectItem*> selection = rig.layer->selectedItems();
            QVERIFY(rig.dialog->refresh());
            if (throughMenu) {
                QScopedPointer<QMenu> menu(rig.dialog->buildContextMenu(selection, true));
                QAction* command = findCommand(menu.data(), "duplicate");
                QVERIFY(command && command->isEnabled());
                rig.dialog->runContextCommand(command, selection);
            } else {
                QVERIFY(rig.dialog->duplicateButton()->isEnabled());
                QTest::mouseClick(rig.dialog->duplicateButton(), Qt::LeftButton);
            }
        };
        rig.select({source});
        // Sent before the spy is attached, so that this message is not counted and the spy finds a
        // toast holder that has already been used.
        CoToastHolder::postMessage(QPoint(), QStringLiteral("warm up"));
        QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
        duplicate();
        QCOMPARE(rig.layer->objectItems(false).size(), 2);
        QCOMPARE(toasts.count(), 0);
        // Duplicating leaves the copy selected in place of its source, so the second call
        // duplicates the copy. value(0) gives null for an empty selection, where first() would not
        // be allowed.
        EditorObjectItem* copy = rig.layer->selectedItems().value(0);
        QVERIFY(copy && copy != source);
        duplicate();
        QCOMPARE(rig.layer->objectItems(false).size(), 2);
        // A refused duplicate must leave the selection as it was, on the copy and not on nothing.
        QCOMPARE(rig.layer->selectedItems(), QList<EditorObjectItem*>{copy});
        // Said in a box that stays until it is read, not in a toast gone before its figures are.
        QCOMPARE(toasts.count(), 0);
        // Looked up after the command has returned, so the notice has to be a box that does not
        // hold up its caller.
        QMessageBox* notice = TestSupport::openRefusalNotice();
        QVERIFY(notice);
        // Kept in 64 bits because three times this value, 2,162,688,000, is more than a 32-bit int
        // can hold. The next line checks the premise of the case: if the limit is ever changed so
        // that two copies do not fit or three do, it fails there and not in the wording.
        const qint64 one = qint64(16384) * 11000 * 4;
        QVERIFY(2 * one <= ProjectLimits::MaxObjectBytes && 3 * one > ProjectLimits::MaxObjectBytes);
        const QString words = notice->text();
        QCOMPARE(words, objectLimitWords(one, 2 * one));
        // objectLimitWords() formats its figures with its own arithmetic, so a mistake shared by
        // both sides would pass the comparison above. The literal text pins the figures down
        // independently.
        QVERIFY2(words.contains(QStringLiteral("take 1,441.8 MB of the 2,147.5 MB")),
                 qPrintable(words));
        QVERIFY(TestSupport::refusalNoticeStays(notice));
    }

    // Pictures inserted from files beside image objects that leave 4 MiB of what a project holds
    // of them: a 16-bit picture counts at its own eight bytes a pixel (as the save stores it), so
    // one that would fit at eight bits is refused as it is added, with the words.
    void insertedPictureCountsAtItsSavedBytes_data()
    {
        QTest::addColumn<bool>("sixteen");
        QTest::addColumn<bool>("added");
        QTest::newRow("16-bit: refused") << true << false;
        QTest::newRow("8-bit of the same size: added") << false << true;
    }

    void insertedPictureCountsAtItsSavedBytes()
    {
        QFETCH(bool, sixteen);
        QFETCH(bool, added);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // 1024 x 768 are 786,432 pixels. At eight bytes each they take 6,291,456 bytes, more than
        // the 4,194,304 left free; at four bytes they take 3,145,728 and fit.
        QImage picture(1024, 768, sixteen ? QImage::Format_RGBA64 : QImage::Format_ARGB32);
        picture.fill(QColor(200, 40, 40));
        const QString path = dir.filePath("picture.png");
        QVERIFY(picture.save(path));
        // Makes sure the file really comes back with the depth the row is about. Had the PNG been
        // stored at eight bits, the "refused" row would test nothing.
        QCOMPARE(QImageReader(path).read().depth(), sixteen ? 64 : 32);
        Rig rig;
        ZeroPicture first(16384, 16384);
        // 64 lines shorter than the first picture. Those lines, 16384 x 64 x 4 = 4,194,304 bytes,
        // are the room that is left.
        ZeroPicture second(16384, 16384 - 64);
        for (const ZeroPicture* held : {&first, &second}) {
            QVERIFY(!held->image.isNull());
            auto* item = new EditorObjectImageItem;
            QVERIFY(!item->setImage(held->image).isEmpty());
            rig.layer->addObject(item);
        }
        // What the two pictures hold, written as the limit less the free room. The refusal's text
        // is compared with this figure, so the pictures have to fill the limit exactly up to those
        // bytes.
        const qint64 held = ProjectLimits::MaxObjectBytes - qint64(16384) * 64 * 4;
        EditorObjectImagePropFrame* frame = rig.dialog->imageFrame();
        // QSignalSpy stores the arguments of a signal as QVariants, and for a pointer to a class
        // of the program's own the type has to be registered before the spy records it.
        qRegisterMetaType<EditorObjectImageItem*>();
        QSignalSpy refused(frame, &EditorObjectImagePropFrame::fileRefused);
        QSignalSpy done(frame, &EditorObjectImagePropFrame::convertedFileDone);
        rig.dialog->addImageObjectFromFile(path);
        // The conversion may end inside the call or later. Asking for the count first keeps the
        // test from waiting for a second signal when the first has already come.
        QVERIFY(done.count() == 1 || done.wait(20000));
        QCOMPARE(rig.layer->objectItems(false).size(), added ? 3 : 2);
        // The signal comes for a refused file too; its second argument is the new object, or null
        // when none was made.
        QCOMPARE(done.first().at(1).value<EditorObjectImageItem*>() != nullptr, added);
        if (added) {
            QCOMPARE(refused.count(), 0);
        } else {
            QCOMPARE(refused.count(), 1);
            QCOMPARE(refused.first().at(1).toString(), objectLimitWords(qint64(1024) * 768 * 8, held));
        }
    }

    // A 16-bit picture of 139 MP is within the pixels a project holds of image objects, but the
    // save stores it at eight bytes a pixel, past what one picture of a project may take: it is
    // refused as it is given, not after a save has encoded it.
    void sixteenBitPicturePastOnePictureIsRefusedAtInsert()
    {
        Rig rig;
        ZeroPicture wide(16384, 8500, QImage::Format_RGBA64);
        QVERIFY(!wide.image.isNull());
        // 139,264,000 pixels have to be within the pixel limit. Otherwise that limit could be the
        // reason for the refusal and the byte rule would go untested.
        QVERIFY(qint64(16384) * 8500 <= ProjectLimits::MaxObjectPixels);
        QSignalSpy refused(rig.dialog->imageFrame(), &EditorObjectImagePropFrame::fileRefused);
        QVERIFY(!rig.dialog->addImageObjectFromImage(wide.image));
        QVERIFY(rig.layer->objectItems(false).isEmpty());
        // A picture handed over in memory is refused through the same signal as one read from a
        // file, with the text as its second argument.
        QCOMPARE(refused.count(), 1);
        const auto mb = [](qint64 bytes) { return QLocale().toString(double(bytes) / 1e6, 'f', 1); };
        // The figure is 16384 x 8500 x 8 = 1,114,112,000 bytes, "1,114.1" in English. It is set
        // against the limit for a single picture, so the words differ from those for the total.
        QCOMPARE(refused.first().at(1).toString(),
                 QCoreApplication::translate("EditorObjectControlItem", "object/picturefull")
                     .arg(mb(qint64(16384) * 8500 * 8), mb(ProjectLimits::MaxPictureBytes)));
    }

    // The canvas has the keys, the user clicks Duplicate on the floating dialog (the press
    // activates the dialog's window): the keys go back to the canvas, so an arrow moves the
    // copy instead of landing in a box of the dialog.
    void duplicateLeavesTheKeysToTheCanvas()
    {
        // Needs the whole editor page and not a Rig, because the case is about which of two real
        // windows is active and where the keys go afterwards.
        DialogPage p;
        p.open();
        if (QTest::currentTestFailed())
            return;
        EditorObjectItem* source = p.item;
        p.focusCanvas();
        if (QTest::currentTestFailed())
            return;

        // QTest::mouseClick() delivers the events straight to the button and does not activate its
        // window as a real press does, so that part of the click is done by hand.
        p.dialog->windowHandle()->requestActivate();
        QTRY_COMPARE(QApplication::activeWindow(), p.dialog);
        QTest::mouseClick(p.dialog->duplicateButton(), Qt::LeftButton);
        QCOMPARE(p.layer->objectItems(false).size(), 2);
        QCOMPARE(p.layer->selectedItems().size(), 1);
        EditorObjectItem* copy = p.layer->selectedItems().first();
        QVERIFY(copy != source);
        // The window system hands the activation back in its own time, so it is waited for; once
        // the page is active the canvas has to have the focus already.
        QTRY_COMPARE(QApplication::activeWindow(), &p.f.page);
        QCOMPARE(QApplication::focusWidget(), p.canvas);

        const QPointF before = copy->pos();
        const QPointF sourceBefore = source->pos();
        // The key goes to whatever has the focus, not to the canvas by name, so it would land in a
        // box of the dialog if the focus had stayed there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY2(copy->pos().x() > before.x(), qPrintable(QString::number(copy->pos().x() - before.x())));
        // Source and copy could both have moved if the duplicate had joined the selection instead
        // of replacing it.
        QCOMPARE(source->pos(), sourceBefore);
    }

    void moreMenuLeavesTheKeysToTheCanvas_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("menu dismissed") << QString();
        QTest::newRow("rotate right chosen") << QStringLiteral("rotateright");
    }

    // The canvas has the keys, the user opens the "..." menu of the floating dialog's button row
    // and closes it, with or without an entry: the keys go back to the canvas, not to a box of
    // the dialog, so an arrow moves the object.
    void moreMenuLeavesTheKeysToTheCanvas()
    {
        QFETCH(QString, command);
        DialogPage p;
        p.open();
        if (QTest::currentTestFailed())
            return;
        EditorObjectItem* item = p.item;
        QCOMPARE(p.layer->selectedItems(), QList<EditorObjectItem*>{item});
        p.focusCanvas();
        if (QTest::currentTestFailed())
            return;

        p.dialog->windowHandle()->requestActivate();
        QTRY_COMPARE(QApplication::activeWindow(), p.dialog);
        bool menuSeen = false;
        // Queued before the click because the menu runs its own event loop inside it, and
        // mouseClick() returns after the menu has closed. If no menu comes up, menuSeen stays
        // false and the check after the click fails.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menuSeen = true;
            QAction* chosen = nullptr;
            // With an empty command nothing is chosen and the menu is left with Escape.
            for (QAction* a : menu->actions())
                if (!command.isEmpty() && a->property("_ctx_cmd").toString() == command)
                    chosen = a;
            if (chosen) {
                // Making the entry active and pressing Return chooses it as the keyboard would, so
                // the menu closes by itself on the way that also has to give the focus back.
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        QTest::mouseClick(p.dialog->moreButton(), Qt::LeftButton);
        QVERIFY(menuSeen);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        if (!command.isEmpty())
            QCOMPARE(item->rotationDegrees(), 90);
        QTRY_COMPARE(QApplication::activeWindow(), &p.f.page);
        // On failure the message names the class of the widget that has the focus, or "none",
        // which tells a box of the dialog from a lost focus.
        QVERIFY2(QApplication::focusWidget() == p.canvas,
                 QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");

        const QPointF before = item->pos();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY2(item->pos().x() > before.x(), qPrintable(QString::number(item->pos().x() - before.x())));
    }

    void commandButtonsActOnTheSelection()
    {
        Rig rig;
        EditorObjectItem* a = rig.add(QStringLiteral("shape"));
        EditorObjectItem* b = rig.add(QStringLiteral("text"));
        rig.select({b});
        QVERIFY(rig.dialog->refresh());
        QTest::mouseClick(rig.dialog->rotate90Button(), Qt::LeftButton);
        QCOMPARE(b->rotationDegrees(), 90);
        QTest::mouseClick(rig.dialog->rotate270Button(), Qt::LeftButton);
        // Turning back may be stored as a full turn instead of zero, so the angle is normalised
        // before it is compared.
        QCOMPARE(EditorObjectItem::normalizeAngle(b->rotationDegrees()), 0.0);
        QTest::mouseClick(rig.dialog->deleteButton(), Qt::LeftButton);
        // The selection was b alone, so a has to survive the delete.
        QCOMPARE(rig.layer->objectItems(true), QList<EditorObjectItem*>{a});
        // Without a selection the buttons are off and do nothing.
        rig.layer->clearSelection();
        rig.dialog->refresh();
        QVERIFY(!rig.dialog->deleteButton()->isEnabled());
        QVERIFY(!rig.dialog->moreButton()->isEnabled());
    }

    // A tool is a prefix and a name. The name is matched without regard to case, the prefix
    // exactly, and a tool that matches nothing makes refresh() return false just as an empty one
    // does.
    void aCreationToolShowsItsPrototype_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("title");
        QTest::newRow("shape:ARROW is looked up in lower case") << "shape:ARROW" << true << "Arrow";
        QTest::newRow("an empty tool shows nothing") << "" << false << "";
        QTest::newRow("a name with no prototype shows nothing") << "shape:teapot" << false << "";
        QTest::newRow("the prefix is case-sensitive") << "Shape:arrow" << false << "";
    }

    void aCreationToolShowsItsPrototype()
    {
        QFETCH(QString, tool);
        QFETCH(bool, shown);
        QFETCH(QString, title);
        Rig rig;
        // Mode 0 is the creation mode and 1 is select and move. In mode 0 the dialog shows the
        // style for the next object, so refresh() can return true with nothing selected.
        rig.layer->setTouchMode(0);
        rig.dialog->setCreationTool(tool);
        QCOMPARE(rig.dialog->refresh(), shown);
        if (!shown)
            return;
        QCOMPARE(rig.dialog->titleButton()->text(), title);
        QCOMPARE(rig.dialog->visibleFrame(), static_cast<QWidget*>(rig.dialog->shapeFrame()));
        // The layer is told the general type; that it will be an arrow shows in the dialog's
        // title.
        QCOMPARE(rig.layer->insertType(), QStringLiteral("shape"));
        // In creation mode the command buttons are off.
        QVERIFY(!rig.dialog->deleteButton()->isEnabled());
    }

    // With several shapes a picker is offered when it suits them all. An arrow alone has arrow
    // heads and segments, but together with a rectangle just the pattern and the cap remain.
    void lineStylePickersFollowTheSelection_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<bool>("arrow");
        QTest::addColumn<bool>("segment");
        QTest::addColumn<bool>("type");
        QTest::newRow("an arrow: every picker") << "arrow" << true << true << true;
        QTest::newRow("a line: no arrow heads") << "line" << false << true << true;
        QTest::newRow("an outlined rectangle: pattern and cap") << "rect" << false << false << true;
        QTest::newRow("an arrow with a rectangle: pattern and cap") << "arrow,rect" << false << false << true;
        QTest::newRow("a filled rectangle: no line style") << "rect-fill" << false << false << false;
    }

    void lineStylePickersFollowTheSelection()
    {
        QFETCH(QString, kinds);
        QFETCH(bool, arrow);
        QFETCH(bool, segment);
        QFETCH(bool, type);
        Rig rig;
        QList<EditorObjectItem*> items;
        for (const QString& kind : kinds.split(QLatin1Char(',')))
            items << rig.add(kind, 300 + 200 * items.size(), 300);
        rig.select(items);
        QVERIFY(rig.dialog->refresh());
        // The cast has to work for both the single-shape frame and the frame for several shapes,
        // as the row with two shapes is checked through the same accessors.
        auto* frame = qobject_cast<EditorObjectShapePropFrame*>(rig.dialog->visibleFrame());
        QVERIFY(frame);
        // isVisibleTo() asks whether the widget would show if its frame did, so the answer does
        // not depend on the state of the windows around it.
        QCOMPARE(frame->arrowBox()->isVisibleTo(frame), arrow);
        QCOMPARE(frame->segmentBox()->isVisibleTo(frame), segment);
        QCOMPARE(frame->typeFrame()->isVisibleTo(frame), type);
        QCOMPARE(frame->typeLabel()->isVisibleTo(frame), type);
        QCOMPARE(frame->patternBox()->isVisibleTo(frame), type);
        QCOMPARE(frame->capBox()->isVisibleTo(frame), type);
    }

    void lineStylePickersChangeTheShape()
    {
        Rig rig;
        auto* arrow = static_cast<EditorObjectShapeItem*>(rig.add("arrow"));
        arrow->setStrokeWidth(8);
        rig.select({arrow});
        QVERIFY(rig.dialog->refresh());
        EditorObjectShapePropFrame* frame = rig.dialog->shapeFrame();
        QCOMPARE(rig.dialog->visibleFrame(), static_cast<QWidget*>(frame));
        // Draws the scene from 400 to 600 on both axes at its own scale. That is the surroundings
        // of the arrow, which add() centred on (500, 500).
        auto picture = [&rig] {
            QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            rig.scene.render(&painter, QRectF(0, 0, 200, 200), QRectF(400, 400, 200, 200));
            return image;
        };
        const QImage before = picture();
        QImage empty(200, 200, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        // Proves that the arrow is in the picture at all; otherwise the comparison after the
        // change of head could not tell anything.
        QVERIFY(before != empty);

        // Picks an entry by its data and not by its label, so the case does not depend on the
        // language. A value that is missing from the box fails here.
        auto choose = [](QComboBox* box, const QString& value) {
            const int index = box->findData(value);
            QVERIFY(index >= 0);
            box->setCurrentIndex(index);
        };
        choose(frame->arrowBox(), QStringLiteral("o_big"));
        QCOMPARE(arrow->arrowType(), QStringLiteral("o_big"));
        const QImage circled = picture();
        QVERIFY(circled != before);
        choose(frame->segmentBox(), QStringLiteral("segment3_curve"));
        // One entry carries two properties: "segment3_curve" has to give the shape three segments
        // and turn the curve on.
        QCOMPARE(arrow->lineSegmentCount(), 3);
        QVERIFY(arrow->lineSegmentCurve());
        choose(frame->patternBox(), QStringLiteral("4:2"));
        QCOMPARE(arrow->strokePattern(), QStringLiteral("4:2"));
        choose(frame->capBox(), QStringLiteral("square"));
        QCOMPARE(arrow->strokeCap(), QStringLiteral("square"));

        // Shown again, the pickers read the shape's values back.
        rig.layer->clearSelection();
        rig.dialog->refresh();
        rig.select({arrow});
        QVERIFY(rig.dialog->refresh());
        // The boxes still hold the user's choices unless refresh() sets them, so deselecting and
        // selecting again goes through the path that fills them from the shape.
        QCOMPARE(frame->arrowBox()->currentData().toString(), QStringLiteral("o_big"));
        QCOMPARE(frame->segmentBox()->currentData().toString(), QStringLiteral("segment3_curve"));
        QCOMPARE(frame->patternBox()->currentData().toString(), QStringLiteral("4:2"));
        QCOMPARE(frame->capBox()->currentData().toString(), QStringLiteral("square"));
    }

    // The selection has to go together with the dialog. refresh() shows the dialog for whatever is
    // selected, so a selection left behind would bring it straight back.
    void escapeClosesAndClosingClearsTheSelection()
    {
        Rig rig;
        EditorObjectItem* item = rig.add(QStringLiteral("shape"));
        rig.select({item});
        QVERIFY(rig.dialog->refresh());
        QVERIFY(rig.dialog->isVisible());
        QTest::keyClick(rig.dialog.get(), Qt::Key_Escape);
        QVERIFY(!rig.dialog->isVisible());
        QVERIFY(rig.layer->selectedItems().isEmpty());
    }

    void addEntriesSwitchToSelectAndMove()
    {
        Rig rig;
        // Starts in creation mode so that the switch to mode 1 below can be seen to come from
        // adding the object.
        rig.layer->setTouchMode(0);
        EditorObjectItem* text = rig.dialog->addTextObject();
        QVERIFY(text);
        QCOMPARE(rig.layer->touchMode(), 1);
        QCOMPARE(static_cast<EditorObjectTextItem*>(text)->text(), QStringLiteral("Text"));
        QCOMPARE(rig.layer->selectedItems(), QList<EditorObjectItem*>{text});
        QImage picture(40, 20, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::blue);
        EditorObjectItem* image = rig.dialog->addImageObjectFromImage(picture);
        QVERIFY(image);
        // The middle of the 1000 x 1000 canvas.
        QCOMPARE(image->pos(), QPointF(500, 500));
        QVERIFY(!rig.dialog->addImageObjectFromFile(QStringLiteral("/nonexistent/x.png")));
        // The preset picker and the filter list open; closed without a choice they add nothing.
        QTimer::singleShot(0, [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* popup = qobject_cast<CoPopup*>(widget))
                    if (popup->isVisible())
                        popup->reject();
        });
        QVERIFY(!rig.dialog->addSmartObject(nullptr, 68, 36));
        QTimer::singleShot(0, [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* popup = qobject_cast<CoPopup*>(widget))
                    popup->reject();
        });
        QVERIFY(!rig.dialog->addFilterObject(nullptr, 68, 36));
        QTimer::singleShot(0, [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* popup = qobject_cast<CoPopup*>(widget))
                    if (popup->isVisible())
                        popup->reject();
        });
        QVERIFY(!rig.dialog->addStickerObject(nullptr, 68, 36));
        // The text and the picture. The missing file and the three pickers closed without a choice
        // must not leave an object behind.
        QCOMPARE(rig.layer->objectItems(false).size(), 2);
    }

    void textTagsFollowTheHostSetting()
    {
        Rig rig(QSizeF(1000, 1000), QStringLiteral("Collage"));
        rig.dialog->setTextTagsEnabled(false);
        rig.dialog->setBasicFiguresInPicker(true);
        rig.select({rig.add("text")});
        QVERIFY(rig.dialog->refresh());
        // isHidden() reports whether the button itself was hidden, whatever the state of the
        // windows around it.
        QVERIFY(rig.dialog->textFrame()->tagButton()->isHidden());
        QVERIFY(rig.dialog->shapeFrame()->basicFiguresInPicker());
        // The setting has to take effect at once: there is no refresh() between this line and the
        // check.
        rig.dialog->setTextTagsEnabled(true);
        QVERIFY(!rig.dialog->textFrame()->tagButton()->isHidden());
    }

    void aTagFromTheMenuGoesIntoTheText()
    {
        Rig rig;
        auto* text = static_cast<EditorObjectTextItem*>(rig.add("text"));
        rig.select({text});
        QVERIFY(rig.dialog->refresh());
        QScopedPointer<QMenu> menu(rig.dialog->buildContextMenu({text}, true));
        // The first tag found on any level of the submenu. Its data is the tag's name, which goes
        // into the text in square brackets.
        QAction* tag = findCommand(menu.data(), "texttag");
        QVERIFY(tag);
        QVERIFY(!tag->data().toString().isEmpty());
        rig.dialog->runContextCommand(tag, {text});
        QVERIFY2(text->text().contains("[" + tag->data().toString() + "]"), qPrintable(text->text()));
    }

    // The user path through the style panel: tick the drop shadow of a text, drag its distance,
    // select another object and come back.
    void aDraggedDropShadowDistanceIsStoredAndShownAgain()
    {
        Rig rig;
        auto* text = static_cast<EditorObjectTextItem*>(rig.add("text"));
        // A second text, so that the same frame and sliders are used for both objects and have to
        // be filled anew on each change of selection.
        EditorObjectItem* other = rig.add("text", 300, 300);
        rig.select({text});
        QVERIFY(rig.dialog->refresh());
        QVERIFY(QTest::qWaitForWindowExposed(rig.dialog.get()));
        EditorObjectParamFrame* params = rig.dialog->textFrame()->paramFrame();
        // One click on the switch has to do two things: turn the shadow on in the text and open
        // the group with its sliders.
        params->groupSwitch(EditorObjectParamFrame::DropShadowGroup)->click();
        QVERIFY(params->isGroupSelected(EditorObjectParamFrame::DropShadowGroup));
        QCOMPARE(text->shadowMode(), int(EditorObjectVariables::DropShadow));
        // 13 is the number under which this frame gives out the slider for the length of the drop
        // shadow, the value compared with dropLength further down.
        CoSlider* distance = params->slider(13);
        // The positions below are computed from the slider's width, so the layout has to have
        // given it a usable size first.
        QTRY_VERIFY(distance->isVisible() && distance->width() > 40);
        const int y = distance->contentsRect().center().y();
        // The press lands on the middle of the handle, so what follows is a drag of the handle and
        // not a click somewhere on the track.
        const int from = int(distance->handleCenter(distance->position()));
        QTest::mousePress(distance, Qt::LeftButton, Qt::NoModifier, QPoint(from, y));
        // QTest's move carries no buttons; a drag needs the left one held.
        const QPoint to(distance->width() * 3 / 4, y);
        QMouseEvent move(QEvent::MouseMove, to, distance->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(distance, &move);
        QTest::mouseRelease(distance, Qt::LeftButton, Qt::NoModifier, QPoint(distance->width() * 3 / 4, y));
        const int dragged = text->shadow().dropLength;
        QVERIFY2(dragged > 50, qPrintable(QString::number(dragged)));
        QCOMPARE(distance->value(), dragged);
        rig.select({other});
        QVERIFY(rig.dialog->refresh());
        // The other text has to show its own distance. If the slider just kept its value, the
        // check after coming back would pass without anything having been read from the object.
        QVERIFY(params->slider(13)->value() != dragged);
        rig.select({text});
        QVERIFY(rig.dialog->refresh());
        QCOMPARE(params->slider(13)->value(), dragged);
        QVERIFY(params->groupSwitch(EditorObjectParamFrame::DropShadowGroup)->isChecked());
    }

    void aFigureFromThePickerIsAdded()
    {
        Rig rig;
        rig.dialog->setBasicFiguresInPicker(true);
        QWidget anchor;
        anchor.show();
        // The popup blocks addFigureObject(), so the choice is queued first. The buttons are told
        // apart by the shape type they carry as a property, which does not depend on their order
        // or icons.
        QTimer::singleShot(0, [&rig] {
            for (CoIconButton* button : rig.dialog->shapeFrame()->popup()->findChildren<CoIconButton*>())
                if (button->property("_shapeType").toString() == QLatin1String("ellipse-fill"))
                    button->click();
        });
        EditorObjectItem* figure = rig.dialog->addFigureObject(&anchor, 68, 36);
        QVERIFY(figure);
        QCOMPARE(static_cast<EditorObjectShapeItem*>(figure)->shapeType(), QStringLiteral("ellipse-fill"));
        QCOMPARE(rig.layer->objectItems(true), QList<EditorObjectItem*>{figure});
        // Cancelled: nothing.
        QTimer::singleShot(0, [&rig] { rig.dialog->shapeFrame()->popup()->reject(); });
        QVERIFY(!rig.dialog->addFigureObject(&anchor, 68, 36));
        QCOMPARE(rig.layer->objectItems(true).size(), 1);
    }

    // The magnifier frame.

    void destroyingAnEarlierMagnifierLeavesTheShownOne()
    {
        Rig rig;
        // Not put on the layer, so it belongs to this test, which can delete it while the frame is
        // showing another one.
        auto* first = new EditorObjectGlassItem(&rig.holder);
        auto* second = static_cast<EditorObjectGlassItem*>(rig.add("glass"));
        EditorObjectGlassPropFrame frame(QString(), nullptr);
        frame.setItem(first);
        frame.setItem(second);
        // Once setItem() has moved on to the second magnifier, the end of the first must not empty
        // the frame. A connection to the first left in place would do just that.
        delete first;
        QCOMPARE(frame.item(), second);
        frame.scaleSlider()->setValue(250);
        QCOMPARE(second->scale(), 250);
        // The shown one destroyed: the controls act on nothing.
        rig.layer->removeAllObjects();
        QVERIFY(!frame.item());
        frame.scaleSlider()->setValue(300);
        // With no magnifier shown, moving the slider to 300 must not enter the remembered style;
        // the last value set on a real object was 250.
        QCOMPARE(frame.lastState().value("scale").toInt(), 250);
    }

    void theLayerAngleReachesTheMagnifierFrame()
    {
        Rig rig;
        auto* lens = rig.add("glass");
        rig.select({lens});
        QVERIFY(rig.dialog->refresh());
        // 190 degrees are shown as 190 - 360 = -170, because the slider uses the range from -180
        // to 180.
        rig.layer->rotateSelection(190);
        QCOMPARE(rig.dialog->glassFrame()->angleSlider()->value(), -170);
        // The frame's angle edit turns the object through the layer.
        rig.dialog->glassFrame()->angleSlider()->setValue(45);
        QCOMPARE(lens->rotationDegrees(), 45);
    }

    // Whole turns are taken off until the angle lies between -180 and 180, with both ends allowed
    // and the sign kept: 540 - 360 = 180, but -540 + 360 = -180. What remains is cut to a whole
    // number, so 359.6 - 360 = -0.4 shows as 0.
    void magnifierAnglesAreNormalised_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<int>("shown");
        QTest::newRow("190 is -170") << 190.0 << -170;
        QTest::newRow("540 is 180") << 540.0 << 180;
        QTest::newRow("-540 is -180") << -540.0 << -180;
        QTest::newRow("359.6 is -0.4, truncated to 0") << 359.6 << 0;
    }

    void magnifierAnglesAreNormalised()
    {
        QFETCH(double, angle);
        QFETCH(int, shown);
        EditorObjectGlassPropFrame frame(QString(), nullptr);
        // onAngleChanged() brings the layer's angle to the frame. If it asked for a change in
        // return, layer and frame would keep answering each other, so the spy has to stay empty.
        QSignalSpy requests(&frame, &EditorObjectGlassPropFrame::requestChangeAngle);
        frame.onAngleChanged(angle);
        QCOMPARE(frame.angleSlider()->value(), shown);
        QCOMPARE(frame.angleBox()->value(), shown);
        QCOMPARE(requests.count(), 0);
    }

    void aNewMagnifierTakesHalfTheVisibleArea()
    {
        // The odd height makes the rounding visible: half of 601 is 300.5, and the square gets a
        // side of 301.
        Rig rig(QSizeF(1000, 601));
        EditorObjectItem* lens = rig.dialog->addMagnifierObject();
        QVERIFY(lens);
        QCOMPARE(lens->type(), int(EditorObjectGlassItem::Type));
        // (-150, -150, 301, 301) around the centre (500, 300.5); the magnifier keeps its square
        // centred on its position, so the same scene rectangle.
        QCOMPARE(lens->rect().size(), QSizeF(301, 301));
        QCOMPARE(lens->mapRectToScene(lens->rect()), QRectF(350, 150.5, 301, 301));
        QCOMPARE(rig.layer->selectedItems(), QList<EditorObjectItem*>{lens});
        // Without a picture under the layer nothing is made.
        rig.layer->setImageHolder(nullptr);
        // The refusal must also leave the layer alone, which is why the count after it is still 1.
        QVERIFY(!rig.dialog->addMagnifierObject());
        QCOMPARE(rig.layer->objectItems(false).size(), 1);
    }

    void theScaleBoxRefusesTwenty()
    {
        EditorObjectGlassPropFrame frame(QString(), nullptr);
        frame.show();
        QSpinBox* box = frame.scaleBox();
        box->setValue(200);
        // Selecting the old value lets the typed digits replace it; otherwise they would be added
        // to the 200.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("20"));
        QTest::keyClick(box, Qt::Key_Return);
        // Just the lower bound is fixed, not which allowed value the box falls back to. The slider
        // has to agree with the box whatever that value is.
        QVERIFY(box->value() >= 50);
        QCOMPARE(frame.scaleSlider()->value(), box->value());
    }

    void rowsFollowTheShape_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("border");
        QTest::addColumn<bool>("colour");
        QTest::newRow("basic-01 shows both rows") << "basic-01" << true << true;
        QTest::newRow("basic-02 hides the colour row") << "basic-02" << true << false;
        QTest::newRow("an SVG hides both") << ":/res/object/magnifier/free/frame-01.svg" << false << false;
    }

    void rowsFollowTheShape()
    {
        QFETCH(QString, shape);
        QFETCH(bool, border);
        QFETCH(bool, colour);
        Rig rig;
        auto* lens = static_cast<EditorObjectGlassItem*>(rig.add(QStringLiteral("glass")));
        EditorObjectGlassPropFrame frame(QString(), nullptr);
        frame.setItem(lens);
        frame.onFileSelected(shape, false);
        QCOMPARE(lens->shapeFile(), shape);
        // The frame is not shown in this case, so isVisible() would be false for every row of
        // controls. isHidden() still tells those the frame has hidden itself.
        QCOMPARE(!frame.borderSlider()->isHidden(), border);
        QCOMPARE(!frame.borderBox()->isHidden(), border);
        QCOMPARE(!frame.colorButton()->isHidden(), colour);
        QCOMPARE(!frame.colorLabel()->isHidden(), colour);
    }

    void theLastStateHoldsTheSixStyleKeys()
    {
        // The style is kept in the config store, which outlives a case, so what was stored before
        // is cleared first.
        CoConfigStore::setValue(EditorObjectGlassPropFrame::lastStateKey("Editor"), QString());
        Rig rig;
        auto* lens = static_cast<EditorObjectGlassItem*>(rig.add(QStringLiteral("glass")));
        {
            EditorObjectGlassPropFrame frame(QStringLiteral("Editor"), nullptr);
            frame.setItem(lens);
            frame.scaleSlider()->setValue(320);
            frame.borderSlider()->setValue(4);
            QCOMPARE(lens->scale(), 320);
            QCOMPARE(lens->strokeWidth(), 4);
            frame.saveLastState();
        }
        // The key is spelled out instead of being taken from lastStateKey(), so a change of the
        // stored name is noticed here: users' saved styles are found by it.
        const QString text = CoConfigStore::stringValue(QStringLiteral("Editor/Object.LastState.Glass"));
        const QVariantMap state = JsonConverter::fromJsonString(text, nullptr);
        QStringList keys = state.keys();
        keys.sort();
        // The full list is compared, so an extra key fails as well. The position and the angle
        // belong to one object and are not part of the style.
        QCOMPARE(keys, (QStringList{"opacity", "scale", "shapeFile", "strokeColor", "strokeWidth", "visible"}));
        QCOMPARE(state.value("scale").toInt(), 320);
        // A new frame gives the next magnifier that style.
        EditorObjectGlassPropFrame next(QStringLiteral("Editor"), nullptr);
        // addGlassObject() has to apply the stored style by itself; next was given no item and no
        // slider was moved.
        auto* made = next.addGlassObject(rig.layer);
        QVERIFY(made);
        QCOMPARE(made->scale(), 320);
        QCOMPARE(made->strokeWidth(), 4);
    }

    void anEmptyCategoryReadsAndWritesNothing()
    {
        const QString key = EditorObjectGlassPropFrame::lastStateKey(QString());
        // Seeds the key an empty category would lead to with 400. The frame must neither pick that
        // value up nor replace it with the 150 set below.
        CoConfigStore::setValue(key, JsonConverter::toJsonString({{"scale", 400}}, QJsonDocument::Compact, nullptr));
        Rig rig;
        auto* lens = static_cast<EditorObjectGlassItem*>(rig.add(QStringLiteral("glass")));
        {
            EditorObjectGlassPropFrame frame(QString(), nullptr);
            QVERIFY(frame.lastState().isEmpty());
            frame.setItem(lens);
            frame.scaleSlider()->setValue(150);
            frame.saveLastState();
        }
        QCOMPARE(JsonConverter::fromJsonString(CoConfigStore::stringValue(key), nullptr).value("scale").toInt(), 400);
    }

    void theShapeListOrdersByCategoryAndKeepsReferences()
    {
        QTemporaryDir dir;
        const QString root = dir.path() + "/res/object/magnifier";
        QVERIFY(QDir().mkpath(root + "/free"));
        QVERIFY(QDir().mkpath(root + "/zud"));
        QFile ini(root + "/category.ini");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The categories come in the order of this file, so the "basic" lenses have to stand
        // before the frames.
        ini.write("[basic]\ntitle=Basic\nprefix=basic\n[frames]\ntitle=Frames\nprefix=frame\n");
        ini.close();
        QImage thumb(8, 8, QImage::Format_ARGB32);
        thumb.fill(Qt::white);
        // The names differ in case and the frames lie in two folders, so sorting by folder, or
        // matching the prefix by exact case, would give other positions than those expected.
        for (const char* name : {"free/Basic-02-t.png", "free/basic-01-t.png", "zud/Frame-05-t.png",
                                   "free/frame-09-t.png", "free/other-01-t.png"})
            QVERIFY(thumb.save(root + "/" + name));
        // The path is needed only while the frame is built, because its list is filled then. It is
        // reset right after, before a failed check could leave it set for later cases.
        setExternalResourcePath(dir.path());
        EditorObjectGlassPropFrame frame(QString(), nullptr);
        setExternalResourcePath(QString());
        CoImageListWidget* list = frame.listWidget();
        // With no magnifier given, the first lens is the current one. The built-in lenses go by
        // their bare name in lower case and not by a path.
        QCOMPARE(list->currentFilePath(), QStringLiteral("basic-01"));
        QCOMPARE(list->indexOf("basic-01"), 0);
        QCOMPARE(list->indexOf("basic-02"), 1);
        // Other references keep the case on disk; both folders sort together by name.
        QCOMPARE(list->indexOf(root + "/zud/Frame-05.svg"), 2);
        QCOMPARE(list->indexOf(root + "/free/frame-09.svg"), 3);
        // No category has a prefix that "other-01" begins with, so it is not listed.
        QCOMPARE(list->indexOf(root + "/free/other-01.svg"), -1);
    }

    void theBundledShapesGiveTheBuiltInLensesAndFrames()
    {
        // The bundle is a product of the build and may be absent, in which case there is nothing
        // to check and the test is skipped instead of failed.
        if (!registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")))
            QSKIP("the resource bundle is not built");
        EditorObjectGlassPropFrame frame(QString(), nullptr);
        CoImageListWidget* list = frame.listWidget();
        QCOMPARE(list->indexOf("basic-01"), 0);
        QCOMPARE(list->indexOf("basic-02"), 1);
        const QString svg = QStringLiteral(":/res/object/magnifier/free/frame-02.svg");
        // Greater than 1 puts it after the two built-in lenses at 0 and 1 without fixing how many
        // frames the bundle has.
        QVERIFY(list->indexOf(svg) > 1);
        Rig rig;
        auto* lens = static_cast<EditorObjectGlassItem*>(rig.add(QStringLiteral("glass")));
        frame.setItem(lens);
        frame.onFileSelected(svg, false);
        // Shows that the file behind the reference could be loaded, which the position in the list
        // alone does not say.
        QVERIFY(lens->isFrameValid());
    }

    // The context menu.

    void theMenuListsWhatApplies_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("anchoring");
        QTest::addColumn<bool>("merges");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("on");
        // The part all menus begin with, in the notation of menuText(): commands that do not apply
        // are listed too, and the column "on" says which of them can be used.
        const QString head = "delete duplicate copytoclipboard copymask mergealllayers mergeselectedlayers | bringtofront "
                             "bringforward sendbackward sendtoback | rotateleft rotateright "
                             "[rotate180 fliphorizontal flipvertical | resetrotation] |";
        QTest::newRow("one text: rows 1 to 16, the templates and no anchor submenu")
            << "text" << true << false << true
            << head + " - [texttag] textsymbol [savetexttemplate loadtexttemplate] |"
            << "delete duplicate copytoclipboard copymask mergealllayers mergeselectedlayers sendbackward sendtoback "
               "rotateleft rotateright [rotate180] [texttag] textsymbol [savetexttemplate]";
        // The rotation commands stay in the menu but are missing from the enabled ones, and with
        // anchoring off there is no anchor submenu.
        QTest::newRow("two objects: no rotation, the align submenu")
            << "shape,shape" << true << false << true << head + " | [align | align]"
            << "delete duplicate copytoclipboard copymask mergealllayers mergeselectedlayers sendbackward sendtoback "
               "[align]";
        QTest::newRow("a hidden object from the layer list: delete, copy and the merges")
            << "shape" << false << true << true << head + " | [anchor | anchor | anchor]"
            << "delete copytoclipboard mergealllayers mergeselectedlayers";
        // remove() edits the string in place, hence the copy of head. The words are removed with
        // their trailing space, so the single spaces that menuText() puts between entries still
        // fit. Separators are listed as they stand, even two in a row.
        QTest::newRow("Batch: no merges, the anchor submenu")
            << "image" << true << true << false
            << QString(head).remove("mergealllayers mergeselectedlayers ") +
                   " - [scale | scale] saveimage | | [anchor | anchor | anchor]"
            << "delete duplicate copytoclipboard copymask sendbackward sendtoback rotateleft rotateright [rotate180] "
               "[scale] saveimage [anchor]";
        QTest::newRow("one magnifier: reset position stays off until its spot moved")
            << "glass" << true << false << true << head + " resetposition |"
            << "delete duplicate copytoclipboard copymask mergealllayers mergeselectedlayers sendbackward sendtoback "
               "rotateleft rotateright [rotate180]";
    }

    void theMenuListsWhatApplies()
    {
        QFETCH(QString, kinds);
        QFETCH(bool, enabled);
        QFETCH(bool, anchoring);
        QFETCH(bool, merges);
        QFETCH(QString, rows);
        QFETCH(QString, on);
        Rig rig;
        rig.dialog->setAnchoringEnabled(anchoring);
        rig.dialog->setMergeCommandsEnabled(merges);
        // Lies underneath the tested objects. It makes them the topmost of several, so sending
        // back is possible and bringing forward is not, which the expected texts rely on.
        rig.add(QStringLiteral("shape"), 100, 100);
        QList<EditorObjectItem*> items;
        for (const QString& kind : kinds.split(QLatin1Char(',')))
            items << rig.add(kind);
        if (!enabled)
            rig.layer->setObjectVisible(items.first(), false);
        // enabled comes from the caller of the menu, as the layer list does it for a hidden
        // object; the menu then keeps the commands that make sense without seeing the object.
        QScopedPointer<QMenu> menu(rig.dialog->buildContextMenu(items, enabled));
        QCOMPARE(menuText(menu.data()), rows);
        QCOMPARE(enabledText(menu.data()), on);
    }

    void zoomFitAndFillStraightenABitmap_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSizeF>("size");
        // The picture is 200 x 100 and the canvas 1000 x 601, giving the factors 5 and 6.01.
        // Fitting takes the smaller one, 1000 x 500, and covering the larger one, 1202 x 601. The
        // two commands share the name "scale" and are told apart by -2 and -1.
        QTest::newRow("fit: the largest size inside the canvas") << -2 << QSizeF(1000, 500);
        QTest::newRow("fill: the smallest size covering it") << -1 << QSizeF(1202, 601);
    }

    void zoomFitAndFillStraightenABitmap()
    {
        QFETCH(int, mode);
        QFETCH(QSizeF, size);
        Rig rig(QSizeF(1000, 601));
        EditorObjectItem* image = rig.add(QStringLiteral("image"), 300, 200);
        // Turned first, because the zoom commands also have to take the rotation back to 0.
        image->setRotationDegrees(30);
        rig.select({image});
        QScopedPointer<QMenu> menu(rig.dialog->buildContextMenu({image}, true));
        QAction* action = findCommand(menu.data(), "scale", mode);
        QVERIFY(action);
        rig.dialog->runContextCommand(action, {image});
        QCOMPARE(image->rotationDegrees(), 0);
        QCOMPARE(image->pos(), QPointF(0, 0));
        QCOMPARE(image->rect().size(), size);
        // A fraction scales the picture's own size.
        rig.dialog->runContextCommand(findCommand(menu.data(), "scale", 0.5), {image});
        // Half of 200 x 100. Had it been taken from the size the zoom just set, it would be 500 x
        // 250 after fitting.
        QCOMPARE(image->rect().size(), QSizeF(100, 50));
    }

    void anchorFiveAnchorsEveryObject()
    {
        Rig rig;
        rig.dialog->setAnchoringEnabled(true);
        const QList<EditorObjectItem*> items{rig.add("shape", 100, 100), rig.add("text", 300, 300),
                                             rig.add("image", 600, 600)};
        rig.select(items);
        QScopedPointer<QMenu> menu(rig.dialog->buildContextMenu(items, true));
        QAction* centre = findCommand(menu.data(), "anchor", 5);
        QVERIFY(centre && centre->isCheckable() && !centre->isChecked());
        rig.dialog->runContextCommand(centre, items);
        for (EditorObjectItem* item : items)
            QCOMPARE(item->anchor(), 5);
        // A second menu is built because the first one shows the anchors as they were before the
        // command. The entry is ticked when the objects have that anchor.
        QScopedPointer<QMenu> again(rig.dialog->buildContextMenu(items, true));
        QVERIFY(findCommand(again.data(), "anchor", 5)->isChecked());
    }

    // Has a parameter, so QtTest does not run it as a test although it stands among the slots.
    // Call it before the menu is shown; with nullptr it closes the menu without a choice.
    static void chooseFromShownMenu(const char* command)
    {
        auto* timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, command] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped before the menu is answered, so that this timer cannot also act on the next
            // menu.
            timer->stop();
            timer->deleteLater();
            // A command the menu does not have ends in the branch that closes it, so the call
            // waiting on the menu returns and the test fails at its checks instead of hanging.
            if (QAction* action = command ? findCommand(menu, command) : nullptr) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                menu->close();
            }
        });
        timer->start();
    }

    void theShownMenuRunsTheChosenCommandOnly()
    {
        Rig rig;
        EditorObjectItem* keep = rig.add("shape", 100, 100);
        EditorObjectItem* item = rig.add("shape");
        rig.select({item});
        QSignalSpy merges(rig.dialog.get(), &EditorObjectPropertyDialog::mergeRequested);
        // Dismissed: nothing happens.
        chooseFromShownMenu(nullptr);
        rig.dialog->showContextMenuForSelection(QPoint(10, 10));
        QCOMPARE(rig.layer->objectItems(true).size(), 2);
        QCOMPARE(merges.count(), 0);
        // Chosen: merge all asks the host; delete removes the object.
        chooseFromShownMenu("mergealllayers");
        rig.dialog->showContextMenuForSelection(QPoint(10, 10));
        // Merging is left to the host: the dialog sends the signal and changes nothing itself, so
        // the selected object is still there for the delete that follows.
        QCOMPARE(merges.count(), 1);
        chooseFromShownMenu("delete");
        rig.dialog->showContextMenuForSelection(QPoint(10, 10));
        QCOMPARE(rig.layer->objectItems(true), QList<EditorObjectItem*>{keep});
    }

    void copyMaskPutsTheCoverageAsAMask()
    {
        Rig rig(QSizeF(400, 300));
        // The rectangle covers 150 to 250 across and 100 to 200 down. Pixel (200, 150) is in its
        // middle and (20, 20) well outside.
        EditorObjectItem* shape = rig.add("shape", 200, 150);
        QScopedPointer<QMenu> menu(rig.dialog->buildContextMenu({shape}, true));
        rig.dialog->runContextCommand(findCommand(menu.data(), "copymask"), {shape});
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        // The mask tools' own format and nothing beside it.
        QCOMPARE(data->formats(), QStringList{QString::fromLatin1(MimeMask)});
        QVariantMap mask;
        QVERIFY(readMaskClipboardData(data->data(QString::fromLatin1(MimeMask)), &mask));
        QCOMPARE(mask.value("mode").toString(), QStringLiteral("brush"));
        // Alpha8 has one byte a pixel, so constScanLine(y)[x] is directly the coverage at (x, y).
        const QImage bitmap = mask.value("bitmapImage").value<QImage>().convertToFormat(QImage::Format_Alpha8);
        QCOMPARE(bitmap.size(), QSize(400, 300));
        QCOMPARE(int(bitmap.constScanLine(150)[200]), 255);
        QCOMPARE(int(bitmap.constScanLine(20)[20]), 0);
        QVERIFY(canPasteMask());
    }

    void copyToClipboard_data()
    {
        QTest::addColumn<QStringList>("kinds");
        QTest::addColumn<bool>("picture");
        QTest::newRow("a text and a shape: the list alone") << QStringList{"text", "shape"} << false;
        QTest::newRow("one image: the list and its picture") << QStringList{"image"} << true;
        QTest::newRow("two images: the list alone") << QStringList{"image", "image"} << false;
        QTest::newRow("nothing: nothing copied, no toast") << QStringList{} << false;
    }

    void copyToClipboard()
    {
        QFETCH(QStringList, kinds);
        QFETCH(bool, picture);
        Rig rig;
        QList<EditorObjectItem*> items;
        for (int i = 0; i < kinds.size(); ++i)
            items << rig.add(kinds.at(i), 200 + 300 * i, 300 + 100 * i);
        // A known text that has to survive when nothing is copied and has to be gone after a real
        // copy.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        CoToastHolder::postMessage(QPoint(), QStringLiteral("warm up"));
        QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
        if (items.isEmpty()) {
            // Called on the layer directly, since there is no menu for an empty list. It must
            // leave the clipboard alone and say nothing.
            rig.layer->copyObjects(items);
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
            QCOMPARE(toasts.count(), 0);
            return;
        }
        QScopedPointer<QMenu> menu(rig.dialog->buildContextMenu(items, true));
        for (int round = 0; round < 2; ++round) {
            // A second copy numbers its embedded entries from 0 again.
            rig.dialog->runContextCommand(findCommand(menu.data(), "copytoclipboard"), items);
            const QMimeData* data = QApplication::clipboard()->mimeData();
            QVERIFY(data);
            QVERIFY(!data->hasText());
            QCOMPARE(data->hasImage(), picture);
            if (picture) {
                const QImage source = static_cast<EditorObjectImageItem*>(items.first())->sourceImage();
                // The clipboard may hand the picture back in another pixel format, so it is
                // converted to the source's format before the comparison.
                QCOMPARE(qvariant_cast<QImage>(data->imageData()).convertToFormat(source.format()), source);
            }
            ProjectReader reader;
            reader.readFromData(data->data(QStringLiteral("application/x-duskmeadow-object-list")));
            QStringList names = reader.entries().keys();
            names.sort();
            QStringList expected{QStringLiteral("dmxobject.json")};
            // The entries have to be numbered from 0 without gaps: with two embedded entries the
            // expected names are embed0.bin and embed1.bin beside the JSON document.
            for (int k = 0; k < names.size() - 1; ++k)
                expected << QStringLiteral("embed%1.bin").arg(k);
            expected.sort();
            QCOMPARE(names, expected);
            // At least one embedded entry per image object. More are allowed, as other data of an
            // object may be embedded too.
            QCOMPARE(names.size() - 1 >= kinds.count(QStringLiteral("image")), true);
            QByteArray json;
            QVERIFY(reader.readData(QStringLiteral("dmxobject.json"), json));
            // Checks the raw bytes and not the parsed document, because the version has to be
            // stored with its type and the parser would hide that.
            QVERIFY(json.contains(R"("version":{"_t":"int","_v":"421"})"));
            QVariantMap document;
            QVERIFY(reader.readJson(QStringLiteral("dmxobject.json"), document));
            QCOMPARE(document.value("objectList").toList().size(), items.size());
        }
        QCOMPARE(toasts.count(), 2);
        QCOMPARE(toasts.at(0).at(1).toString(), QCoreApplication::translate("ClipboardServices", "clipboard/copycomplete"));

        // Into a fresh canvas the same objects come back.
        const QMimeData* data = QApplication::clipboard()->mimeData();
        Rig other;
        // Starts at -1 so that the 0 expected below can come from pasteObjects() alone.
        int failed = -1;
        const QList<EditorObjectItem*> copies = other.layer->pasteObjects(data, false, &failed);
        QCOMPARE(failed, 0);
        QCOMPARE(copies.size(), items.size());
        // Loading fills in defaults, so each copy is compared with the original loaded directly.
        for (int i = 0; i < items.size(); ++i) {
            // createObject() does not put the object on the layer, so it is held and deleted here.
            std::unique_ptr<EditorObjectItem> direct(
                other.layer->createObject(EditorObjectControlItem::objectToVariant(items.at(i))));
            QVERIFY(direct);
            // The pasted copies are expected without an anchor, so the reference is put to 0
            // before the two are compared as stored data.
            direct->setAnchor(0);
            QCOMPARE(EditorObjectControlItem::objectToVariant(copies.at(i)),
                     EditorObjectControlItem::objectToVariant(direct.get()));
        }

        // Into the same canvas the copies lie exactly over the originals, selected, in one step.
        QSignalSpy states(rig.layer, &EditorObjectControlItem::stateChanged);
        const QList<EditorObjectItem*> pasted = rig.layer->pasteObjects(data, false, nullptr);
        // A single stateChanged for the whole paste makes it one state in the history, however
        // many objects came in.
        QCOMPARE(states.count(), 1);
        QCOMPARE(rig.layer->selectedItems(), pasted);
        QCOMPARE(rig.layer->objectItems(true).size(), 2 * items.size());
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(pasted.at(i)->pos(), items.at(i)->pos());
            QCOMPARE(pasted.at(i)->rect(), items.at(i)->rect());
        }
    }

    void copyMaskCoversThePhotoOnly()
    {
        // The view shows more than the photo: the mask still has the photo's size.
        Rig rig(QSizeF(40, 30));
        rig.scene.setSceneRect(-20, -20, 80, 70);
        EditorObjectItem* shape = rig.add("shape", 12, 10);
        shape->setRect(QRectF(-8, -6, 16, 12));
        // A turned rectangle has partly covered pixels along its edges, so the comparison below
        // also catches a mask that was drawn with a shift or a different scale.
        shape->setRotationDegrees(30);
        // Reaches from 31 to 45 across and from 19 to 33 down, so it runs over the photo's right
        // and lower edges and has to be cut off there.
        EditorObjectItem* edge = rig.add("ellipse-fill", 38, 26);
        edge->setRect(QRectF(-7, -7, 14, 14));
        QScopedPointer<QMenu> menu(rig.dialog->buildContextMenu({shape, edge}, true));
        rig.dialog->runContextCommand(findCommand(menu.data(), "copymask"), {shape, edge});
        const QMimeData* data = QApplication::clipboard()->mimeData();
        QVERIFY(data);
        QVariantMap mask;
        QVERIFY(readMaskClipboardData(data->data(QString::fromLatin1(MimeMask)), &mask));
        const QImage bitmap = mask.value("bitmapImage").value<QImage>().convertToFormat(QImage::Format_Alpha8);
        QCOMPARE(bitmap.size(), QSize(40, 30));
        // The layer rendered over a bare 40 x 30 canvas gives the same coverage, pixel by pixel.
        auto* canvas = new QGraphicsRectItem(0, 0, 40, 30);
        canvas->setPen(Qt::NoPen);
        const QImage rendered =
            rig.layer->renderObjects(nullptr, -1, canvas, false, 1, 1, {}).convertToFormat(QImage::Format_Alpha8);
        QCOMPARE(rendered.size(), QSize(40, 30));
        int covered = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                QCOMPARE(int(bitmap.constScanLine(y)[x]), int(rendered.constScanLine(y)[x]));
                covered += bitmap.constScanLine(y)[x] == 255;
            }
        // Keeps two empty pictures from passing as equal.
        QVERIFY(covered > 100);
        // The centre of this corner pixel is about 3.8 from the ellipse's middle at (38, 26), well
        // inside its radius of 7. The upper corner checked next is far from both objects.
        QCOMPARE(int(bitmap.constScanLine(29)[39]), 255);
        QCOMPARE(int(bitmap.constScanLine(0)[39]), 0);
    }

    void brushPopup_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::addColumn<bool>("restored");
        QTest::newRow("ok keeps the change") << "ok" << false;
        QTest::newRow("a plain close counts as accepted") << "close" << false;
        QTest::newRow("cancel gives back the brush it opened with") << "cancel" << true;
        QTest::newRow("escape gives back the brush it opened with") << "escape" << true;
    }

    void brushPopup()
    {
        QFETCH(QString, closing);
        QFETCH(bool, restored);
        const CoBrush saved(QColor(10, 20, 30), QString(), 255);
        auto* popup = new EditorObjectBrushPopup(saved, nullptr);
        popup->setAttribute(Qt::WA_DeleteOnClose);
        // Turns null when the popup is deleted, which is how the last check sees that closing it
        // really got rid of it.
        QPointer<EditorObjectBrushPopup> alive(popup);
        QCOMPARE(popup->windowType(), Qt::Popup);
        QVERIFY(!popup->isCloseButtonVisible());
        QVERIFY(!popup->brushButton()->isOpacityEnabled());
        QCOMPARE(popup->brushButton()->brush(), saved);
        auto* separator = popup->findChild<QFrame*>(QStringLiteral("separator"));
        QVERIFY(separator);
        QCOMPARE(separator->frameShape(), QFrame::HLine);
        QCOMPARE(popup->buttonBox()->objectName(), QStringLiteral("bottom"));
        QAbstractButton* ok = nullptr;
        QAbstractButton* cancel = nullptr;
        // The buttons are found by their role, so the case does not depend on their texts or their
        // order, which differs between platforms.
        for (QAbstractButton* button : popup->buttonBox()->buttons()) {
            if (popup->buttonBox()->buttonRole(button) == QDialogButtonBox::AcceptRole)
                ok = button;
            else if (popup->buttonBox()->buttonRole(button) == QDialogButtonBox::RejectRole)
                cancel = button;
        }
        QVERIFY(ok && cancel);
        QCOMPARE(popup->buttonBox()->buttons().size(), 2);
        QSignalSpy changes(popup, &EditorObjectBrushPopup::requestBrushChanged);
        QSignalSpy accepted(popup, &CoPopup::accepted);
        QSignalSpy rejected(popup, &CoPopup::rejected);
        popup->show();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // Sent in place of a choice in the colour button. The change has to be passed on at once,
        // while the popup is still open, so that the object shows it live.
        emit popup->brushButton()->colorButton()->colorChanged(QColor(200, 0, 0));
        QCOMPARE(changes.count(), 1);
        const CoBrush changed = changes.last().at(0).value<CoBrush>();
        QCOMPARE(changed.color(), QColor(200, 0, 0));
        QCOMPARE(popup->brushButton()->brush(), changed);
        if (closing == QLatin1String("ok"))
            ok->click();
        else if (closing == QLatin1String("cancel"))
            cancel->click();
        else if (closing == QLatin1String("escape"))
            QTest::keyClick(popup, Qt::Key_Escape);
        else
            popup->close();
        QCOMPARE(accepted.count(), restored ? 0 : 1);
        QCOMPARE(rejected.count(), restored ? 1 : 0);
        // The object has already taken the new brush by now, so cancelling has to send a second
        // change with the saved one; accepting has nothing more to send.
        QCOMPARE(changes.count(), restored ? 2 : 1);
        QCOMPARE(changes.last().at(0).value<CoBrush>(), restored ? saved : changed);
        // Deletion on close is carried out later by the event loop, so it is waited for.
        QTRY_VERIFY(!alive);
    }

    // Image export.

    void exportWritesTheChosenFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("qualityDialog");
        QTest::newRow("image.png: PNG without a quality dialog") << "image.png" << QByteArray("png") << false;
        QTest::newRow("a .jpg asks for the quality from 95") << "photo.jpg" << QByteArray("jpeg") << true;
    }

    void exportWritesTheChosenFormat()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        QFETCH(bool, qualityDialog);
        // Clears a remembered quality, so that the dialog has to propose its default of 95.
        CoConfigStore::setValue(QStringLiteral("System/Image/jpegQuality"), QVariant());
        // With this setting off the notice after saving is shown, and the case expects it once.
        CoConfigStore::setValue(ShowInFinderDialog::settingKey(), false);
        QTemporaryDir dir;
        const QString path = dir.path() + "/" + name;
        Rig rig;
        // -1 stands for never asked, which is what the PNG row expects.
        int qualityAsked = -1;
        int notices = 0;
        // The callback answers each modal window as it comes up during saveObjectImage(). The
        // particular dialogs are tested before the plain QDialog, because they are dialogs as well
        // and would otherwise be rejected. That last branch also keeps an unexpected dialog from
        // blocking the test.
        auto timer = TestSupport::answerModals([&](QWidget* modal) {
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                TestSupport::acceptFileDialog(files, path);
            } else if (auto* quality = qobject_cast<ImageQualityOptionDialog*>(modal)) {
                qualityAsked = quality->frame()->quality();
                quality->accept();
            } else if (auto* notice = qobject_cast<ShowInFinderDialog*>(modal)) {
                ++notices;
                notice->reject();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
            return true;
        });
        QImage picture(64, 32, QImage::Format_ARGB32);
        picture.fill(QColor(10, 200, 30));
        rig.dialog->saveObjectImage(picture);
        // The callback refers to local variables of this test, so the timer is stopped as soon as
        // saving has returned.
        timer->stop();
        QCOMPARE(qualityAsked, qualityDialog ? 95 : -1);
        QCOMPARE(notices, 1);
        QImageReader reader(path);
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.size(), QSize(64, 32));
    }

    void cancellingTheQualityDialogWritesNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/photo.jpg";
        Rig rig;
        auto timer = TestSupport::answerModals([&](QWidget* modal) {
            if (auto* files = qobject_cast<QFileDialog*>(modal))
                TestSupport::acceptFileDialog(files, path);
            else if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return true;
        });
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        rig.dialog->saveObjectImage(picture);
        timer->stop();
        QVERIFY(!QFile::exists(path));
        // Hidden files are listed too, so a temporary file left behind by an abandoned save would
        // also fail the case.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void aFailedWriteSaysSo()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + "/missing/folder/image.png";
        Rig rig;
        QString message;
        auto timer = TestSupport::answerModals([&](QWidget* modal) {
            if (auto* files = qobject_cast<QFileDialog*>(modal)) {
                // Typed whole, so the missing folder is the one chosen.
                TestSupport::acceptFileDialog(files, path);
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // The text is kept before the box is accepted. Message boxes have to be tested
                // before the general dialog branch, since they are dialogs too.
                message = box->text();
                box->accept();
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            }
            return true;
        });
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        rig.dialog->saveObjectImage(picture);
        timer->stop();
        // With its reason.
        QCOMPARE(message, QStringLiteral("The file could not be saved. The folder %1 does not exist.")
                              .arg(QDir::toNativeSeparators(dir.path() + "/missing/folder")));
        QVERIFY(!QFile::exists(path));
    }

    // Text templates.

    void templatesApplyTheNamedParts_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QSizeF>("templateCanvas");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<double>("styleScale");
        // styleScale: the template's size times that factor, or -1 for the object's own size kept.
        QTest::newRow("text replaces only the text")
            << "text" << QSizeF(1000, 1000) << "From template" << QPointF(500, 500) << -1.0;
        // The template was made on 500 x 500 and is applied on 1000 x 1000, so its style is
        // enlarged by 1000 / 500 = 2.
        QTest::newRow("style on a canvas twice the template's scales by 2, keeping text and position")
            << "style" << QSizeF(500, 500) << "Hello" << QPointF(500, 500) << 2.0;
        // No separator is needed between the words: "positionandtext" contains both "position" and
        // "text", so both parts are applied.
        QTest::newRow("the words count as substrings") << "positionandtext" << QSizeF(1000, 1000) << "From template"
                                                       << QPointF(120, 80) << -1.0;
        // The template's position (120, 80) on a 500 x 500 canvas becomes (240, 160) on 1000 x
        // 1000.
        QTest::newRow("position from a smaller canvas is scaled too") << "position" << QSizeF(500, 500) << "Hello"
                                                                      << QPointF(240, 160) << -1.0;
        QTest::newRow("a template without a canvas size is not scaled")
            << "style" << QSizeF() << "Hello" << QPointF(500, 500) << 1.0;
        QTest::newRow("options naming no part change nothing") << "colour" << QSizeF(500, 500) << "Hello"
                                                               << QPointF(500, 500) << -1.0;
    }

    void templatesApplyTheNamedParts()
    {
        QFETCH(QString, options);
        QFETCH(QSizeF, templateCanvas);
        QFETCH(QString, text);
        QFETCH(QPointF, pos);
        QFETCH(double, styleScale);
        EditorObjectTextItem model;
        model.setText(QStringLiteral("From template"));
        model.setFontSize(80);
        model.setPos(120, 80);
        auto apply = [&](Rig& rig, const QSizeF& canvas) {
            auto* target = static_cast<EditorObjectTextItem*>(rig.add("text"));
            // Differs from the template's 80, so a look that was kept can be told from one that
            // was taken over.
            target->setFontSize(30);
            QVariantMap root{{"object", model.saveBaseProperties(0)}};
            // A default QSizeF is invalid, and the entry is then left out of the JSON altogether
            // instead of being stored as a negative size.
            if (canvas.isValid())
                root.insert("imageSize", canvas);
            TemplateSource source;
            source.setProperty("_item", QVariant::fromValue<QObject*>(target));
            connect(&source, SIGNAL(chosen(QString, QVariant)), rig.dialog.get(),
                    SLOT(onTextTemplateSelected(QString, QVariant)));
            // Signal and slot are in one thread, so the slot has finished when emit returns and
            // target can be checked at once.
            emit source.chosen(JsonConverter::toJsonString(root, QJsonDocument::Compact, nullptr), options);
            return target;
        };
        Rig rig;
        EditorObjectTextItem* target = apply(rig, templateCanvas);
        QCOMPARE(target->text(), text);
        QCOMPARE(target->pos(), pos);
        QCOMPARE(target->anchor(), 0);
        if (styleScale < 0) {
            QCOMPARE(target->fontSize(), 30.0);
        } else {
            // The same template made on this canvas is the unscaled reference.
            Rig twinRig;
            EditorObjectTextItem* twin = apply(twinRig, QSizeF(1000, 1000));
            // Shows that the style really arrived. If both objects had kept their own 30, the
            // comparison below could still hold for a factor of 1.
            QVERIFY(twin->fontSize() != 30.0);
            QCOMPARE(target->fontSize(), twin->fontSize() * styleScale);
        }
    }

    void aTemplateNeedsATextObjectOfTheLayer()
    {
        Rig rig;
        // A text object, but one that is not on the layer, so the slot has to leave it alone. It
        // belongs to this test and is deleted at the end.
        auto* outside = new EditorObjectTextItem;
        outside->setText(QStringLiteral("Outside"));
        auto* shape = rig.add("shape");
        EditorObjectTextItem model;
        model.setText(QStringLiteral("From template"));
        const QString json =
            JsonConverter::toJsonString({{"object", model.saveBaseProperties(0)}}, QJsonDocument::Compact, nullptr);
        TemplateSource source;
        connect(&source, SIGNAL(chosen(QString, QVariant)), rig.dialog.get(),
                SLOT(onTextTemplateSelected(QString, QVariant)));
        source.setProperty("_item", QVariant::fromValue<QObject*>(outside));
        emit source.chosen(json, QStringLiteral("text"));
        QCOMPARE(outside->text(), QStringLiteral("Outside"));
        // The opposite case: on the layer but not a text, so the slot has to check the kind before
        // it treats the target as a text.
        source.setProperty("_item", QVariant::fromValue<QObject*>(shape));
        emit source.chosen(json, QStringLiteral("text"));
        // A pointer value of an object gone from the layer is not followed.
        source.setProperty("_item", QVariant::fromValue(qulonglong(quintptr(outside))));
        emit source.chosen(json, QStringLiteral("text"));
        QCOMPARE(outside->text(), QStringLiteral("Outside"));
        delete outside;
        // Just the shape is left, so the refused templates did not make a new object either.
        QCOMPARE(rig.layer->objectItems(false).size(), 1);
    }

    void aTextTemplateIsSavedThenPickedFromTheList()
    {
        Rig rig;
        auto* source = static_cast<EditorObjectTextItem*>(rig.add("text", 300, 200));
        source->setText(QStringLiteral("Summer 2024\nat the lake"));
        source->setFontSize(80);
        rig.select({source});
        QScopedPointer<QMenu> menu(rig.dialog->buildContextMenu({source}, true));
        QAction* save = findCommand(menu.data(), "savetexttemplate");
        QVERIFY(save && save->isEnabled());
        QString proposed;
        // Has to come before the command, which does not return until the name has been given.
        answerInputDialog(QStringLiteral("summer"), &proposed);
        rig.dialog->runContextCommand(save, {source});
        // The dialog offers the first line of the text as the name; the second line must not get
        // into it.
        QCOMPARE(proposed, QStringLiteral("Summer 2024"));
        const QList<QPair<QString, QString>> rows = storedTemplates();
        // Counts on a store that is empty at the start, so another case that saves a template
        // before this one would break the number.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().first, QStringLiteral("summer"));
        const QVariantMap root = JsonConverter::fromJsonString(rows.first().second, nullptr);
        QCOMPARE(root.value("object").toMap().value("text").toString(), source->text());
        // The canvas size is stored with the object, because the factor for a canvas of another
        // size is worked out from it when the template is applied.
        QCOMPARE(root.value("imageSize").toSizeF(), QSizeF(1000, 1000));

        // Picked with text and style on a canvas twice as large: the look scales with it, the
        // object stays where it is.
        auto pick = [](Rig& target, double* fontSize) {
            auto* text = static_cast<EditorObjectTextItem*>(target.add("text", 700, 700));
            text->setFontSize(30);
            target.select({text});
            QScopedPointer<QMenu> menu(target.dialog->buildContextMenu({text}, true));
            target.dialog->runContextCommand(findCommand(menu.data(), "loadtexttemplate"), {text});
            // The popup is opened without holding up the command, so it is looked up among the
            // dialog's children. The QPointer turns null when it is deleted after the choice.
            QPointer<UserSetListPopup> popup = target.dialog->findChild<UserSetListPopup*>();
            QVERIFY(popup && popup->isVisible());
            QCOMPARE(popup->listView()->currentIndex().data().toString(), QStringLiteral("summer"));
            // The preview fills the view it is shown in.
            const QRect preview =
                popup->previewView()->mapFromScene(popup->previewItem()->sceneBoundingRect()).boundingRect();
            QVERIFY(preview.width() > popup->previewView()->viewport()->width() / 2);
            // Takes the position out of the parts to apply, which leaves text and style: that is
            // why the object is still at (700, 700) afterwards.
            popup->optionBox(QStringLiteral("position"))->click();
            popup->applyButton()->click();
            QTRY_VERIFY(popup.isNull());
            QCOMPARE(text->text(), QStringLiteral("Summer 2024\nat the lake"));
            QCOMPARE(text->pos(), QPointF(700, 700));
            *fontSize = text->fontSize();
        };
        double same = 0;
        pick(rig, &same);
        QVERIFY(qAbs(same - 80) < 0.01);
        Rig twice(QSizeF(2000, 2000));
        double doubled = 0;
        pick(twice, &doubled);
        // The template comes from a 1000 x 1000 canvas, so on 2000 x 2000 the size of 80 becomes
        // 160. A small difference is allowed because the size has passed through scaling and text.
        QVERIFY(qAbs(doubled - 2 * same) < 0.01);
    }

    void templatesKeepOrTakeTheAnchor_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("anchor");
        // The object starts with anchor 1 and the template has 9, so either outcome can be told
        // from the other and from no anchor at all.
        QTest::newRow("text only keeps the object's anchor") << "text" << 1;
        QTest::newRow("style and position take the template's anchor") << "style,position" << 9;
    }

    void templatesKeepOrTakeTheAnchor()
    {
        QFETCH(QString, options);
        QFETCH(int, anchor);
        Rig rig;
        rig.dialog->setAnchoringEnabled(true);
        auto* target = static_cast<EditorObjectTextItem*>(rig.add("text"));
        // The reference rectangle comes before the anchor, because an anchor describes the
        // object's place relative to it.
        target->setAnchorRefRect(rig.layer->imageRect());
        target->setAnchor(1);
        EditorObjectTextItem model;
        model.setText(QStringLiteral("From template"));
        model.setAnchorRefRect(QRectF(0, 0, 1000, 1000));
        model.setRect(QRectF(-40, -20, 80, 40));
        model.setAnchor(9);
        QVariantMap root{{"object", model.saveBaseProperties(0)}, {"imageSize", QSizeF(1000, 1000)}};
        TemplateSource source;
        source.setProperty("_item", QVariant::fromValue<QObject*>(target));
        connect(&source, SIGNAL(chosen(QString, QVariant)), rig.dialog.get(),
                SLOT(onTextTemplateSelected(QString, QVariant)));
        emit source.chosen(JsonConverter::toJsonString(root, QJsonDocument::Compact, nullptr), options);
        QCOMPARE(target->anchor(), anchor);
    }

    void screenshot()
    {
        DMX_REQUIRE_XVFB();
        QTemporaryDir dir;
        const QString output = TestSupport::screenshotPath(QStringLiteral("object-dialog-magnifier.png"), dir.path());
        // The child runs in a process of its own on an 800 x 600 virtual screen and leaves its
        // picture in output. This process then just reads the file, so the test does not depend on
        // the screen it runs on.
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("800x600x24"), {QString::fromLatin1(ChildSwitch), output}));
        const QImage shot(output);
        QVERIFY(!shot.isNull());
        // The dialog sits at the screen's top-left with the magnifier frame: its shape list shows
        // the two green thumbnails side by side.
        QVERIFY(TestSupport::pixelsNear(shot, QRect(0, 0, 400, 400), QColor(0, 255, 0), 10) > 2 * 1500);
        // A corner the dialog does not reach. Green there would mean that the count above came
        // from the background and not from the list.
        QCOMPARE(TestSupport::pixelsNear(shot, QRect(600, 400, 200, 200), QColor(0, 255, 0), 10), 0);
    }
};

// Child under Xvfb: the dialog of a layer with one selected magnifier.
static int runChild(const QString& output)
{
    // The child goes from main() straight to this function and does not run initTestCase(), so it
    // has to load the language itself.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
    QTemporaryDir dir;
    if (!writeGreenMagnifierFolder(dir.path()))
        return 1;
    // Has to be set before the Rig, because the magnifier frame fills its shape list when the
    // dialog is built.
    setExternalResourcePath(dir.path());
    Rig rig;
    rig.select({rig.add(QStringLiteral("glass"))});
    // A failed step gives exit code 1, so the test in the parent process fails there instead of
    // judging an incomplete picture.
    if (!rig.dialog->refresh())
        return 1;
    // Puts the dialog into the area the parent examines, from (0, 0) to (400, 400).
    rig.dialog->move(0, 0);
    if (!QTest::qWaitForWindowExposed(rig.dialog.get()))
        return 1;
    // The window may be exposed before its contents are painted, so the screen is grabbed until
    // green shows up or 3000 ms have passed.
    QImage shot = TestSupport::grabScreenUntil(QRect(0, 0, 400, 400), QColor(0, 255, 0), 10, 3000);
    return shot.save(output) ? 0 : 1;
}

// With ChildSwitch among the arguments runChild() is called with the output path; otherwise the
// test class runs as usual.
int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestObjectDialog>(argc, argv, ChildSwitch, runChild);
}
#include "tst_objectdialog.moc"
