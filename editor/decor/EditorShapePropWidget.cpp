/*
 * Builds the shape controls and passes each user change straight to the preview item through a
 * slot of its own. Traffic the other way goes through syncFromItem, which reads the item's state
 * back into the controls with signals blocked where a change would be written back. The view is
 * known only as a QObject and is told by slot name when a slider drag starts and ends. The item
 * may be null: the controls then still work but change nothing outside the page.
 */
#include "editor/decor/EditorShapePropWidget.h"

#include "common/pickers/CoBrushButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "editor/pageparts/EditorShapeListWidget.h"
#include "editor/scene/EditorImageItem.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace {

// The slot is looked up by name at run time, so it must be a slot or invokable method without
// arguments. A misspelt or renamed one still compiles and only leaves a warning in the log.
void callView(QObject* view, const char* slot)
{
    if (view)
        QMetaObject::invokeMethod(view, slot);
}

} // namespace

EditorShapePropWidget::EditorShapePropWidget(EditorImageItem* item, QObject* view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_item(item)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(4);

    m_list = new EditorShapeListWidget(this);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorShapePropWidget::onShapeFileSelected);
    grid->addWidget(m_list, 0, 0, 1, 4);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addSpacing(80);
    m_stretchGroup = new QButtonGroup(this);
    m_stretchGroup->setExclusive(true);
    // Returns the button so that callers can go on configuring it; the order of the calls is the
    // order in the row.
    auto addButton = [&](CoIconButton* button) {
        button->setObjectName(button->iconName());
        button->setProperty("_style", QStringLiteral("minIcon"));
        buttons->addWidget(button);
        return button;
    };
    auto addFit = [&](CoIconButton* button, int id) {
        addButton(button)->setCheckable(true);
        m_stretchGroup->addButton(button, id);
    };
    // The ids are the item's own stretch values: a click passes the id to setShapeStretch, and
    // shapeStretch() is used to find the button again. Renumbering them would change the meaning
    // of the item's state.
    addFit(new CoIconButton(QStringLiteral("shape_nostretch"), this), 0);
    addFit(new CoIconButton(QStringLiteral("shape_stretch"), this), 1);
    addFit(new CoIconButton(QStringLiteral("shape_crop"), this), 2);
    // Without an item the mode counts as 0. A value that has no button, such as 5, makes button()
    // return null and also falls back to 0.
    const int stretch = m_item ? m_item->shapeStretch() : 0;
    QAbstractButton* checked = m_stretchGroup->button(stretch);
    (checked ? checked : m_stretchGroup->button(0))->setChecked(true);
    connect(m_stretchGroup, &QButtonGroup::idClicked, this, &EditorShapePropWidget::onStretchButtonClicked);
    CoIconButton* flipH = addButton(new CoIconButton(QStringLiteral("common_fliph"), this));
    flipH->setProperty("_type", QStringLiteral("horizontal"));
    CoIconButton* flipV = addButton(new CoIconButton(QStringLiteral("common_flipv"), this));
    flipV->setProperty("_type", QStringLiteral("vertical"));
    for (CoIconButton* flip : {flipH, flipV})
        connect(flip, &QAbstractButton::clicked, this, &EditorShapePropWidget::onFlipButtonClicked);
    buttons->addSpacing(80);
    grid->addLayout(buttons, 1, 0, 1, 4);

    auto* marginLabel = new QLabel(tr("margin"), this);
    marginLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(marginLabel, 2, 0);
    m_marginSlider = new CoSlider(this);
    m_marginSlider->setRange(0, 100);
    // The slider runs opposite to the margin: a margin of 30 shows as 70, and onMarginChaged turns
    // 70 back into 30. The value is set before valueChanged is connected, so building the page
    // does not write to the item.
    m_marginSlider->setValue(100 - (m_item ? m_item->shapeMargin() : 0));
    connect(m_marginSlider, &CoSlider::sliderPressed, this, [this] { callView(m_view, "enterFastMode"); });
    connect(m_marginSlider, &CoSlider::sliderReleased, this, [this] { callView(m_view, "leaveFastMode"); });
    connect(m_marginSlider, &CoSlider::valueChanged, this, &EditorShapePropWidget::onMarginChaged);
    grid->addWidget(m_marginSlider, 2, 1);

    auto* backgroundLabel = new QLabel(tr("background"), this);
    backgroundLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* opacityLabel = new QLabel(tr("bgopacity.ml"), this);
    opacityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (opacityLabel->text().contains(QLatin1String("<br>")))
        opacityLabel->setProperty("_fontSize", QStringLiteral("small"));
    grid->addWidget(backgroundLabel, 3, 0);
    grid->addWidget(opacityLabel, 4, 0);
    m_brushButton = new CoBrushButton(this);
    m_brushButton->setOpacityEnabled(true, 2);
    m_brushButton->setTransparentEnabled(true);
    m_brushButton->setTracking(true);
    if (m_item)
        m_brushButton->setBrush(m_item->shapeBrush());
    connect(m_brushButton, &CoBrushButton::opacitySliderPressed, this, [this] { callView(m_view, "enterFastMode"); });
    connect(m_brushButton, &CoBrushButton::opacitySliderReleased, this,
            [this] { callView(m_view, "leaveFastMode"); });
    connect(m_brushButton, &CoBrushButton::brushChanged, this, &EditorShapePropWidget::onBrushChanged);
    // Spans rows 3 and 4, so the one button stands beside both labels.
    grid->addWidget(m_brushButton, 3, 1, 2, 1);

    grid->setColumnMinimumWidth(0, 75);
    grid->setColumnMinimumWidth(3, 45);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

void EditorShapePropWidget::buildList()
{
    buildShapeList(m_list);
}

void EditorShapePropWidget::resetSelection()
{
    m_list->setSelectionCommitted(false);
}

QString EditorShapePropWidget::currentShape() const
{
    return m_list->activeFilePath();
}

void EditorShapePropWidget::selectShape(const QString& path)
{
    // The list goes first because its current file is read back below. The item thus gets the
    // requested path as its shape file and the list's actual choice as its selected one, and the
    // two can differ.
    m_list->setCurrentFilePath(path);
    if (!m_item)
        return;
    m_item->setShapeFile(path);
    m_item->setSelectedShapeFile(m_list->currentFilePath());
}

void EditorShapePropWidget::syncFromItem()
{
    if (!m_item)
        return;
    {
        // Without the blocker, brushChanged would send the brush just read from the item back into
        // it.
        const QSignalBlocker blocker(m_brushButton);
        m_brushButton->setBrush(m_item->shapeBrush());
    }
    // An empty or unlisted file makes the list's first shape the current one.
    m_list->setCurrentFilePath(m_item->shapeFile());
    {
        const QSignalBlocker blocker(m_marginSlider);
        m_marginSlider->setValue(100 - m_item->shapeMargin());
    }
    QAbstractButton* button = m_stretchGroup->button(m_item->shapeStretch());
    if (!button)
        button = m_stretchGroup->buttons().value(0);
    if (button) {
        const QSignalBlocker blocker(m_stretchGroup);
        button->setChecked(true);
    }
}

QSize EditorShapePropWidget::sizeHint() const
{
    QSize hint = QWidget::sizeHint();
    // Leaves the list's share out of the preferred height, but keeps at least 128: 400 with a list
    // of 250 gives 150, while 300 gives 128 rather than 50. The list's row has the stretch, so it
    // takes up extra height.
    hint.setHeight(qMax(128, hint.height() - m_list->sizeHint().height()));
    return hint;
}

void EditorShapePropWidget::onShapeFileSelected(QString shapeFile, bool doubleClick)
{
    if (m_item) {
        m_item->setShapeFile(shapeFile);
        m_item->setSelectedShapeFile(m_list->currentFilePath());
    }
    // Emitted after the item is updated, so a listener already finds the new shape there.
    if (doubleClick)
        emit accepted();
}

void EditorShapePropWidget::onStretchButtonClicked(int id)
{
    if (m_item)
        m_item->setShapeStretch(id);
}

void EditorShapePropWidget::onMarginChaged(int value)
{
    if (m_item)
        m_item->setShapeMargin(100 - value);
}

void EditorShapePropWidget::onFlipButtonClicked()
{
    // sender() is null when the slot is called directly rather than by a signal, and nothing is
    // flipped then. A button whose type is not "horizontal" flips vertically.
    if (!m_item || !sender())
        return;
    m_item->flipShape(sender()->property("_type").toString() == QLatin1String("horizontal"));
}

void EditorShapePropWidget::onBrushChanged(CoBrush brush)
{
    if (m_item)
        m_item->setShapeBrush(brush);
}
