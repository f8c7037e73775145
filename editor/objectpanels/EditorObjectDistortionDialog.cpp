/*
 * Edits an object's corner distortion, warp and angle on an upright copy in a view of its own, and
 * applies each change to the real object at once. Corners are held in unit coordinates, where (0,
 * 0) to (1, 1) is the undistorted box, and presets are offsets from that square multiplied by a
 * strength. Handle moves, presets and warp controls write to both object and copy, while the angle
 * leaves through requestChangeAngle and never turns the copy. The constructor saves the state and
 * switches the shadow off; exec() undoes both as needed, so the dialog has to be run through it.
 */
#include "editor/objectpanels/EditorObjectDistortionDialog.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/HelpPage.h"
#include "common/widgets/IconTools.h"
#include "editor/objectpanels/EditorObjectDistortionItem.h"
#include "editor/objects/EditorObjectFilterItem.h"
#include "editor/objects/TextWarpFilter.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "editor/objects/ObjectTables.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Corners run top left, top right, bottom right, bottom left. Quads and offset lists here use the
// same order, index by index.
const QPointF kUnitSquare[4] = {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1)};

// Divisor with which presetStrength turns a corner offset back into a strength. For presets 0 to
// 4, an offset of 0.335 gives 0.335 / 0.67 = 0.5.
double presetMagnitude(int index)
{
    return index <= 4 ? 0.67 : 0.45;
}

// Compares exactly, so the smallest offset counts as a distortion. An empty polygon counts as all
// zero.
bool isAllZero(const QPolygonF& diff)
{
    for (const QPointF& p : diff)
        if (p.x() != 0.0 || p.y() != 0.0)
            return false;
    return true;
}

// Halves away from zero, as the sliders' whole values are read.
int roundAway(double value)
{
    return int(std::lround(value));
}

} // namespace

// Gives four corners whatever the size of diff; a missing offset leaves its corner on the unit
// square. An offset of (0.6, 0) on the first corner at strength 0.5 puts it at (0.3, 0), and
// strength 0 gives the plain square.
QPolygonF EditorObjectDistortionDialog::quadFromDiff(const QPolygonF& diff, double strength)
{
    QPolygonF quad;
    for (int i = 0; i < 4; ++i)
        quad << kUnitSquare[i] + (i < diff.size() ? diff.at(i) * strength : QPointF());
    return quad;
}

// Reverses quadFromDiff for a strength of 1. A missing corner counts as undistorted and yields a
// zero offset.
QPolygonF EditorObjectDistortionDialog::quadDiff(const QPolygonF& quad)
{
    QPolygonF diff;
    for (int i = 0; i < 4; ++i)
        diff << (i < quad.size() ? quad.at(i) : kUnitSquare[i]) - kUnitSquare[i];
    return diff;
}

double EditorObjectDistortionDialog::presetStrength(const QPolygonF& diff)
{
    if (diff.size() < 4 || isAllZero(diff))
        return 0.2;
    for (int index = 0; index < ObjectTables::DistortionPresetCount; ++index) {
        const QPolygonF preset = ObjectTables::distortionPreset(index);
        bool matches = true;
        for (int i = 0; i < 4 && matches; ++i) {
            // Only the preset's zeros are binding: diff may not move a coordinate that the preset
            // leaves alone, but it may be zero where the preset moves one.
            if (preset.at(i).x() == 0.0 && diff.at(i).x() != 0.0)
                matches = false;
            if (preset.at(i).y() == 0.0 && diff.at(i).y() != 0.0)
                matches = false;
        }
        if (!matches)
            continue;
        // Looks at x before y, corner by corner. The sign is dropped later, so the direction of
        // the move does not matter.
        double first = 0.0;
        for (int i = 0; i < 4 && first == 0.0; ++i) {
            first = diff.at(i).x();
            if (first == 0.0)
                first = diff.at(i).y();
        }
        return std::max(std::min(std::abs(first) / presetMagnitude(index), 1.0), 0.0);
    }
    return 0.2;
}

// Draws in device pixels: an 18 by 18 icon at ratio 2 becomes a 36 by 36 pixmap. The pixmap is not
// tagged with the ratio, so callers pass the logical size along with it.
QPixmap EditorObjectDistortionDialog::presetIcon(const QPolygonF& quad, const QSize& size, double pixelRatio)
{
    QPixmap pixmap(qRound(size.width() * pixelRatio), qRound(size.height() * pixelRatio));
    pixmap.fill(Qt::transparent);
    const double w = pixmap.width();
    const double h = pixmap.height();
    QPainterPath path;
    for (int i = 0; i < quad.size() && i < 4; ++i) {
        // Inset by one pixel, because half of the 2 pixel pen lies outside the path. At a width of
        // 36, x runs from 1 to 35.
        const QPointF p(quad.at(i).x() * (w - 2) + 1, quad.at(i).y() * (h - 2) + 1);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::gray, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QBrush(Qt::gray, Qt::SolidPattern));
    painter.drawPath(path);
    return pixmap;
}

EditorObjectDistortionDialog::EditorObjectDistortionDialog(EditorObjectItem* object, QWidget* parent)
    : CoDialog(parent)
    , m_object(object)
{
    setWindowTitle(tr("filter/transform"));
    // Saved before the shadow is switched off, so the snapshot cannot pick up that temporary
    // change. The mode is also kept on its own because exec() needs it after OK as well.
    m_savedProperties = object->saveBaseProperties(0);
    m_savedShadowMode = object->shadowMode();
    // The shadow would hide the corners while they are dragged.
    object->setShadowMode(EditorObjectVariables::NoShadow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    m_view = new GraphicsView(nullptr);
    m_view->setPanMode(false);
    // The view reports zoom changes and scene mouse events to this dialog, which passes them to
    // the handles.
    m_view->setGraphicsEvent(this);
    // Two filters are needed: eventFilter handles resizing on the view itself and the wheel on its
    // viewport.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    // A widget that is not yet shown gets its resize event when it is shown, by which time the
    // copy and the handles used in eventFilter exist.
    m_view->setFixedSize(600, 400);
    layout->addWidget(m_view);

    m_copy = object->clone();
    m_copy->setFastMode(true);
    // Needs m_copy to be set already, and passes on the object's real angle because the copy is
    // about to be turned upright.
    placeFilteredArea(object->rotationDegrees());
    // At the origin and without rotation, the copy's own coordinates match the scene's, so the
    // handles can take over its rectangle without mapping.
    m_copy->setPosXY(0, 0);
    m_copy->setRotationDegrees(0);
    m_copy->setShadowMode(EditorObjectVariables::NoShadow);
    m_view->scene()->addItem(m_copy);

    m_handles = new EditorObjectDistortionItem;
    m_handles->setView(m_view);
    m_handles->setRect(m_copy->rect());
    m_handles->setPos(0, 0);
    m_view->scene()->addItem(m_handles);
    m_handles->setCorners(m_copy->distortionQuad());

    auto* presets = new QWidget(this);
    auto* presetLayout = new QHBoxLayout(presets);
    presetLayout->setContentsMargins(0, 0, 0, 0);
    presetLayout->addStretch();
    const double ratio = ::devicePixelRatio(this);
    for (int index = 0; index < ObjectTables::DistortionPresetCount; ++index) {
        const QPolygonF diff = ObjectTables::distortionPreset(index);
        auto* button = new CoIconButton(presets);
        // The icon shows the preset at half strength, while the property below keeps the unscaled
        // offsets for the click handler.
        button->setIconPixmap(presetIcon(quadFromDiff(diff, 0.5), QSize(18, 18), ratio), QSize(18, 18));
        button->useBoxColorSet();
        button->setProperty("_quadDiff", QVariant::fromValue(diff));
        button->setStyleSheet(QStringLiteral("padding: 4px;"));
        connect(button, &CoIconButton::clicked, this, &EditorObjectDistortionDialog::onPresetButtonClicked);
        presetLayout->addWidget(button);
    }
    presetLayout->addStretch();
    layout->addWidget(presets);

    m_angleSlider = new CoSliderBox(false, this);
    m_angleSlider->setLabel(tr("angle"));
    // 181: the slider reaches a whole half turn on both sides.
    m_angleSlider->setRange(-180, std::vector<double>{-90, 0, 90}, 181);
    const int degrees = object->rotationDegrees();
    // Takes off the nearest whole number of turns to bring the angle into the slider's range: 350
    // becomes -10, 725 becomes 5, and exactly 180 becomes -180.
    int angle = degrees - int(std::lround(degrees / 360.0)) * 360;
    if (angle > 180)
        angle -= 360;
    else if (angle < -180)
        angle += 360;
    m_angleSlider->setValue(angle);
    connect(m_angleSlider, &CoSliderBox::sliderPressed, this, &EditorObjectDistortionDialog::requestEnterFastMode);
    connect(m_angleSlider, &CoSliderBox::sliderReleased, this, &EditorObjectDistortionDialog::requestLeaveFastMode);
    // Connected after setValue, so opening the dialog does not ask for an angle change.
    connect(m_angleSlider, &CoSliderBox::valueChanged, this, &EditorObjectDistortionDialog::onSliderBoxChanged);
    layout->addWidget(m_angleSlider);

    m_warpFrame = new QFrame(this);
    auto* frameLayout = new QVBoxLayout(m_warpFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* group = new QGroupBox(tr("filter/warp"), m_warpFrame);
    frameLayout->addWidget(group);
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, 20);

    const EditorObjectDistortion& distortion = object->distortion();
    const TextWarpFilter* warp = distortion.warpFilter();
    m_warpList = new QComboBox(group);
    m_warpList->addItem(tr("none"), QString());
    m_warpList->insertSeparator(m_warpList->count());
    // Each entry carries the warp's name as its data. Separators take up indexes too, so a list
    // index is not a catalogue index and entries have to be found by their data.
    for (TextWarpFilter* entry : TextWarpFilter::catalogue()) {
        m_warpList->addItem(entry->title(), entry->name());
        if (entry->name() == QLatin1String("Circular") || entry->name() == QLatin1String("Squeeze"))
            m_warpList->insertSeparator(m_warpList->count());
    }
    // findData returns -1 for a name that is not listed, and the list then falls back to its first
    // entry, "none".
    const int current = m_warpList->findData(distortion.warpName(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    m_warpList->setCurrentIndex(std::max(current, 0));
    m_warpList->setMaxVisibleItems(m_warpList->count());
    WheelEventEater::instance()->attachComboBox(m_warpList);
    connect(m_warpList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorObjectDistortionDialog::onComboBoxChanged);
    grid->addWidget(m_warpList, 0, 0);

    auto* help = new CoIconButton(QStringLiteral("editor_help"), group);
    help->setProperty("_style", QStringLiteral("minIcon"));
    connect(help, &CoIconButton::clicked, this, &EditorObjectDistortionDialog::onHelpButtonClicked);
    grid->addWidget(help, 0, 3);

    m_orientationList = new QComboBox(group);
    m_orientationList->addItem(tr("orientation/horizontal"), 1);
    m_orientationList->addItem(tr("orientation/vertical"), 2);
    // Any stored orientation other than 2 is shown as horizontal.
    m_orientationList->setCurrentIndex(distortion.orientation() == 2 ? 1 : 0);
    WheelEventEater::instance()->attachComboBox(m_orientationList);
    connect(m_orientationList, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorObjectDistortionDialog::onComboBoxChanged);
    grid->addWidget(m_orientationList, 1, 0);

    m_amountSlider = new CoSliderBox(false, group);
    // warp is null when no warp is set. showWarpControls supplies the labels once one is chosen.
    m_amountSlider->setLabel(warp ? warp->amountLabel() : QString());
    m_amountSlider->setRange(-100, std::vector<double>{-50, 0, 50}, 100);
    m_amountSlider->setValue(distortion.amount());
    m_amountSlider->setTracking(true);
    connect(m_amountSlider, &CoSliderBox::valueChanged, this, &EditorObjectDistortionDialog::onSliderBoxChanged);
    grid->addWidget(m_amountSlider, 0, 1);

    m_optionSlider = new CoSliderBox(false, group);
    m_optionSlider->setLabel(warp && !warp->optionLabel().isEmpty() ? warp->optionLabel() : QString());
    m_optionSlider->setRange(0, std::vector<double>{25, 50, 75}, 100);
    m_optionSlider->setValue(distortion.option());
    m_optionSlider->setTracking(true);
    connect(m_optionSlider, &CoSliderBox::valueChanged, this, &EditorObjectDistortionDialog::onSliderBoxChanged);
    grid->addWidget(m_optionSlider, 1, 1);

    m_orientationList->setVisible(warp != nullptr);
    m_amountSlider->setVisible(warp != nullptr);
    m_optionSlider->setVisible(warp && !warp->optionLabel().isEmpty());
    // Warping is offered for text only. The controls are still built for other types and merely
    // hidden, so the slots can use them without null checks.
    m_warpFrame->setVisible(object->type() == EditorObjectTextItem::Type);
    layout->addWidget(m_warpFrame);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected last, so that setting the handles' rectangle and corners above does not write back
    // to the object.
    connect(m_handles, &EditorObjectDistortionItem::changed, this, &EditorObjectDistortionDialog::onRubberBandChanged);
    connect(m_handles, &EditorObjectDistortionItem::itemRectChanged, this,
            &EditorObjectDistortionDialog::onRubberBandItemRectChanged);
}

EditorObjectDistortionDialog::~EditorObjectDistortionDialog()
{
    // The view goes first, with its scene, the copy and the handles; it must not call back here
    // while it is being torn down.
    m_view->removeEventFilter(this);
    m_view->viewport()->removeEventFilter(this);
    m_view->setGraphicsEvent(nullptr);
    // Left to the base class destructor, the view would go only after this class's own members had
    // been destroyed.
    delete m_view;
}

// The shadow mode comes back on every outcome, since it was changed only for the time of editing.
// Without OK the snapshot is loaded too, and the restored angle is announced because angle changes
// went out through the same signal.
int EditorObjectDistortionDialog::exec()
{
    const int result = QDialog::exec();
    m_object->setShadowMode(m_savedShadowMode);
    if (result != QDialog::Accepted) {
        m_object->loadBaseProperties(m_savedProperties, 0);
        emit requestChangeAngle(m_object->rotationDegrees());
    }
    return result;
}

// For corners that do not come from the handles, such as presets and the strength slider; the
// handles have to be moved along with the object and the copy.
void EditorObjectDistortionDialog::applyQuad(const QPolygonF& quad)
{
    m_object->setDistortionQuad(quad);
    m_copy->setDistortionQuad(quad);
    m_handles->setCorners(quad);
}

// The opposite direction to applyQuad: the handles are the source here, so their corners are not
// set again during the drag.
void EditorObjectDistortionDialog::onRubberBandChanged()
{
    const QPolygonF quad = m_handles->corners();
    m_object->setDistortionQuad(quad);
    m_copy->setDistortionQuad(quad);
}

void EditorObjectDistortionDialog::onRubberBandItemRectChanged(QRectF rect)
{
    m_copy->setRect(rect);
    m_object->setRect(rect.translated(m_object->rect().center()));
}

// Needed after each change of warp, because the labels and the presence of the second slider
// depend on it. Without a warp the controls are hidden and keep their old labels and values.
void EditorObjectDistortionDialog::showWarpControls()
{
    const TextWarpFilter* warp = m_object->distortion().warpFilter();
    const bool hasOption = warp && !warp->optionLabel().isEmpty();
    m_amountSlider->setVisible(warp != nullptr);
    m_orientationList->setVisible(warp != nullptr);
    m_optionSlider->setVisible(hasOption);
    if (!warp)
        return;
    m_amountSlider->setLabel(warp->amountLabel());
    {
        // The value comes from the object, so showing it must not run onSliderBoxChanged and write
        // it back.
        const QSignalBlocker block(m_amountSlider);
        m_amountSlider->setValue(m_object->distortion().amount());
    }
    if (hasOption) {
        m_optionSlider->setLabel(warp->optionLabel());
        const QSignalBlocker block(m_optionSlider);
        m_optionSlider->setValue(m_object->distortion().option());
    }
}

void EditorObjectDistortionDialog::onComboBoxChanged()
{
    if (sender() == m_warpList) {
        const QString name = m_warpList->currentData(Qt::UserRole).toString();
        // Object and copy get the same edit, or the preview would drift from the result. The
        // distortion is changed through a reference, so each item is told separately by
        // notifyDistortionChanged.
        for (EditorObjectItem* item : {m_object, m_copy}) {
            item->distortion().setWarpByName(name);
            item->notifyDistortionChanged();
        }
        showWarpControls();
    } else if (sender() == m_orientationList) {
        const int orientation = m_orientationList->currentData().toInt();
        for (EditorObjectItem* item : {m_object, m_copy}) {
            item->distortion().setOrientation(orientation);
            item->notifyDistortionChanged();
        }
    }
}

// The upright copy at the origin keeps filtering the photo under the object it was made from.
void EditorObjectDistortionDialog::placeFilteredArea(int angle)
{
    // Does nothing for other object types. The angle is passed in because the copy itself always
    // stays at 0 degrees.
    if (m_copy && m_copy->type() == EditorObjectFilterItem::Type)
        static_cast<EditorObjectFilterItem*>(m_copy)->setSourcePlacement(m_object->pos(), angle);
}

// Shared by three sliders, told apart by sender(). Values are rounded to whole numbers with halves
// going away from zero: 12.5 becomes 13 and -12.5 becomes -13.
void EditorObjectDistortionDialog::onSliderBoxChanged(double value)
{
    const int a = roundAway(value);
    if (sender() == m_angleSlider) {
        // The copy stays upright; the angle goes to the object through its owner.
        emit requestChangeAngle(a);
        placeFilteredArea(a);
    } else if (sender() == m_amountSlider) {
        for (EditorObjectItem* item : {m_object, m_copy}) {
            item->distortion().setAmount(a);
            item->notifyDistortionChanged();
        }
    } else if (sender() == m_optionSlider) {
        for (EditorObjectItem* item : {m_object, m_copy}) {
            item->distortion().setOption(a);
            item->notifyDistortionChanged();
        }
    }
}

void EditorObjectDistortionDialog::onHelpButtonClicked()
{
    if (auto* widget = qobject_cast<QWidget*>(sender()))
        clearHoverState(widget);
    openHelpPage(QStringLiteral("editor_textwarp"));
}

// Applies the preset at once, then opens a small popup to adjust its strength. The popup is only
// shown, not waited for, so this method returns while it is still open.
void EditorObjectDistortionDialog::onPresetButtonClicked()
{
    auto* button = qobject_cast<QAbstractButton*>(sender());
    if (!button)
        return;
    const QPolygonF diff = button->property("_quadDiff").value<QPolygonF>();
    if (diff.size() < 4)
        return;
    // The all-zero preset resets the corners. It gets no strength popup, because scaling zero
    // offsets changes nothing.
    if (isAllZero(diff)) {
        applyQuad(quadFromDiff(diff, 0.0));
        return;
    }
    // Stays highlighted while its popup is open.
    button->setAttribute(Qt::WA_UnderMouse, true);
    button->update();
    // Must be read before the new quad is applied. If the old corners work out at 0.5, the new
    // preset starts at 0.5 and the slider opens at 50.
    const double strength = presetStrength(quadDiff(m_copy->distortionQuad()));
    applyQuad(quadFromDiff(diff, strength));

    auto* content = new QWidget;
    content->setFixedWidth(310);
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    auto* icon = new CoIconButton(content);
    icon->setIconPixmap(presetIcon(quadFromDiff(diff, 0.5), QSize(18, 18), ::devicePixelRatio(this)), QSize(18, 18));
    icon->setStateOption(2);
    icon->setProperty("_style", QStringLiteral("minIcon"));
    row->addWidget(icon);
    auto* slider = new CoSliderBox(false, content);
    slider->setRange(0, 50, 100);
    slider->setValue(strength * 100.0);
    connect(slider, &CoSliderBox::sliderPressed, this, &EditorObjectDistortionDialog::requestEnterFastMode);
    connect(slider, &CoSliderBox::sliderReleased, this, &EditorObjectDistortionDialog::requestLeaveFastMode);
    // diff is captured by value because the slider outlives this call. Each step is computed from
    // the unscaled offsets, so moving back and forth adds up no error.
    connect(slider, &CoSliderBox::valueChanged, this,
            [this, diff](double v) { applyQuad(quadFromDiff(diff, v / 100.0)); });
    row->addWidget(slider);

    auto* popup = new CoPopup(window(), Qt::Popup);
    popup->setObjectName(QStringLiteral("distortionPresetPopup"));
    // The popup deletes itself when closed, which is why no member points to it.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonVisible(false);
    popup->setContentWidget(content);
    popup->setAnchor(button, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    // The popup belongs to the window and not to the button, so the button may be gone when it
    // closes; QPointer then turns null.
    QPointer<QAbstractButton> guard(button);
    connect(popup, &CoPopup::closed, this, [guard]() {
        if (guard)
            clearHoverState(guard);
    });
    popup->show();
}

void EditorObjectDistortionDialog::onViewZoomChanged(double)
{
    m_handles->zoomChanged();
}

// The handles' answer decides whether the event counts as used; one they do not want stays
// ignored.
void EditorObjectDistortionDialog::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    event->setAccepted(m_handles->handleMouseEvent(event));
}

bool EditorObjectDistortionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize) {
        const QRectF r = m_copy->rect().normalized();
        m_view->setSceneRectWithMargin(r);
        // Fits the object to 80 percent of the view, leaving room to drag corners beyond its edge.
        // A fitting zoom of 2.0 becomes 1.6.
        const double zoom = 0.8 * m_view->fitZoom(r.size(), true);
        // Equal limits lock the zoom at this value.
        m_view->setZoomRange(zoom, zoom);
        m_view->setZoom(zoom);
        m_view->centerOn(m_copy);
        // Has to follow zooming and centring, since mapToScene depends on both. The handles get
        // the visible part of the scene as their limit.
        m_handles->setMaxRect(m_view->mapToScene(m_view->rect()).boundingRect());
    } else if (m_view && watched == m_view->viewport() && event->type() == QEvent::Wheel) {
        // The view is fitted to the object: the wheel neither zooms nor scrolls it.
        event->ignore();
        // Returning true ends the handling here, so the viewport never sees the wheel event.
        return true;
    }
    return CoDialog::eventFilter(watched, event);
}
