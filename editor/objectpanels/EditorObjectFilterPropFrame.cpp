/*
 * Edits one filter object at a time and creates new ones from a popup list. setItem fills the
 * controls from the object; after that each control's slot writes to the object or asks for the
 * change by a signal. The style is captured in m_lastState, which addObject loads into the next
 * object. The constructor reads that style from the settings and the destructor writes it back,
 * both under a key made from the category. While m_updating is set or no item is bound, idle()
 * makes the editing slots return at once.
 */
#include "editor/objectpanels/EditorObjectFilterPropFrame.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/objects/EditorObjectFilterEngine.h"
#include "editor/objects/EditorObjectFilterItem.h"
#include "editor/filter/ColorUtil.h"
#include "editor/pagebase/CompositionModeComboBox.h"
#include "editor/objectpanels/EditorObjectParamFrame.h"
#include "editor/objectpanels/ObjectStyleRows.h"
#include "editor/objects/EditorObjectControlItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

} // namespace

EditorObjectFilterPropFrame::EditorObjectFilterPropFrame(const QString& settingsCategory,
                                                         EditorObjectControlItem* objectLayer, QWidget* parent)
    : EditorObjectPropFrame(parent)
    , m_category(settingsCategory)
{
    Q_UNUSED(objectLayer)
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
    grid->addWidget(new QLabel(tr("type"), this), 0, 0);
    m_filterList = new QComboBox(this);
    const EditorObjectFilterEngine::FilterRow* rows = EditorObjectFilterEngine::filterRows();
    // The entry shows the translated title and carries the filter's name as data. setItem and
    // onFilterComboBoxChanged go by that name, so the order of the table may change.
    for (int i = 0; i < EditorObjectFilterEngine::FilterCount; ++i)
        m_filterList->addItem(translateKeyParts(QString::fromLatin1(rows[i].title)), QString::fromLatin1(rows[i].name));
    eater->attachComboBox(m_filterList);
    grid->addWidget(m_filterList, 0, 1, 1, 2);

    m_ellipseBox = new QCheckBox(tr("object/ellipse"), this);
    grid->addWidget(m_ellipseBox, 1, 1, 1, 2);

    grid->addWidget(new QLabel(tr("strength"), this), 2, 0);
    m_strength = new CoSliderBox(this);
    m_strength->setRange(20, 100);
    grid->addWidget(m_strength, 2, 1, 1, 2);

    const ObjectStyleRows::Rows styleRows = ObjectStyleRows::build(this, grid, 3);
    // The pointers are kept because onSliderValueChanged tells the sliders apart by comparing
    // sender() with them.
    m_angleSlider = styleRows.angleSlider;
    m_angleBox = styleRows.angleBox;
    m_opacitySlider = styleRows.opacitySlider;
    m_opacityBox = styleRows.opacityBox;
    m_blendModeList = styleRows.blendModeList;

    m_paramFrame = new EditorObjectParamFrame(nullptr, QString(), false, this);
    // Groups this frame has no use for: onParameterChanged hands what the parameter frame reports
    // to applyDropShadow and nothing else.
    for (int group : {EditorObjectParamFrame::OutlineGroup, EditorObjectParamFrame::LongShadowGroup,
                      EditorObjectParamFrame::OuterGlowGroup, EditorObjectParamFrame::InnerGlowGroup,
                      EditorObjectParamFrame::InnerShadowGroup, EditorObjectParamFrame::EmbossGroup,
                      EditorObjectParamFrame::OverlayGroup})
        m_paramFrame->setGroupEnabled(group, false);
    layout->addWidget(m_paramFrame);

    // Connected after the list is filled, since adding the first entry to an empty combo box
    // already changes its current index.
    connect(m_filterList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorObjectFilterPropFrame::onFilterComboBoxChanged);
    // clicked comes from the user's action and not from setChecked, unlike toggled.
    connect(m_ellipseBox, &QCheckBox::clicked, this, &EditorObjectFilterPropFrame::onCheckBoxClicked);
    connect(m_strength, &CoSliderBox::valueChanged, this, &EditorObjectFilterPropFrame::onSliderBoxChanged);
    connect(m_angleSlider, &CoSlider::valueChanged, this, &EditorObjectFilterPropFrame::onSliderValueChanged);
    connect(m_opacitySlider, &CoSlider::valueChanged, this, &EditorObjectFilterPropFrame::onSliderValueChanged);
    connect(m_blendModeList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorObjectFilterPropFrame::onCompositionModeChanged);
    connect(m_paramFrame, &EditorObjectParamFrame::parameterChanged, this,
            &EditorObjectFilterPropFrame::onParameterChanged);
    ObjectStyleRows::relayRequests(m_paramFrame, this);

    // An empty category turns the stored style off, here and in saveLastState.
    if (!m_category.isEmpty()) {
        const QVariantMap state = ObjectStyleRows::readLastState(lastStateKey(m_category));
        if (!state.isEmpty())
            m_lastState = state;
    }
}

EditorObjectFilterPropFrame::~EditorObjectFilterPropFrame()
{
    saveLastState();
}

QString EditorObjectFilterPropFrame::lastStateKey(const QString& category)
{
    return category + QStringLiteral("/Object.LastState.Filter");
}

// The translations are joined without a separator, so "a|b" becomes the text of a directly
// followed by that of b. Empty parts are dropped, and "a||b" gives the same result.
QString EditorObjectFilterPropFrame::translateKeyParts(const QString& text)
{
    QString result;
    const QStringList parts = text.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& part : parts)
        result += QObject::tr(part.toUtf8().constData());
    return result;
}

// Writes the style as last captured; it does not ask the item again, so it also works after the
// item is gone.
void EditorObjectFilterPropFrame::saveLastState()
{
    if (m_category.isEmpty())
        return;
    ObjectStyleRows::writeLastState(lastStateKey(m_category), m_lastState);
}

// Binds the frame to an item, or releases it when given null. The old item's connections go first,
// so that its later destruction cannot clear the new one.
void EditorObjectFilterPropFrame::setItem(EditorObjectFilterItem* item)
{
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    m_item = item;
    if (!item)
        return;
    connect(item, &QObject::destroyed, this, &EditorObjectFilterPropFrame::onItemDestroyed);
    m_lastState = item->saveBaseProperties(1);
    // m_item already points to the new item here, so this flag is what keeps the slots from
    // writing half-filled controls back to it.
    m_updating = true;
    m_angleSlider->setValue(ObjectStyleRows::shownAngle(item->rotationDegrees()));
    m_opacitySlider->setValue(item->opacityPercent());
    m_blendModeList->setCompositionMode(item->compositionMode());
    {
        const QSignalBlocker blocker(m_filterList);
        // The name is matched without regard to case. An unknown name shows the first entry, but
        // the item keeps its own filter because the list's signals are blocked.
        const int index = m_filterList->findData(item->filterName(), Qt::UserRole, Qt::MatchFixedString);
        m_filterList->setCurrentIndex(index >= 0 ? index : 0);
    }
    {
        const QSignalBlocker blocker(m_ellipseBox);
        m_ellipseBox->setChecked(item->shapeName() == QLatin1String("ellipse"));
    }
    {
        const QSignalBlocker blocker(m_strength);
        m_strength->setValue(item->strength());
    }
    {
        const QSignalBlocker blocker(m_paramFrame);
        m_paramFrame->setItems({item});
        m_paramFrame->applyParameter(10, item->shadowMode() == EditorObjectVariables::DropShadow);
        // The address of the item's own shadow travels as a void pointer. It is valid as long as
        // the item lives, and the compiler cannot check the receiver's cast if the type behind
        // shadow() changes.
        m_paramFrame->applyParameter(11, QVariant::fromValue(static_cast<void*>(&item->shadow())));
    }
    m_updating = false;
}

// Waits in a local event loop until the popup is gone, so anything may happen to the layer, the
// popup and this frame meanwhile; guarded pointers are checked before each is used again. The
// frame is not bound to the new object here.
EditorObjectItem* EditorObjectFilterPropFrame::addObject(EditorObjectControlItem* objectLayer, QWidget* anchor,
                                                         int anchorAlignment, int popupAlignment)
{
    IMG::Holder* source = objectLayer ? objectLayer->imageHolder() : nullptr;
    if (!source)
        return nullptr;
    // The layer may go while the popup waits.
    QPointer<EditorObjectControlItem> layer(objectLayer);

    auto* list = new QWidget;
    list->setProperty("_listPopup", true);
    list->setMinimumWidth(180);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const EditorObjectFilterEngine::FilterRow* table = EditorObjectFilterEngine::filterRows();
    for (int i = 0; i < EditorObjectFilterEngine::FilterCount; ++i) {
        auto* button = new CoIconButton(QString::fromLatin1(table[i].icon), list);
        button->useBoxColorSet();
        // The filter's name goes from the button to the popup's _result in
        // onCreatePopupButtonClicked, and from there into result below.
        button->setProperty("_cmd", QString::fromLatin1(table[i].name));
        button->setText(translateKeyParts(QString::fromLatin1(table[i].title)));
        rows->addWidget(button);
        connect(button, &CoIconButton::clicked, this, &EditorObjectFilterPropFrame::onCreatePopupButtonClicked);
    }
    auto* popup = new CoPopup(window(), Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setCloseButtonVisible(false);
    popup->setContentWidget(list);
    popup->setAnchor(anchor, anchorAlignment, popupAlignment, 0);
    // The popup deletes itself on closing, so it may be gone when the loop returns.
    QPointer<CoPopup> guardedPopup(popup);
    QPointer<EditorObjectFilterPropFrame> self(this);
    QString result;
    QEventLoop loop;
    // The result is read here while the popup still exists. The lambda refers to local variables,
    // hence the disconnect right after the loop.
    const QMetaObject::Connection onClosed = connect(popup, &CoPopup::closed, &loop, [&] {
        if (guardedPopup)
            result = guardedPopup->property("_result").toString();
        loop.quit();
    });
    // Ends the wait also when the popup is destroyed without reporting closed, for example
    // together with its parent window.
    connect(popup, &QObject::destroyed, &loop, &QEventLoop::quit);
    popup->show();
    loop.exec();
    disconnect(onClosed);
    // If the frame was destroyed during the wait, no member may be touched any more, and
    // m_lastState is needed below.
    if (!self)
        return nullptr;
    if (guardedPopup) {
        result = guardedPopup->property("_result").toString();
        guardedPopup->close();
    }
    if (result.isEmpty() || !layer)
        return nullptr;
    // Fetched again because the pointer taken before the wait may be out of date.
    source = layer->imageHolder();
    if (!source)
        return nullptr;

    GraphicsView* view = layer->view();
    QRectF visible = view ? view->visualRect() : QRectF();
    if (visible.isEmpty())
        visible = layer->imageRect();
    auto* item = new EditorObjectFilterItem(source);
    // The remembered style is loaded first so that the setters after it win: a new object starts
    // with opacity 100, strength 50 and the chosen filter, whatever the style held.
    item->loadBaseProperties(m_lastState, 0);
    item->setOpacityPercent(100);
    item->setRefSize(layer->imageRect().size());
    item->setFilter(result);
    item->setStrength(50);
    // A square with a quarter of the shorter visible side: 800 x 600 allows 200 x 150, which gives
    // 150 x 150. The rectangle is relative to the position, so it runs from -75 to 75 around the
    // visible centre.
    const QSizeF size = QSizeF(100, 100).scaled(visible.size() * 0.25, Qt::KeepAspectRatio);
    item->setPos(visible.center());
    item->setRect(QRectF(int(-size.width() * 0.5), int(-size.height() * 0.5), int(size.width()),
                         int(size.height())));
    layer->addObject(item);
    return item;
}

void EditorObjectFilterPropFrame::updateState()
{
    if (m_item)
        m_lastState = m_item->saveBaseProperties(1);
}

void EditorObjectFilterPropFrame::onAngleChanged(double angle)
{
    // The list is positional and must follow the order of the fields in Rows.
    ObjectStyleRows::showAngle({m_angleSlider, m_angleBox, m_opacitySlider, m_opacityBox, m_blendModeList}, angle);
}

void EditorObjectFilterPropFrame::onFilterComboBoxChanged(int index)
{
    if (idle())
        return;
    m_item->setFilter(m_filterList->itemData(index).toString());
}

void EditorObjectFilterPropFrame::onCheckBoxClicked(bool checked)
{
    if (idle() || sender() != m_ellipseBox)
        return;
    m_item->setShape(checked ? QStringLiteral("ellipse") : QString());
    updateState();
}

void EditorObjectFilterPropFrame::onSliderBoxChanged(double value)
{
    if (idle() || sender() != m_strength)
        return;
    // The fraction is cut off, not rounded: 49.9 becomes 49.
    m_item->setStrength(int(value));
    updateState();
}

void EditorObjectFilterPropFrame::onSliderValueChanged(int value)
{
    if (idle())
        return;
    if (sender() == m_angleSlider) {
        // The angle is not set on the item here but requested by signal; onAngleChanged is the way
        // back for showing an angle. Opacity is written directly.
        emit requestChangeAngle(value);
    } else if (sender() == m_opacitySlider) {
        m_item->setOpacityPercent(value);
        updateState();
    }
}

void EditorObjectFilterPropFrame::onCompositionModeChanged(int index)
{
    if (idle())
        return;
    // The list position is not the mode's value, so it is looked up first.
    m_item->setCompositionMode(QPainter::CompositionMode(ColorUtil::compositionModeAt(index)));
}

void EditorObjectFilterPropFrame::onParameterChanged(int type, QVariant value)
{
    if (idle())
        return;
    ObjectStyleRows::applyDropShadow(m_item, type, value);
    updateState();
}

// The parameter frame must let go of the item as well. m_lastState stays, so the next new object
// still gets the style.
void EditorObjectFilterPropFrame::onItemDestroyed()
{
    m_item = nullptr;
    m_paramFrame->setItems({});
}

void EditorObjectFilterPropFrame::onCreatePopupButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    auto* popup = button ? qobject_cast<CoPopup*>(button->window()) : nullptr;
    if (!popup)
        return;
    // _result must be set before accept(), since addObject reads it as soon as the popup reports
    // closed.
    popup->setProperty("_result", button->property("_cmd"));
    popup->accept();
}
