#include "editor/objectpanels/EditorObjectShapePropFrame.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/WheelEventEater.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/ArrowTypeComboBox.h"
#include "common/widgets/LineCapComboBox.h"
#include "common/widgets/LinePatternComboBox.h"
#include "common/widgets/LineSegmentTypeComboBox.h"
#include "editor/json/JsonConverter.h"
#include "editor/objectpanels/EditorObjectShapeVectorListPopup.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectShapeItem.h"

#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const char* const kPrototypeNames[] = {"arrow",       "line",          "rect",    "rect-fill",
                                       "roundedrect", "roundedrect-fill", "ellipse", "ellipse-fill"};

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

EditorObjectShapePropFrame::EditorObjectShapePropFrame(const QString& groupName, void* hostContext, QWidget* parent,
                                                       bool multi)
    : EditorObjectPropFrame(parent)
    , m_groupName(groupName)
    , m_multi(multi)
{
    Q_UNUSED(hostContext)
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();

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
    grid->addWidget(m_typeLabel, 0, 0);
    grid->addWidget(m_typeFrame, 0, 1, 1, 2);
    for (QComboBox* box : {static_cast<QComboBox*>(m_patternBox), static_cast<QComboBox*>(m_segmentBox),
                           static_cast<QComboBox*>(m_arrowBox), static_cast<QComboBox*>(m_capBox)}) {
        WheelEventEater::instance()->attachComboBox(box);
        connect(box, qOverload<int>(&QComboBox::currentIndexChanged), this,
                &EditorObjectShapePropFrame::onComboBoxChanged);
    }

    if (!m_groupName.isEmpty()) {
        m_fillState = readState(fillStateKey(m_groupName));
        m_strokeState = readState(strokeStateKey(m_groupName));
    }
}

EditorObjectShapePropFrame::~EditorObjectShapePropFrame()
{
    if (!m_multi)
        saveLastState();
    qDeleteAll(m_prototypes);
}

QString EditorObjectShapePropFrame::fillStateKey(const QString& groupName)
{
    return groupName + QStringLiteral("/Object.LastState.ShapeFill");
}

QString EditorObjectShapePropFrame::strokeStateKey(const QString& groupName)
{
    return groupName + QStringLiteral("/Object.LastState.ShapeStroke");
}

EditorObjectShapeVectorListPopup* EditorObjectShapePropFrame::popup()
{
    if (!m_popup)
        m_popup = new EditorObjectShapeVectorListPopup(m_basicFigures, this);
    return m_popup;
}

void EditorObjectShapePropFrame::applyLastStyle(EditorObjectShapeItem* item) const
{
    const QVariantMap& state = item->isFilled() ? m_fillState : m_strokeState;
    if (state.isEmpty())
        return;
    QVariantMap style = state;
    // The style must not turn the figure into another one.
    EditorObjectShapeItem::setMapShapeType(style, item->shapeType());
    item->loadBaseProperties(style, 1);
}

EditorObjectShapeItem* EditorObjectShapePropFrame::addFigureObject(EditorObjectControlItem* control, QWidget* anchor,
                                                                   int dx, int dy)
{
    if (!control)
        return nullptr;
    EditorObjectShapeVectorListPopup* picker = popup();
    picker->setAnchor(anchor, Qt::AlignLeft | Qt::AlignTop, Qt::AlignLeft | Qt::AlignTop, 0);
    picker->prepareShow();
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
    if (type == QLatin1String("vector-fill"))
        item->setShapeVector(file);
    QRectF visible = control->view() ? control->view()->visualRect() : QRectF();
    if (visible.isEmpty())
        visible = control->imageRect();
    item->setRefSize(control->imageRect().size());
    QSizeF size = visible.size() / 2.0;
    const QSizeF figure = type == QLatin1String("vector-fill") ? item->vectorSize() : QSizeF(1, 1);
    if (!figure.isEmpty()) {
        QSizeF kept = figure;
        kept.scale(size, Qt::KeepAspectRatio);
        size = kept;
    }
    item->setRect(QRectF(QPointF(-size.width() / 2.0, -size.height() / 2.0), size));
    item->setPos(visible.center());
    control->addObject(item);
    return item;
}

EditorObjectShapeItem* EditorObjectShapePropFrame::shapePrototype(const QString& name)
{
    const QString key = name.toLower();
    if (EditorObjectShapeItem* item = m_prototypes.value(key)) {
        applyLastStyle(item);
        return item;
    }
    for (const char* known : kPrototypeNames) {
        if (key == QLatin1String(known)) {
            auto* item = new EditorObjectShapeItem(key);
            applyLastStyle(item);
            m_prototypes.insert(key, item);
            return item;
        }
    }
    return nullptr;
}

void EditorObjectShapePropFrame::setItems(const QList<EditorObjectItem*>& items)
{
    m_items = guardObjectItems(items);
    const QList<EditorObjectShapeItem*> list = shapes();
    if (!list.isEmpty())
        loadFromItem(list.first());
    updateState();
}

QList<EditorObjectShapeItem*> EditorObjectShapePropFrame::shapes() const
{
    QList<EditorObjectShapeItem*> list;
    for (EditorObjectItem* item : items())
        if (item->type() == EditorObjectShapeItem::Type)
            list.append(static_cast<EditorObjectShapeItem*>(item));
    return list;
}

void EditorObjectShapePropFrame::loadFromItem(EditorObjectShapeItem* item)
{
    bool allArrows = true;
    bool allLines = true;
    bool allStrokes = true;
    for (EditorObjectShapeItem* shape : shapes()) {
        allArrows = allArrows && shape->shapeType() == QLatin1String("arrow");
        allLines = allLines && shape->isLineLike();
        allStrokes = allStrokes && shape->isStroked();
    }
    m_updating = true;
    const QList<QPair<QWidget*, bool>> rules = {{m_arrowBox, allArrows},
                                                {m_segmentBox, allLines},
                                                {m_typeLabel, allStrokes},
                                                {m_typeFrame, allStrokes},
                                                {m_capBox, allStrokes}};
    // Hidden first, then shown, so the row never holds more than it is about to.
    for (const auto& rule : rules)
        if (!rule.second)
            rule.first->hide();
    for (const auto& rule : rules)
        if (rule.second)
            rule.first->show();
    selectValue(m_patternBox, item->strokePattern());
    selectValue(m_capBox, item->strokeCap());
    if (allArrows)
        selectValue(m_arrowBox, item->arrowType());
    if (allLines)
        selectValue(m_segmentBox, item->lineSegmentType());
    m_updating = false;
}

void EditorObjectShapePropFrame::onComboBoxChanged(int index)
{
    Q_UNUSED(index)
    if (m_updating)
        return;
    auto* box = qobject_cast<QComboBox*>(sender());
    const QList<EditorObjectShapeItem*> list = shapes();
    if (!box || list.isEmpty())
        return;
    const QString value = box->currentData(Qt::UserRole).toString();
    for (EditorObjectShapeItem* shape : list) {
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

QList<EditorObjectItem*> EditorObjectShapePropFrame::items() const
{
    return liveObjectItems(m_items);
}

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

void EditorObjectShapePropFrame::updateState()
{
    const QList<EditorObjectItem*> list = items();
    if (list.isEmpty() || list.first()->type() != EditorObjectShapeItem::Type)
        return;
    auto* shape = static_cast<EditorObjectShapeItem*>(list.first());
    QVariantMap state = shape->saveBaseProperties(1);
    state.remove(QStringLiteral("shapeType"));
    (shape->isFilled() ? m_fillState : m_strokeState) = state;
}

void EditorObjectShapePropFrame::onAngleChanged(qreal angle)
{
    m_angle = angle;
}
