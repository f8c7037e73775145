/*
 * Builds a Qt panel that shows one shape's style and writes each edit to all selected shapes, and
 * that also creates new figures. Selecting items goes through setItems to loadFromItem, which
 * fills the widgets under the m_updating guard; a user's change then runs a handler that writes to
 * shapes() and usually calls updateState. Two maps, one for filled and one for stroked shapes,
 * remember the last style. They are read from the config store at construction, restyle templates
 * and new figures, and are stored again on destruction once setItems has been called.
 */
#include "editor/objectpanels/EditorObjectShapePropFrame.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrushButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoSlider.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/ArrowTypeComboBox.h"
#include "common/widgets/LineCapComboBox.h"
#include "common/widgets/LinePatternComboBox.h"
#include "common/widgets/LineSegmentTypeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/json/JsonConverter.h"
#include "editor/objectpanels/EditorObjectParamFrame.h"
#include "editor/objectpanels/EditorObjectShapeVectorListPopup.h"
#include "editor/objectpanels/ObjectStyleRows.h"
#include "editor/pagebase/CompositionModeComboBox.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectShapeItem.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {
// The constructor builds one template per entry, keyed by this exact text. Entries must stay lower
// case, because templateItem lowers the requested name before the lookup.
const char* const kShapeTypes[] = {"line",    "arrow",        "rect",   "rect-fill",  "roundedrect", "roundedrect-fill",
                                   "ellipse", "ellipse-fill", "vector", "vector-fill"};

// A vector figure whose file is not fill-only can switch between fill and stroke.
bool switchable(const EditorObjectShapeItem* item)
{
    return item->isVector() && item->hasOutlineVariant();
}

// An empty list is fine: m_angleRow has no widgets in multi mode and still passes through here.
void setAllVisible(const QList<QWidget*>& widgets, bool visible)
{
    for (QWidget* w : widgets)
        w->setVisible(visible);
}

QVariantMap readState(const QString& key)
{
    return JsonConverter::fromJsonString(CoConfigStore::stringValue(key), nullptr);
}

// A value the box does not offer shows its first entry.
void selectValue(QComboBox* box, const QString& value)
{
    const int index = box->findData(value);
    box->setCurrentIndex(index < 0 ? 0 : index);
}
} // namespace

// The order matters towards the end: widgets first, then templates, then the remembered styles,
// and last the line template, which needs all three. An empty group name means that styles are
// neither read nor stored.
EditorObjectShapePropFrame::EditorObjectShapePropFrame(const QString& groupName, void* hostContext, QWidget* parent,
                                                       bool multi)
    : EditorObjectPropFrame(parent)
    , m_groupName(groupName)
    , m_multi(multi)
{
    Q_UNUSED(hostContext)
    setObjectName(QStringLiteral("editorObjectProperty"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    WheelEventEater* eater = WheelEventEater::instance();

    // The sliderRow lambda below captures this counter by reference and advances it, so rows
    // appear in the order in which they are built.
    int row = 0;
    m_keepAspectBox = new QCheckBox(tr("filteroption/preserveaspectratio"), this);
    grid->addWidget(m_keepAspectBox, row++, 0, 1, 3);
    // clicked fires for user action only, not for setChecked, so refreshing the box from code
    // never writes back to the shapes.
    connect(m_keepAspectBox, &QCheckBox::clicked, this, &EditorObjectShapePropFrame::onCheckBoxClicked);

    m_styleLabel = new QLabel(tr("style"), this);
    m_styleBox = new QComboBox(this);
    // The positions carry meaning: loadFromItem selects index 1 for strokes, and
    // onVectorStyleChanged treats index 0 as fill.
    m_styleBox->addItem(tr("filteroption/fill"), 0);
    m_styleBox->addItem(tr("filteroption/stroke"), 1);
    eater->attachComboBox(m_styleBox);
    grid->addWidget(m_styleLabel, row, 0);
    grid->addWidget(m_styleBox, row++, 1, 1, 2);
    // Connected after the entries are added, since adding the first entry to an empty box already
    // changes the current index.
    connect(m_styleBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorObjectShapePropFrame::onVectorStyleChanged);

    m_brushButton = new CoBrushButton(this);
    m_brushButton->setTracking(true);
    grid->addWidget(new QLabel(tr("color/color"), this), row, 0);
    grid->addWidget(m_brushButton, row++, 1, 1, 2);
    connect(m_brushButton, &CoBrushButton::brushChanged, this, &EditorObjectShapePropFrame::onBrushChanged);

    m_typeLabel = new QLabel(tr("type"), this);
    m_typeFrame = new QFrame(this);
    auto* typeRow = new QHBoxLayout(m_typeFrame);
    typeRow->setContentsMargins(0, 0, 0, 0);
    typeRow->setSpacing(3);
    m_patternBox = new LinePatternComboBox(m_typeFrame);
    m_segmentBox = new LineSegmentTypeComboBox(m_typeFrame);
    m_segmentBox->setMinimumWidth(36);
    m_arrowBox = new ArrowTypeComboBox(m_typeFrame);
    m_arrowBox->setMinimumWidth(32);
    m_capBox = new LineCapComboBox(m_typeFrame);
    m_capBox->setMinimumWidth(32);
    typeRow->addWidget(m_patternBox, 1);
    typeRow->addWidget(m_segmentBox);
    typeRow->addWidget(m_arrowBox);
    typeRow->addWidget(m_capBox);
    grid->addWidget(m_typeLabel, row, 0);
    grid->addWidget(m_typeFrame, row++, 1, 1, 2);
    // The casts give the braced list a single element type. All four boxes share one slot, which
    // tells them apart by sender().
    for (QComboBox* box : {static_cast<QComboBox*>(m_patternBox), static_cast<QComboBox*>(m_segmentBox),
                           static_cast<QComboBox*>(m_arrowBox), static_cast<QComboBox*>(m_capBox)}) {
        eater->attachComboBox(box);
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &EditorObjectShapePropFrame::onComboBoxChanged);
    }

    // Builds a label, slider and spin box that mirror each other. The echo ends at the spin box,
    // which emits only when its value really changes. Only the slider reaches the handler, so
    // typing 40 sets the slider to 40, and its signal then applies the value to the shapes.
    auto sliderRow = [&](const QString& text, CoSlider*& slider, QSpinBox*& box, int min,
                         const std::vector<int>& stops, int max, bool fast) {
        auto* label = new QLabel(text, this);
        slider = new CoSlider(this);
        slider->setRange(min, stops, max);
        box = new QSpinBox(this);
        box->setRange(min, max);
        eater->attachWidget(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(slider, row, 1);
        grid->addWidget(box, row++, 2);
        connect(slider, &CoSlider::valueChanged, box, &QSpinBox::setValue);
        connect(box, qOverload<int>(&QSpinBox::valueChanged), slider, &CoSlider::setValue);
        connect(slider, &CoSlider::valueChanged, this, &EditorObjectShapePropFrame::onSliderValueChanged);
        if (fast) {
            connect(slider, &CoSlider::sliderPressed, this, &EditorObjectShapePropFrame::requestEnterFastMode);
            connect(slider, &CoSlider::sliderReleased, this, &EditorObjectShapePropFrame::requestLeaveFastMode);
        }
        // The row's widgets are returned so that applyVisibility can hide them together. The
        // opacity row drops this result because it is never hidden.
        return QList<QWidget*>{label, slider, box};
    };
    m_thicknessRow = sliderRow(tr("thickness"), m_thicknessSlider, m_thicknessBox, 1, {}, 100, true);
    m_roundRow = sliderRow(tr("round"), m_roundSlider, m_roundBox, 0, {}, 100, true);
    // With several items there is no angle row; onAngleChanged checks for the absent box before it
    // uses either widget.
    if (!m_multi) {
        m_angleRow = sliderRow(tr("angle"), m_angleSlider, m_angleBox, -180, {-90, 0, 90}, 180, false);
        // Dragging the angle only emits change requests; releasing the slider asks for the
        // finished rotation to be committed.
        connect(m_angleSlider, &CoSlider::sliderReleased, this, &EditorObjectShapePropFrame::requestCommitStateChange);
    }
    sliderRow(tr("opacity"), m_opacitySlider, m_opacityBox, 10, {}, 100, true);

    auto* blendLabel = new QLabel(tr("blendmode/blendmode.short"), this);
    if (tr("blendmode/blendmode") != tr("blendmode/blendmode.short"))
        blendLabel->setToolTip(tr("blendmode/blendmode"));
    m_blendBox = new CompositionModeComboBox(this);
    m_blendBox->setTracking(true);
    // Lets the opened list show every mode without scrolling.
    m_blendBox->setMaxVisibleItems(m_blendBox->count());
    eater->attachComboBox(m_blendBox);
    grid->addWidget(blendLabel, row, 0);
    grid->addWidget(m_blendBox, row++, 1, 1, 2);
    connect(m_blendBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &EditorObjectShapePropFrame::onCompositionModeChanged);

    m_paramFrame = new EditorObjectParamFrame(nullptr, QString(), false, this);
    // Off until applyVisibility, run by the first load below, decides from the current item.
    m_paramFrame->setGroupEnabled(EditorObjectParamFrame::TransformGroup, false);
    layout->addWidget(m_paramFrame);
    ObjectStyleRows::relayRequests(m_paramFrame, this);
    connect(m_paramFrame, &EditorObjectParamFrame::parameterChanged, this,
            &EditorObjectShapePropFrame::onParameterChanged);

    // The templates have no parent; the map owns them and the destructor deletes them.
    for (const char* type : kShapeTypes)
        m_templates.insert(QLatin1String(type), new EditorObjectShapeItem(QLatin1String(type)));
    // Must come before the first templateItem call, which applies these maps to the template it
    // returns.
    if (!m_groupName.isEmpty()) {
        m_fillState = readState(fillStateKey(m_groupName));
        m_strokeState = readState(strokeStateKey(m_groupName));
    }
    // The line template gives the panel a current item before a host selects anything. It is
    // loaded directly rather than through setItems, so m_showedObject is not set and this load
    // alone does not cause a save on destruction.
    EditorObjectShapeItem* line = templateItem(QStringLiteral("line"));
    m_items = guardObjectItems({line});
    loadFromItem(line);
}

EditorObjectShapePropFrame::~EditorObjectShapePropFrame()
{
    // A frame that never showed a shape would only store the stored style again, over what the
    // other frame of the dialog keeps.
    if (m_showedObject)
        saveLastState();
    // The current item may be one of the templates deleted next. Without this, its destroyed
    // signal would call onItemDestroyed in the middle of the destructor.
    if (m_current)
        disconnect(m_current, nullptr, this, nullptr);
    qDeleteAll(m_templates);
}

// The group name is the prefix, so a group "abc" stores its filled style under
// "abc/Object.LastState.ShapeFill". Different groups therefore keep separate styles.
QString EditorObjectShapePropFrame::fillStateKey(const QString& groupName)
{
    return groupName + QStringLiteral("/Object.LastState.ShapeFill");
}

QString EditorObjectShapePropFrame::strokeStateKey(const QString& groupName)
{
    return groupName + QStringLiteral("/Object.LastState.ShapeStroke");
}

// Created on first use and then reused; the frame is its parent and deletes it.
EditorObjectShapeVectorListPopup* EditorObjectShapePropFrame::popup()
{
    if (!m_popup)
        m_popup = new EditorObjectShapeVectorListPopup(m_basicFigures, this);
    return m_popup;
}

// Chooses the map by whether the item is filled. An empty map leaves the item as it was
// constructed.
void EditorObjectShapePropFrame::applyLastStyle(EditorObjectShapeItem* item) const
{
    const QVariantMap& state = item->isFilled() ? m_fillState : m_strokeState;
    if (state.isEmpty())
        return;
    // A copy, so that the item's shape type does not end up in the remembered map, which is kept
    // without one.
    QVariantMap style = state;
    // The style must not turn the figure into another one.
    EditorObjectShapeItem::setMapShapeType(style, item->shapeType());
    item->loadBaseProperties(style, 1);
}

// Lets the user pick a figure, then creates it at the centre of the visible area and adds it to
// the control. Returns null without a control, when no type was picked, or when "vector-fill"
// comes without a file. It does not load the new item into this panel itself; that takes a
// setItems call.
EditorObjectShapeItem* EditorObjectShapePropFrame::addFigureObject(EditorObjectControlItem* control, QWidget* anchor,
                                                                   int dx, int dy)
{
    if (!control)
        return nullptr;
    EditorObjectShapeVectorListPopup* picker = popup();
    picker->setAnchor(anchor, Qt::AlignLeft | Qt::AlignTop, Qt::AlignLeft | Qt::AlignTop, 0);
    picker->prepareShow();
    // The local loop makes this call wait for the popup's closed signal while other events are
    // still handled. Callers must expect the application's state to change before it returns.
    QEventLoop loop;
    connect(picker, &CoPopup::closed, &loop, &QEventLoop::quit);
    picker->show();
    // The offsets place it from the anchor's top-left corner, as the hosts ask.
    if (anchor)
        picker->move(picker->pos() + QPoint(dx, dy));
    loop.exec();
    picker->hide();
    const QString type = picker->shapeType();
    if (type.isEmpty())
        return nullptr;
    const QString file = picker->selectedFilePath();
    if (type == QLatin1String("vector-fill") && file.isEmpty())
        return nullptr;
    auto* item = new EditorObjectShapeItem(type);
    applyLastStyle(item);
    // Comes after the remembered style, so a new figure starts fully opaque whatever opacity that
    // style holds.
    item->setOpacityPercent(100);
    if (type == QLatin1String("vector-fill"))
        item->setShapeVector(file);
    // Without a view, or with an empty visible area, the whole image serves as the area to place
    // the figure in.
    QRectF visible = control->view() ? control->view()->visualRect() : QRectF();
    if (visible.isEmpty())
        visible = control->imageRect();
    item->setRefSize(control->imageRect().size());
    // A quarter of the view; a figure keeps its own proportions within it.
    QSizeF size = visible.size() / 4.0;
    // For a visible area of 800 by 400 the box is 200 by 100, and a 50 by 50 vector scales to 100
    // by 100. A figure that is no vector, or has a zero side, fills the whole box.
    const QSizeF figure = item->isVector() ? item->vectorSize() : QSizeF();
    if (figure.width() > 0 && figure.height() > 0)
        size = figure.scaled(size, Qt::KeepAspectRatio);
    // The rectangle is centred on the item's own origin, so setting the position to the view's
    // centre puts the middle of the figure there.
    item->setRect(QRectF(QPointF(-size.width() / 2.0, -size.height() / 2.0), size));
    item->setPos(visible.center());
    control->addObject(item);
    return item;
}

// Returns the shared template itself, not a copy, restyled with the latest remembered style on
// each call. The frame keeps ownership, and an unknown name gives null.
EditorObjectShapeItem* EditorObjectShapePropFrame::templateItem(const QString& name)
{
    EditorObjectShapeItem* item = m_templates.value(name.toLower());
    if (item)
        applyLastStyle(item);
    return item;
}

// Loads the values of the first usable shape, even when the list is unchanged, so calling it again
// refreshes the widgets. If the list holds no usable shape, the previous current item and widget
// values stay.
void EditorObjectShapePropFrame::setItems(const QList<EditorObjectItem*>& items)
{
    if (items != this->items())
        m_items = guardObjectItems(items);
    m_showedObject = true;
    const QList<EditorObjectShapeItem*> list = shapes();
    if (!list.isEmpty())
        loadFromItem(list.first());
}

// The edit handlers go through this list, which keeps the selection's order. The type check is
// what makes the static_cast valid.
QList<EditorObjectShapeItem*> EditorObjectShapePropFrame::shapes() const
{
    QList<EditorObjectShapeItem*> list;
    for (const QPointer<EditorObjectItem>& item : m_items) {
        if (!item || item->type() != EditorObjectShapeItem::Type)
            continue;
        auto* shape = static_cast<EditorObjectShapeItem*>(item.data());
        // A shape with neither parent nor scene has been taken off the canvas and is skipped,
        // unless it is the frame's own template for its type.
        if (shape->parentItem() || shape->scene() || m_templates.value(shape->shapeType()) == shape)
            list.append(shape);
    }
    return list;
}

// An empty list gives true, here as in allLines and allStrokes.
bool EditorObjectShapePropFrame::allArrows() const
{
    for (EditorObjectShapeItem* shape : shapes())
        if (shape->shapeType() != QLatin1String("arrow"))
            return false;
    return true;
}

bool EditorObjectShapePropFrame::allLines() const
{
    for (EditorObjectShapeItem* shape : shapes())
        if (!shape->isLineLike())
            return false;
    return true;
}

bool EditorObjectShapePropFrame::allStrokes() const
{
    for (EditorObjectShapeItem* shape : shapes())
        if (!shape->isStroked())
            return false;
    return true;
}

// Some rows follow the current item alone, others need the whole selection to agree. An arrow
// selected together with a rect hides the arrow box, because not every shape is an arrow.
void EditorObjectShapePropFrame::applyVisibility()
{
    const QList<EditorObjectShapeItem*> list = shapes();
    const bool currentLine = m_current && m_current->isLineLike();
    const bool currentVector = m_current && m_current->isVector();
    bool rounded = true;
    bool vectors = true;
    for (EditorObjectShapeItem* shape : list) {
        rounded = rounded && shape->isRounded();
        vectors = vectors && switchable(shape);
    }
    const bool strokes = allStrokes();
    const QList<QPair<QList<QWidget*>, bool>> rules = {
        {m_angleRow, !currentLine},
        {{m_arrowBox}, allArrows()},
        {{m_segmentBox}, allLines()},
        {{m_keepAspectBox}, currentVector},
        {m_thicknessRow + QList<QWidget*>{m_typeLabel, m_typeFrame, m_capBox}, strokes},
        {m_roundRow, rounded},
        {{m_styleLabel, m_styleBox}, vectors},
    };
    // Hidden first, then shown, so the rows never hold more than they are about to.
    for (const auto& rule : rules)
        if (!rule.second)
            setAllVisible(rule.first, false);
    for (const auto& rule : rules)
        if (rule.second)
            setAllVisible(rule.first, true);
    // Position and size can be edited only for a single item that is not a line.
    m_paramFrame->setGroupEnabled(EditorObjectParamFrame::TransformGroup, !m_multi && !currentLine);
}

// Makes the item current and copies its values into the widgets. Null only clears the current item
// and leaves the widgets alone.
void EditorObjectShapePropFrame::loadFromItem(EditorObjectShapeItem* item)
{
    // Dropped even when the same item is loaded again; otherwise repeated loads would stack
    // connections and onItemDestroyed would run several times.
    if (m_current)
        disconnect(m_current, &QObject::destroyed, this, &EditorObjectShapePropFrame::onItemDestroyed);
    m_current = item;
    if (!item)
        return;
    connect(item, &QObject::destroyed, this, &EditorObjectShapePropFrame::onItemDestroyed);
    QVariantMap state = item->saveBaseProperties(1);
    // The remembered style is kept free of a type so that it can be applied to other figures.
    // Loading already replaces the map of the item's kind, so merely selecting a shape changes
    // what the next new figure looks like.
    state.remove(QStringLiteral("shapeType"));
    (item->isFilled() ? m_fillState : m_strokeState) = state;
    // The setters below emit change signals. Without this flag the handlers would write the first
    // item's values to every selected shape.
    m_updating = true;
    applyVisibility();
    onAngleChanged(item->rotation());
    m_brushButton->setBrush(item->brush());
    selectValue(m_patternBox, item->strokePattern());
    selectValue(m_capBox, item->strokeCap());
    // In a mixed selection the box is hidden and simply keeps its old value.
    if (allArrows())
        selectValue(m_arrowBox, item->arrowType());
    if (allLines())
        selectValue(m_segmentBox, item->lineSegmentType());
    m_keepAspectBox->setChecked(item->keepAspectRatio());
    m_keepAspectBox->setEnabled(!item->isDistortionEnabled());
    // Only the spin boxes are set here; their sliders follow through the connections made in
    // sliderRow.
    m_thicknessBox->setValue(item->strokeWidth());
    m_roundBox->setValue(item->round());
    m_opacityBox->setValue(item->opacityPercent());
    m_styleBox->setCurrentIndex(allStrokes() ? 1 : 0);
    m_blendBox->setCompositionMode(int(item->compositionMode()));
    {
        // A list of shape pointers does not convert to a list of base pointers, so it is rebuilt.
        QList<EditorObjectItem*> list;
        for (EditorObjectShapeItem* shape : shapes())
            list.append(shape);
        m_paramFrame->loadFromItems(list, item);
    }
    m_updating = false;
}

void EditorObjectShapePropFrame::onComboBoxChanged(int index)
{
    Q_UNUSED(index)
    if (m_updating || !m_current)
        return;
    // sender() is set only while a signal is being delivered, so a direct call to this slot
    // changes nothing.
    auto* box = qobject_cast<QComboBox*>(sender());
    if (!box)
        return;
    const QString value = box->currentData(Qt::UserRole).toString();
    for (EditorObjectShapeItem* shape : shapes()) {
        if (box == m_arrowBox)
            shape->setArrowType(value);
        else if (box == m_patternBox)
            shape->setStrokePattern(value);
        else if (box == m_capBox)
            shape->setStrokeCap(value);
        else if (box == m_segmentBox)
            shape->setLineSegmentType(value);
    }
    updateState();
    emit requestCommitStateChange();
}

void EditorObjectShapePropFrame::onBrushChanged(CoBrush brush)
{
    if (m_updating || !m_current)
        return;
    for (EditorObjectShapeItem* shape : shapes())
        shape->setBrush(brush);
    updateState();
}

void EditorObjectShapePropFrame::onCheckBoxClicked()
{
    if (m_updating || !m_current || sender() != m_keepAspectBox)
        return;
    for (EditorObjectShapeItem* shape : shapes())
        shape->setKeepAspectRatio(m_keepAspectBox->isChecked());
    updateState();
}

void EditorObjectShapePropFrame::onSliderValueChanged(int value)
{
    if (m_updating || !m_current)
        return;
    QObject* from = sender();
    // The angle is only requested from the host, not written to the shapes, so there is no new
    // style to remember here.
    if (from == m_angleSlider) {
        emit requestChangeAngle(value);
        return;
    }
    for (EditorObjectShapeItem* shape : shapes()) {
        if (from == m_thicknessSlider)
            shape->setStrokeWidth(value);
        else if (from == m_roundSlider)
            shape->setRound(value);
        else if (from == m_opacitySlider)
            shape->setOpacityPercent(value);
    }
    updateState();
}

// Each figure receives the remembered style of the kind it switches to and is then loaded, which
// stores its style in that map. A later figure thus starts from the style saved by the one before
// it, and the last one switched stays current.
void EditorObjectShapePropFrame::onVectorStyleChanged(int index)
{
    if (m_updating || !m_current)
        return;
    for (EditorObjectShapeItem* shape : shapes()) {
        if (!switchable(shape))
            continue;
        shape->setFilled(index == 0, index == 0 ? m_fillState : m_strokeState);
        // Loading also sets the style box. With two filled figures switched to stroke, the box may
        // drop back to 0 after the first and return to 1 after the second; m_updating keeps this
        // from re-entering, and the loop goes on using its own index.
        loadFromItem(shape);
    }
}

void EditorObjectShapePropFrame::onCompositionModeChanged(int index)
{
    if (m_updating)
        return;
    // The index is a row in the box, not a painter mode, so it has to be translated first.
    const auto mode = QPainter::CompositionMode(ColorUtil::compositionModeAt(index));
    for (EditorObjectShapeItem* shape : shapes())
        shape->setCompositionMode(mode);
}

void EditorObjectShapePropFrame::onParameterChanged(int type, QVariant value)
{
    if (m_updating || !m_current)
        return;
    for (EditorObjectShapeItem* shape : shapes()) {
        // For type 40 nothing is written to the shape here; only the check box is refreshed, and a
        // true value disables it. Type 2 is passed over, and other types go to the shared style
        // code.
        if (type == 40) {
            // Several items: the last one decides.
            m_keepAspectBox->setChecked(shape->keepAspectRatio());
            m_keepAspectBox->setEnabled(!value.toBool());
        } else if (type != 2) {
            ObjectStyleRows::applyStyleParameter(shape, type, value);
        }
    }
    updateState();
}

// destroyed is emitted when the shape part of the object is already gone, so the item must not be
// touched here. With no current item, most edit handlers return early until the next load.
void EditorObjectShapePropFrame::onItemDestroyed()
{
    m_current = nullptr;
    m_paramFrame->setItems({});
}

QList<EditorObjectItem*> EditorObjectShapePropFrame::items() const
{
    return liveObjectItems(m_items);
}

// Empty maps are skipped, so a kind that was never used does not overwrite its stored style.
void EditorObjectShapePropFrame::saveLastState()
{
    if (m_groupName.isEmpty())
        return;
    if (!m_fillState.isEmpty())
        CoConfigStore::setValue(fillStateKey(m_groupName),
                                JsonConverter::toJsonString(m_fillState, QJsonDocument::Compact, nullptr));
    if (!m_strokeState.isEmpty())
        CoConfigStore::setValue(strokeStateKey(m_groupName),
                                JsonConverter::toJsonString(m_strokeState, QJsonDocument::Compact, nullptr));
}

// Called after an edit has reached the shapes. It reads the style back from the current item
// rather than from the widgets, so the map holds what that item really accepted.
void EditorObjectShapePropFrame::updateState()
{
    if (!m_current)
        return;
    QVariantMap state = m_current->saveBaseProperties(1);
    state.remove(QStringLiteral("shapeType"));
    // Colours carry over to the other kind; everything else stays per kind.
    if (m_current->isFilled()) {
        m_fillState = state;
        EditorObjectShapeItem::copyColorKeys(m_strokeState, m_fillState);
    } else {
        m_strokeState = state;
        EditorObjectShapeItem::copyColorKeys(m_fillState, m_strokeState);
    }
}

// Shows a rotation that came from outside. The fraction is cut towards zero: 45.9 shows as 45 and
// -12.7 as -12.
void EditorObjectShapePropFrame::onAngleChanged(qreal angle)
{
    if (!m_angleBox)
        return;
    const int shown = int(std::trunc(EditorObjectItem::normalizeAngle(angle)));
    // Blocking both widgets keeps the shortened value from going out as requestChangeAngle, which
    // would turn an item at 45.9 to 45. It also silences their mutual link, so each must be set by
    // hand.
    const QSignalBlocker block(m_angleBox);
    const QSignalBlocker sliderBlock(m_angleSlider);
    m_angleBox->setValue(shown);
    m_angleSlider->setValue(shown);
}
