/*
 * Adds a fill brush and an invert box to the picture page and carries both through its actions.
 * addParameters writes them and loadParameters reads them back, so the keys "invert" and
 * "background" must match in both. User changes go to onValueChanged, which this class does not
 * define itself.
 */
#include "editor/film/EditorFilmMaskWidget.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/film/EditorFilmMaskItemDelegate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

EditorFilmMaskWidget::EditorFilmMaskWidget(QWidget* parent)
    : EditorFilmPictureWidget(new EditorFilmMaskItemDelegate, parent)
{
    QGridLayout* grid = controlGrid();
    // Rows 5 and 6 continue the grid of the base page, which must leave them free.
    grid->addWidget(new QLabel(tr("color/color"), this), 5, 0);
    m_fill = new CoBrushButton(this);
    m_fill->setTransparentEnabled(true);
    m_fill->setTracking(true);
    m_fill->setBrush(CoBrush());
    grid->addWidget(m_fill, 5, 1);
    m_invert = new QCheckBox(tr("filteroption/invert"), this);
    grid->addWidget(m_invert, 6, 1);

    connect(m_fill, &CoBrushButton::brushChanged, this, &EditorFilmMaskWidget::onValueChanged);
    connect(m_invert, &QCheckBox::clicked, this, &EditorFilmMaskWidget::onValueChanged);
}

QString EditorFilmMaskWidget::filterTitle() const
{
    return tr("filter/extras");
}

bool EditorFilmMaskWidget::acceptsProperty(const ActionProperty& property) const
{
    return property.value(QStringLiteral("mode")).toString() == QLatin1String("Mask");
}

// The mask delegate draws from the file path and ignores the item data, so an empty value is
// enough.
QVariant EditorFilmMaskWidget::itemData(const QMap<QString, QString>& categoryProperties) const
{
    Q_UNUSED(categoryProperties)
    return QVariant();
}

void EditorFilmMaskWidget::addParameters(QVariantMap* parameters) const
{
    parameters->insert(QStringLiteral("invert"), m_invert->isChecked());
    parameters->insert(QStringLiteral("background"), m_fill->brush().toString());
}

void EditorFilmMaskWidget::prepareEnter()
{
    // The slider's width is read at each entry rather than once in the constructor, so the button
    // follows it.
    m_fill->setMaximumWidth(amountBox()->sliderWidth());
}

void EditorFilmMaskWidget::loadParameters(const ActionProperty& property)
{
    m_invert->setChecked(property.value(QStringLiteral("invert")).toBool());
    // Starts from the default brush, so an action with no "background" or an empty one shows the
    // same fill as after a reset, not the one used before.
    CoBrush fill;
    const QString text = property.value(QStringLiteral("background")).toString();
    if (!text.isEmpty())
        fill.fromString(text);
    m_fill->setBrush(fill);
}

void EditorFilmMaskWidget::resetOwnControls()
{
    m_fill->setBrush(CoBrush());
    m_invert->setChecked(false);
}
