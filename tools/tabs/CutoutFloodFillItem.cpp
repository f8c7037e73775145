/*
 * Turns a left click on the picture into a flood fill that runs elsewhere, and takes its result
 * back as a new mask pair. click packs the settings, the clicked colour and the sharp mask into
 * one request; onProcessFinished installs the returned mask with the blurred copy left in
 * m_blurResult, and draw shows the tint. m_pendingRequests guards this state: while it is above
 * zero, clicks and handed-over masks are refused, and setImage and the destructor drain the run
 * first.
 */
#include "tools/tabs/CutoutFloodFillItem.h"

#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/brush/EditorBrush.h"
#include "editor/brushengine/FilterCutoutFloodfillWorker.h"
#include "editor/filter/FilterProcessor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kFloodFill = QStringLiteral("floodfill");

} // namespace

CutoutFloodFillItem::CutoutFloodFillItem(GraphicsView* view, QGraphicsItem* parent)
    : GraphicsObject(parent)
    , m_viewGuard(view)
    , m_processor(new FilterProcessor(this))
    , m_worker(new FilterCutoutFloodfillWorker)
{
    connect(m_processor, &FilterProcessor::processFinished, this, &CutoutFloodFillItem::onProcessFinished);
}

CutoutFloodFillItem::~CutoutFloodFillItem()
{
    // The view must not keep this item as its handler; without an earlier enter this does nothing.
    leave();
    // A run still out reads the worker and writes the blurred copy: it ends first.
    m_processor->cancelAndDrain(this, m_pendingRequests);
    delete m_worker;
}

void CutoutFloodFillItem::setImage(const QImage& image)
{
    if (m_pendingRequests > 0) {
        // A fill of the previous picture must not land on this one.
        m_processor->cancelAndDrain(this, m_pendingRequests);
        // UniqueConnection adds no second link if the first is still there; two would run the slot
        // twice for one result.
        connect(m_processor, &FilterProcessor::processFinished, this, &CutoutFloodFillItem::onProcessFinished,
                Qt::UniqueConnection);
        // Set by hand, or click would go on refusing fills as busy.
        m_pendingRequests = 0;
    }
    // The Lab table is cached by size only: a picture of the same size must not reuse it.
    m_worker->resetCache(QVariant());
    // Must come before m_imageRect changes, because boundingRect returns that field and the scene
    // indexes the item by it.
    prepareGeometryChange();
    // The kernels read premultiplied pixels; the clicked colour is read from the same ones.
    m_image = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = m_image.width(), h = m_image.height();
    // Integer halves keep pixel edges on whole scene units: a width of 5 gives a left edge of -2
    // and a right edge of 3.
    m_imageRect = m_image.isNull() ? QRectF() : QRectF(-(w / 2), -(h / 2), w, h);
    m_masks.reset(m_image.size());
    m_blurResult = QImage();
    update();
    emit maskChanged();
}

bool CutoutFloodFillItem::setMaskPair(const QImage& mask, const QImage& maskBlur)
{
    // A run still out would overwrite the new pair when it finished, so the pair is refused until
    // then.
    if (m_pendingRequests > 0 || !m_masks.set(mask, maskBlur, m_image.size()))
        return false;
    update();
    emit maskChanged();
    return true;
}

void CutoutFloodFillItem::setType(int type)
{
    m_type = type >= 1 && type <= 4 ? type : 1;
}

void CutoutFloodFillItem::setTolerance(int tolerance)
{
    m_tolerance = qBound(1, tolerance, 100);
}

void CutoutFloodFillItem::setFeathering(int feathering)
{
    m_feathering = qBound(0, feathering, 100);
}

// The controls copy the current settings once, while the page is built; a setter called later does
// not move them. Button ids are the type numbers 1 to 4, so idClicked can feed setType directly.
QWidget* CutoutFloodFillItem::createOptionWidget(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* formulas = new QButtonGroup(page);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(row);
    const char* const texts[] = {"filter/cie1976", "filter/cie94", "filter/ciede2000", "filter/cmc"};
    for (int i = 0; i < 4; ++i) {
        auto* button = new QRadioButton(tr(texts[i]), page);
        button->setChecked(m_type == i + 1);
        formulas->addButton(button, i + 1);
        row->addWidget(button);
    }
    connect(formulas, &QButtonGroup::idClicked, this, &CutoutFloodFillItem::setType);

    CoSliderBox* tolerance = EditorBrush::addOptionSlider(layout, tr("tolerance"), 1, 100, m_tolerance);
    connect(tolerance, &CoSliderBox::valueChanged, this, [this](double v) { setTolerance(int(std::lround(v))); });
    CoSliderBox* feathering =
            EditorBrush::addOptionSlider(layout, tr("filteroption/feathering"), 0, 100, m_feathering);
    connect(feathering, &CoSliderBox::valueChanged, this, [this](double v) { setFeathering(int(std::lround(v))); });

    auto* contiguous = new QCheckBox(tr("filteroption/contiguous"), page);
    contiguous->setToolTip(tr("cutout/paintbucket.contiguoustooltip"));
    contiguous->setChecked(m_contiguous);
    layout->addWidget(contiguous);
    connect(contiguous, &QCheckBox::toggled, this, &CutoutFloodFillItem::setContiguous);
    return page;
}

GraphicsView* CutoutFloodFillItem::view() const
{
    // During the view's destruction the guard may still be set, but the object is then no longer a
    // GraphicsView and the cast gives null.
    return dynamic_cast<GraphicsView*>(m_viewGuard.data());
}

void CutoutFloodFillItem::enter()
{
    m_input.take(view(), this, Qt::CrossCursor);
}

void CutoutFloodFillItem::leave()
{
    m_input.release(view(), this);
}

void CutoutFloodFillItem::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!event || event->type() != QEvent::GraphicsSceneMousePress || event->button() != Qt::LeftButton)
        return;
    event->accept();
    // Relative to the picture's top left corner, with floor rather than truncation: -0.3 becomes
    // -1, which click rejects, where a plain int cast would give column 0.
    const QPointF p = mapFromScene(event->scenePos()) - m_imageRect.topLeft();
    click(QPoint(int(std::floor(p.x())), int(std::floor(p.y()))));
}

void CutoutFloodFillItem::click(const QPoint& point)
{
    // One fill at a time: the worker writes the blurred copy until it is done.
    if (m_image.isNull() || m_masks.mask.isNull() || !m_image.rect().contains(point) || m_pendingRequests > 0)
        return;
    const QVariantMap parameters{
            {QStringLiteral("type"), m_type},
            {QStringLiteral("mask"), m_masks.mask},
            {QStringLiteral("maskBlurPtr"), QVariant::fromValue(static_cast<void*>(&m_blurResult))},
            {QStringLiteral("tolerance"), m_tolerance},
            {QStringLiteral("feathering"), m_feathering},
            {QStringLiteral("color"), uint(m_image.pixel(point))},
            {QStringLiteral("point"), point},
            {QStringLiteral("contiguous"), m_contiguous},
    };
    // Counted before the call, so that a result arriving within process would still find its
    // request to take back.
    ++m_pendingRequests;
    m_processor->process(m_worker, m_image, ActionProperty(kFloodFill, parameters), 0, 0, 100);
}

void CutoutFloodFillItem::onProcessFinished(QImage image, ActionProperty actionProperty, int)
{
    if (actionProperty.name() != kFloodFill)
        return;
    m_pendingRequests = qMax(0, m_pendingRequests - 1);
    // Emptied whatever the outcome, so a later run cannot pass off this blurred copy as its own.
    const QImage blurred = std::exchange(m_blurResult, QImage());
    // A cancelled or failed run leaves the masks as they were.
    if (!m_masks.set(image, blurred, m_image.size()))
        return;
    update();
    emit maskChanged();
}

void CutoutFloodFillItem::draw(QPainter* painter, const QRectF& exposedRect)
{
    if (m_masks.overlay.isNull())
        return;
    const QRectF target = exposedRect & m_imageRect;
    if (target.isEmpty())
        return;
    // The source is the same area in overlay pixels: for a 100 by 60 picture, item point (-10, -5)
    // reads pixel (40, 25).
    painter->drawImage(target, m_masks.overlay, target.translated(-m_imageRect.topLeft()));
}
