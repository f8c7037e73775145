/*
 * Lets the user decorate a reduced copy of the photo and reports the outcome as a result word plus
 * a decoration state. preparePanel remembers the photo's state and mode, then hands a copy small
 * enough for the screen to onProcessFinished, directly or through the Scale worker. From there the
 * preview item, the view's zoom and the tabs are filled in that order. Margin changes and view
 * resizes refit the preview, and the buttons or a double click in a list end the panel.
 * renderDecorated stands apart: it paints a decorated item into an image without using any panel
 * state.
 */
#include "editor/decor/EditorDecorationPanel.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "editor/decor/EditorDecorationPropWidget.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/scene/EditorImageItem.h"
#include "image/DecodeLimits.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsScene>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Room for the pages beside the preview.
constexpr int SideColumnWidth = 350;

// Rounds each side to the nearest whole pixel instead of cutting it off: 100.6 x 99.4 becomes 101
// x 99.
QSize roundedSize(const QSizeF& size)
{
    return QSize(int(std::lround(size.width())), int(std::lround(size.height())));
}

} // namespace

EditorDecorationPanel::EditorDecorationPanel(QWidget* host, const QMargins& margins, int type)
    : EditorPanel(host, margins, type)
{
    setTitle(tr("decoration/title"));

    m_view = new GraphicsView(this);
    // Resizes of the view arrive in eventFilter, which fits the preview again.
    m_view->installEventFilter(this);
    m_previewItem = new EditorImageItem;
    m_previewItem->setFrameOnWorker(true);
    for (auto signal : {&EditorImageItem::frameDrawingChanged, &EditorImageItem::shapeReadingChanged}) {
        connect(m_previewItem, signal, this, [this](bool busy) {
            if (busy)
                showWaiting(false);
            else
                hideWaiting();
        });
    }
    // The photo is centred on the item's origin, so the preview sits in the middle of the scene.
    m_view->scene()->addItem(m_previewItem);
    leftLayout()->addWidget(m_view, 1);

    m_sizeLabel = new QLabel(this);
    m_sizeLabel->setProperty("box", true);
    m_sizeLabel->setAlignment(Qt::AlignCenter);
    // Reserve the widest text the label can show, so the layout does not jump.
    updateSizeLabel(QSize(999999, 999999), QSize(888888, 888888));
    // Taken while the sample text is still set. adjustContentSize uses it as the column's least
    // width and as the height kept free below the view.
    m_labelSize = m_sizeLabel->sizeHint();
    m_sizeLabel->clear();
    leftLayout()->addWidget(m_sizeLabel, 0, Qt::AlignHCenter);

    m_propWidget = new EditorDecorationPropWidget(m_previewItem, m_view, this);
    m_propWidget->setMinimumWidth(SideColumnWidth);
    controlLayout()->addWidget(m_propWidget, 1);
    connect(m_propWidget, &EditorDecorationPropWidget::accepted, this, &EditorDecorationPanel::onPropWidgetAccepted);

    auto* row = new QGridLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_deleteButton = new CoIconButton(QStringLiteral("common_delete"), this);
    m_deleteButton->setText(tr("remove"));
    m_deleteButton->useBoxColorSet();
    m_mergeButton = new CoIconButton(QStringLiteral("common_merge"), this);
    m_mergeButton->setText(tr("decoration/merge"));
    m_mergeButton->useBoxColorSet();
    row->addWidget(m_deleteButton, 0, 0);
    row->addWidget(m_mergeButton, 0, 1);
    addButtonLayout(row);
    addCancelButton();
    addApplyButton();
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_deleteButton),
                                    static_cast<QAbstractButton*>(m_mergeButton),
                                    static_cast<QAbstractButton*>(cancelButton()),
                                    static_cast<QAbstractButton*>(applyButton())})
        connect(button, &QAbstractButton::clicked, this, &EditorDecorationPanel::onButtonClicked);
    connect(m_previewItem, &EditorImageItem::marginsChanged, this, &EditorDecorationPanel::onImageItemMarginsChanged);

    // The name must match the one preparePanel looks up and the one onProcessFinished accepts.
    workerSet()->insert(QStringLiteral("Scale"), new FilterScaleWorker);
}

EditorDecorationPanel::~EditorDecorationPanel()
{
    // The scene deletes the preview item with the view; nothing it says then is for this panel.
    m_propWidget->disconnect(this);
    m_previewItem->disconnect(this);
}

QVariant EditorDecorationPanel::previewState() const
{
    return m_previewItem->state(true);
}

void EditorDecorationPanel::setMergeVisible(bool visible)
{
    m_mergeButton->setVisible(visible);
}

void EditorDecorationPanel::updateSizeLabel(const QSize& photoSize, const QSize& resultSize)
{
    QString text = QStringLiteral("%1 x %2").arg(photoSize.width()).arg(photoSize.height());
    if (resultSize != photoSize)
        text += QStringLiteral(" \u2192 %1 x %2").arg(resultSize.width()).arg(resultSize.height());
    m_sizeLabel->setText(text);
}

void EditorDecorationPanel::preparePanel()
{
    showWaiting(true);
    EditorImageItem* source = imageItem();
    // The state at opening decides later whether apply has anything to report, and the mode
    // decides whether delete has.
    m_openState = source ? source->state(false) : QVariant();
    m_openMode = source ? source->decorationMode() : 0;
    m_result.clear();

    const QImage photo = source ? source->image() : QImage();
    QWidget* anchor = parentWidget() ? parentWidget() : this;
    QScreen* screen = anchor->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1920, 1080);
    const double ratio = ::devicePixelRatio(anchor);
    // The largest useful copy in device pixels: a 1920 x 1080 screen at ratio 1 leaves 1570 x 1080
    // beside the side column.
    const QSize budget(int((screenSize.width() - SideColumnWidth) * ratio), int(screenSize.height() * ratio));

    // Must be set before either path below, because onProcessFinished ignores an answer nobody
    // waits for, and the direct call runs at once.
    m_copyPending = true;
    // A photo within the budget is used as it is, without the worker. With no photo the size is 0
    // x 0, which also fits on a screen wider than the side column, and onProcessFinished then
    // rejects the null image.
    if (photo.width() <= budget.width() && photo.height() <= budget.height()) {
        m_previewItem->setUnitScale(1.0);
        onProcessFinished(photo, ActionProperty(QStringLiteral("Scale"), QVariantMap()), 0);
        return;
    }
    // A screen narrower than the side column would give a negative budget, so each side is raised
    // to at least 1. A 6000 x 4000 photo in a 1570 x 1080 budget becomes 1570 x 1046.
    const QSize size = photo.size().scaled(budget.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
    // Copy pixels per photo pixel. Whole-pixel sizes make the two sides differ slightly, so the
    // smaller ratio is taken: for 1570 x 1046 from 6000 x 4000 that is 0.2615 rather than 0.2617.
    m_previewItem->setUnitScale(std::min(double(size.width()) / photo.width(), double(size.height()) / photo.height()));
    processor()->process(workerSet()->worker(QStringLiteral("Scale")), photo,
                         ActionProperty(QStringLiteral("Scale"), {{QStringLiteral("size"), size}}), 0, 0, 100);
}

void EditorDecorationPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    // One copy is asked for per opening; anything else is a stale answer.
    if (actionProperty.name() != QLatin1String("Scale") || !m_copyPending)
        return;
    // Cleared before the checks below, so a second answer is stale whichever way this one ends.
    m_copyPending = false;
    // A close asked for while the copy was made completes as the waiting ends.
    if (isClosing()) {
        hideWaiting();
        return;
    }
    if (filterResult != 0 || image.isNull()) {
        // Without a reduced copy there is nothing to edit: close instead of showing an empty preview.
        hideWaiting();
        reject();
        return;
    }
    m_previewItem->setImage(image);
    m_previewItem->setState(m_openState, false);
    m_view->scene()->setSceneRect(m_previewItem->boundingRect());
    fitView();
    hideWaiting();
    // The lists are built at the first successful opening and kept for later ones.
    if (!m_listsBuilt) {
        m_listsBuilt = true;
        m_propWidget->buildLists();
    }
    // Needs the restored state and the built lists, since it reads the item's decoration and picks
    // the matching list entry and tab.
    m_propWidget->syncFromItem();
    m_propWidget->resetSelection();
}

void EditorDecorationPanel::fitView()
{
    const double zoom = m_view->fitZoom(m_previewItem->boundingRect().size(), false);
    // The preview is fitted, never zoomed by the user.
    m_view->setZoomRange(zoom, zoom);
    m_view->setZoom(zoom);
}

void EditorDecorationPanel::onImageItemMarginsChanged()
{
    m_view->scene()->setSceneRect(m_previewItem->boundingRect());
    fitView();
    // The label speaks of the real photo, not the reduced copy, so the preview's decoration is
    // measured around the full-size rectangle. The preview's own rectangle stands in when there is
    // no photo item.
    const QRectF photo = imageItem() ? imageItem()->imageRect() : m_previewItem->imageRect();
    updateSizeLabel(roundedSize(photo.size()), roundedSize(m_previewItem->decoratedRect(photo).size()));
}

void EditorDecorationPanel::adjustContentSize(const QSize& available)
{
    // Even a very narrow photo leaves the column at least 100 wide, and wide enough for the
    // reserved label text.
    const int labelWidth = std::max(m_labelSize.width(), 100);
    const QSize target(std::max(available.width() - m_propWidget->sizeHint().width(), labelWidth), available.height());
    const QSize photo = imageItem() ? imageItem()->image().size() : m_previewItem->image().size();
    // The fitted size only sets the view's width. With a target of 850 x 800, a 3000 x 4000 photo
    // gives 600 x 800, so the view is 600 wide and takes all the height above the label.
    const QSize s = photo.isEmpty() ? target : photo.scaled(target, Qt::KeepAspectRatio);
    m_view->setFixedSize(std::max(s.width(), labelWidth), std::max(0, available.height() - m_labelSize.height()));
}

void EditorDecorationPanel::panelFinished(bool accepted)
{
    Q_UNUSED(accepted);
    // The reduced copy is only needed while the panel shows.
    m_previewItem->setImage(QImage());
    update();
}

void EditorDecorationPanel::onButtonClicked()
{
    // Depends on being called through a signal: in a direct call sender() is null.
    QObject* button = sender();
    if (button == m_deleteButton) {
        m_previewItem->setDecorationMode(EditorImageItem::ModeNone);
        // The photo had no decoration at opening, so removing the preview's changes nothing and
        // the panel ends as cancelled. Otherwise the cleared mode is reported as a change.
        if (m_openMode == EditorImageItem::ModeNone) {
            reject();
            return;
        }
        m_result = QStringLiteral("change");
        accept();
    } else if (button == m_mergeButton) {
        // Accepted without comparing states, unlike apply: an unchanged decoration can still be
        // merged.
        m_result = QStringLiteral("merge");
        accept();
    } else if (button == cancelButton()) {
        reject();
    } else if (button == applyButton()) {
        onPropWidgetAccepted();
    }
}

void EditorDecorationPanel::onPropWidgetAccepted()
{
    // Reached from the apply button and from a double click in a list. An unchanged decoration
    // ends as a cancel, so the opener gets no "change" for it.
    if (previewState() == m_openState) {
        reject();
        return;
    }
    m_result = QStringLiteral("change");
    accept();
}

bool EditorDecorationPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        fitView();
    return EditorPanel::eventFilter(watched, event);
}

QImage EditorDecorationPanel::renderDecorated(EditorImageItem* item, QPointF* offset)
{
    if (offset)
        *offset = QPointF();
    if (!item)
        return QImage();
    std::unique_ptr<QGraphicsScene> scene(new QGraphicsScene);
    const QRectF b = item->boundingRect();
    // The bounding rectangle includes the decoration, so this is the size of the finished picture.
    const QSize size = roundedSize(b.size());
    // A decoration read from a file can ask for far more pixels than any photo: refuse it.
    if (size.isEmpty() || quint64(size.width()) * quint64(size.height()) > IMG::MaxDecodePixels) {
        // The item is not in the scene yet, so it has to be deleted by hand here.
        delete item;
        return QImage();
    }
    scene->setSceneRect(b);
    // From here the scene owns the item, and every later return destroys both through the unique
    // pointer, including the one for a failed image allocation.
    scene->addItem(item);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return QImage();
    // If a decoration adds 20 on the left of a 100 wide photo centred on 0, the bounds run from
    // -70 to 50 with centre -10, and the x offset is 0 - (-10) = 10.
    if (offset)
        *offset = item->imageRect().center() - b.center();
    // A new QImage holds undefined pixels, so anything the item does not cover must be cleared
    // first.
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is returned.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // The target keeps the unrounded size, so one scene unit stays one pixel even when the
        // image size was rounded.
        scene->render(&painter, QRectF(0, 0, b.width(), b.height()), b, Qt::IgnoreAspectRatio);
    }
    return image;
}
