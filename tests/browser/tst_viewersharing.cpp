// Share actions of a page's picture (copy, paste, full-screen preview, system share) and the
// full-screen preview itself.
#include "browser/viewer/ClipboardServices.h"
#include "browser/viewer/FullScreenAnimator.h"
#include "browser/viewer/FullScreenPreviewWidget.h"
#include "browser/viewer/ShareAction.h"
#include "browser/viewer/ShareHelper.h"

#include "common/graphics/GraphicsImageItem.h"
#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoToastHolder.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsScene>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Both the widget and the source of the picture, which is why the tests pass it twice to
// ShareHelper. A null picture, the default, stands for a page with nothing to share.
class Page : public QWidget, public ShareAction {
public:
    QImage picture;
    QString name;
    int pastes = 0;
    QStringList pastedFormats;

    // The name comes back through outName, which must point to a string. A null picture is passed
    // on as it is, so refusing it is left to the caller.
    IMG::Image shareImage(QString* outName) override
    {
        IMG::Image image;
        image.setImage(picture);
        *outName = name;
        return image;
    }
    void pasteMimeData(const QMimeData* data) override
    {
        ++pastes;
        // Only the format names are kept, so the data need not outlive the call. Null data still
        // counts as a paste.
        pastedFormats = data ? data->formats() : QStringList();
    }
};

// The preview is a window of its own, so it is looked up among the top-level widgets. Hidden ones
// are listed too, so a null result means that no preview object exists, not merely that it is out
// of sight.
FullScreenPreviewWidget* openPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<FullScreenPreviewWidget*>(w))
            return p;
    }
    return nullptr;
}

} // namespace

class TestViewerSharing : public QObject {
    Q_OBJECT
private slots:
    void commandsAndShortcuts()
    {
        Page page;
        ShareHelper helper(&page, &page);
        QMenu menu;
        helper.setPasteEnabled(false); // nothing yet: no crash
        helper.triggerPaste();
        QCOMPARE(page.pastes, 0);
        helper.addFullScreenPreviewAction(&menu, &page);
        helper.addCopyAction(&menu, &page);
        helper.addOpenFromClipboardAction(&menu, nullptr);
        helper.addShareAction(&menu);
        QCOMPARE(menu.actions().size(), 4);
        QCOMPARE(helper.copyAction()->property("_shareCommand").toString(), QStringLiteral("copy"));
        QCOMPARE(helper.pasteAction()->shortcuts().size(), 2);
        // Adding the action to the page widget lets its shortcut work while the menu is closed.
        // The share action was given no widget.
        QVERIFY(page.actions().contains(helper.copyAction()));
        QVERIFY(!page.actions().contains(helper.shareAction()));
        // Sharing does not exist on this desktop: the entry is not shown.
        QVERIFY(!helper.shareAction()->isEnabled());
        QVERIFY(!helper.shareAction()->isVisible());
        QVERIFY(menu.actionGeometry(helper.shareAction()).isEmpty());
        QVERIFY(!menu.actionGeometry(helper.copyAction()).isEmpty());
        // Enabling the actions together must leave out the share action, which stays off on this
        // desktop.
        helper.setActionsEnabled(true);
        QVERIFY(helper.copyAction()->isEnabled());
        QVERIFY(helper.previewAction()->isEnabled());
        QVERIFY(!helper.shareAction()->isEnabled());
        helper.setActionsEnabled(false);
        QVERIFY(!helper.copyAction()->isEnabled());
    }

    void copyAndPaste()
    {
        Page page;
        page.picture = QImage(6, 4, QImage::Format_RGB32);
        page.picture.fill(Qt::blue);
        page.name = QStringLiteral("sky.png");
        ShareHelper helper(&page, &page);
        helper.setTarget(&page);
        helper.addCopyAction(nullptr, nullptr);
        helper.addPasteAction(&page, nullptr);
        helper.copyAction()->trigger();
        QCOMPARE(clipboardMimeData()->data(QLatin1String(MimeFileName)), QByteArray("sky.png"));
        QVERIFY(clipboardHasImage(false));
        helper.triggerPaste();
        QCOMPARE(page.pastes, 1);
        // The format with the file name survives the way from copy over the clipboard to the page,
        // so a paste can still tell the name.
        QVERIFY(page.pastedFormats.contains(QLatin1String(MimeFileName)));
        // A text on the clipboard is still handed over; the page decides.
        QApplication::clipboard()->setText(QStringLiteral("words"));
        helper.triggerPaste();
        QCOMPARE(page.pastes, 2);
    }

    void noPictureDoesNothing()
    {
        // A first message is posted before the spy is set up, so that the holder exists to be
        // watched.
        CoToastHolder::postMessage(QPoint(), QStringLiteral("warm up"));
        QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
        Page page;
        ShareHelper helper(&page, &page);
        helper.addCopyAction(nullptr, nullptr);
        helper.addFullScreenPreviewAction(nullptr, nullptr);
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        helper.copyAction()->trigger();
        helper.previewAction()->trigger();
        // Something that must not happen cannot be polled for, so a fixed time is given in which a
        // late toast or preview would show up.
        QTest::qWait(150);
        QCOMPARE(toasts.count(), 0);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
        QVERIFY(!openPreview());
    }

    void previewOpensAndCloses()
    {
        Page page;
        page.picture = QImage(400, 300, QImage::Format_RGB32);
        page.picture.fill(Qt::darkGreen);
        page.resize(300, 200);
        page.show();
        ShareHelper helper(&page, &page);
        helper.addFullScreenPreviewAction(nullptr, nullptr);
        helper.previewAction()->trigger();
        QTRY_VERIFY(openPreview());
        // The guard turns null when the preview is deleted, which the last check relies on.
        QPointer<FullScreenPreviewWidget> preview = openPreview();
        QVERIFY(preview->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(preview->windowModality(), Qt::ApplicationModal);
        // One pixel wider and taller than the screen: a 1920 by 1080 screen gives 1921 by 1081.
        QCOMPARE(preview->geometry(), page.screen()->geometry().adjusted(0, 0, 1, 1));
        QVERIFY(!preview->animator()->isVisible());
        // The picture is the scene's one image item, drawn in the middle of the view.
        const QList<QGraphicsItem*> items = preview->view()->scene()->items();
        QCOMPARE(items.size(), 1);
        auto* item = dynamic_cast<GraphicsImageItem*>(items.first());
        QVERIFY(item);
        QCOMPARE(item->image().size(), QSize(400, 300));
        QVERIFY(QTest::qWaitForWindowExposed(preview.data()));
        const QImage shown = preview->view()->viewport()->grab().toImage();
        QCOMPARE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), QColor(Qt::darkGreen));
        // The bar's target lies along the bottom edge; it starts off screen.
        const QRect target = preview->animator()->targetGeometry(preview->bottomBar());
        // QRect::bottom() is top + height - 1, so in a window 1081 pixels high the last row is
        // 1080.
        QCOMPARE(target.bottom(), preview->height() - 1);
        QVERIFY(preview->bottomBar()->geometry().top() >= preview->height());
        QWidget* viewport = preview->view()->viewport();
        // A drag does not bring the bar.
        const QPoint low = viewport->mapFrom(preview, QPoint(target.center().x(), target.bottom() - 1));
        // No button caused the event but the left one is held, which makes the move a drag. The
        // move sent after it differs only in the held button, so that alone decides whether the
        // bar appears.
        QMouseEvent drag(QEvent::MouseMove, low, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drag);
        QVERIFY(!preview->animator()->isVisible());
        QMouseEvent move(QEvent::MouseMove, low, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QVERIFY(preview->animator()->isVisible());
        // A right click closes it.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(10, 10));
        QApplication::sendEvent(viewport, &menu);
        QTRY_VERIFY(!preview);
    }

    void escapeClosesPreview()
    {
        // On the heap, because the preview deletes itself on close; a local object would be
        // destroyed twice.
        auto* preview = new FullScreenPreviewWidget();
        QImage image(50, 50, QImage::Format_RGB32);
        image.fill(Qt::white);
        preview->showImage(image);
        QPointer<FullScreenPreviewWidget> guard(preview);
        // The key goes to the view inside the preview, not to the window itself, and still has to
        // close it.
        QTest::keyClick(preview->view(), Qt::Key_Escape);
        QTRY_VERIFY(!guard);
    }
};

QTEST_MAIN(TestViewerSharing)
#include "tst_viewersharing.moc"
