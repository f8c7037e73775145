#include "editor/film/EditorFilmDirtWidget.h"

#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/film/EditorFilmDirtItemDelegate.h"
#include "editor/film/FilmTransformCommands.h"
#include "editor/film/FilmPictureSliders.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/StoredValue.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString DirtName = QStringLiteral("Dirt");

} // namespace

EditorFilmDirtWidget::EditorFilmDirtWidget(QWidget* parent)
    : EditorFilmListPage(parent, new EditorFilmDirtItemDelegate)
{
    QVBoxLayout* layout = pageLayout();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(gridMargins());
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(3);
    for (CoIconButton* button : FilmTransformCommands::addButtons(row, this))
        connect(button, &CoIconButton::clicked, this, &EditorFilmDirtWidget::onCommandButtonClicked);
    row->addStretch(1);
    m_stretch = new QCheckBox(tr("filter/stretch"), this);
    m_stretch->setChecked(true);
    row->addWidget(m_stretch);
    grid->addLayout(row, 0, 0, 1, 4);

    const FilmPictureSliders sliders = FilmPictureSliders::add(grid, this, 80, 3);
    m_amount = sliders.amount;
    m_scale = sliders.scale;
    m_x = sliders.x;
    m_y = sliders.y;
    for (CoSliderBox* box : {m_amount, m_scale, m_x, m_y})
        connect(box, &CoSliderBox::valueChanged, this, &EditorFilmDirtWidget::onValueChanged);

    m_colors = new QButtonGroup(this);
    const struct {
        const char* key;
        int id;
    } colors[] = {{QT_TR_NOOP("color/white"), White}, {QT_TR_NOOP("color/gray"), Gray}, {QT_TR_NOOP("color/black"), Black}};
    for (const auto& c : colors) {
        auto* button = new QRadioButton(tr(c.key), this);
        m_colors->addButton(button, c.id);
        grid->addWidget(button, 5, c.id - 1);
    }
    m_colors->button(Gray)->setChecked(true);
    connect(m_colors, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &EditorFilmDirtWidget::onValueChanged);
    m_shadow = new QCheckBox(tr("filteroption/shadow"), this);
    grid->addWidget(m_shadow, 5, 3, Qt::AlignRight);
    connect(m_stretch, &QCheckBox::clicked, this, &EditorFilmDirtWidget::onValueChanged);
    connect(m_shadow, &QCheckBox::clicked, this, &EditorFilmDirtWidget::onValueChanged);
    layout->addLayout(grid, 0);

    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmDirtWidget::onFileSelected);
    setImmediate(true);
}

QString EditorFilmDirtWidget::filterTitle() const
{
    return tr("filter/dirtscratches.short");
}

ActionProperty EditorFilmDirtWidget::actionProperty(bool force)
{
    if (m_list->currentFilePath().isEmpty() && !force)
        return ActionProperty();
    return buildProperty(true);
}

bool EditorFilmDirtWidget::acceptsProperty(const ActionProperty& property) const
{
    return property.value(QStringLiteral("mode")).toString() == DirtName;
}

QVariant EditorFilmDirtWidget::blackFlag()
{
    return QVariant::fromValue(static_cast<void*>(&m_blackSelected));
}

void EditorFilmDirtWidget::listDirtFolder(const QString& folder, FilmAssetListing::ItemsByGroup* itemsByGroup)
{
    FilmAssetListing::listFolder(
        folder, {QStringLiteral("*.png"), QStringLiteral("*.jpg")}, [](const QString& name) { return name.mid(4); },
        blackFlag(), itemsByGroup);
}

void EditorFilmDirtWidget::loadData()
{
    m_list->setItems(FilmAssetListing::listAssets(
        QStringLiteral(":/res/overlay/dirt"),
        [this](const QString& folder, FilmAssetListing::ItemsByGroup* items) { listDirtFolder(folder, items); },
        tr("none"), blackFlag()));
}

void EditorFilmDirtWidget::onDataLoaded() {}

void EditorFilmDirtWidget::updateOffsetEnabled()
{
    const bool on = !(m_scale->intValue() == 100 && m_stretch->isChecked());
    m_x->setEnabled(on);
    m_y->setEnabled(on);
}

void EditorFilmDirtWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    blockChildSignals(this, true);
    if (resetSelection)
        m_list->setCurrentFilePath(QString());
    const QVariantMap& parameters = actionProperty.parameters();
    if (!parameters.isEmpty()) {
        m_transform = FilmTransformCommands::stored(parameters.value(QStringLiteral("transform")));
        m_amount->setValue(StoredValue::integer(parameters, "opacity", 0, 0, 100));
        m_scale->setValue(StoredValue::integer(parameters, "scale", 100, 100, 200));
        m_x->setValue(StoredValue::integer(parameters, "offsetx", 0, -50, 50));
        m_y->setValue(StoredValue::integer(parameters, "offsety", 0, -50, 50));
        m_list->setCurrentFilePath(parameters.value(QStringLiteral("path")).toString());
        m_stretch->setChecked(parameters.value(QStringLiteral("stretch")).toBool());
        m_shadow->setChecked(parameters.value(QStringLiteral("shadow")).toBool());
        const int type = StoredValue::integer(parameters, "type", 0, -1, 4);
        m_blackSelected = type == Black;
        if (QAbstractButton* button = m_colors->button(type))
            button->setChecked(true);
        m_list->listWidget()->update();
    }
    m_lastCurrentIndex = m_selectedIndex = m_list->currentIndex();
    blockChildSignals(this, false);
    requestTask();
    updateOffsetEnabled();
}

void EditorFilmDirtWidget::leave()
{
    EditorFilmWidget::leave();
}

void EditorFilmDirtWidget::reset()
{
    blockChildSignals(this, true);
    m_amount->setValue(80);
    m_scale->setValue(100);
    m_x->setValue(0);
    m_y->setValue(0);
    m_stretch->setChecked(true);
    m_colors->button(Gray)->setChecked(true);
    m_blackSelected = false;
    m_shadow->setChecked(false);
    m_transform = QTransform();
    m_list->listWidget()->update();
    blockChildSignals(this, false);
    requestTask();
    updateOffsetEnabled();
}

void EditorFilmDirtWidget::onCommandButtonClicked()
{
    FilmTransformCommands::apply(sender() ? sender()->property("_cmd").toString() : QString(), &m_transform);
    requestTask();
}

void EditorFilmDirtWidget::onValueChanged()
{
    if (sender() == m_colors) {
        m_blackSelected = m_colors->checkedId() == Black;
        const QSignalBlocker blocker(m_amount);
        m_amount->setValue(m_blackSelected ? m_blackAmount : m_lightAmount);
        // The thumbnails follow the black flag.
        m_list->listWidget()->update();
    } else if (sender() == m_amount) {
        (m_blackSelected ? m_blackAmount : m_lightAmount) = m_amount->intValue();
    }
    requestTask();
    updateOffsetEnabled();
}

void EditorFilmDirtWidget::onFileSelected(QString filePath, bool doubleClick)
{
    if (doubleClick) {
        emit accepted();
        return;
    }
    m_selectedIndex = m_list->indexOf(filePath);
    if (m_list->currentIndex() != m_lastCurrentIndex) {
        m_lastCurrentIndex = m_list->currentIndex();
        m_transform = QTransform();
    }
    requestTask();
}

ActionProperty EditorFilmDirtWidget::buildProperty(bool withTransform) const
{
    const QString title = m_list->activeItemName();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), DirtName);
    parameters.insert(QStringLiteral("name"), title);
    parameters.insert(QStringLiteral("transform"), QVariant::fromValue(withTransform ? m_transform : QTransform()));
    parameters.insert(QStringLiteral("opacity"), double(m_amount->intValue()));
    parameters.insert(QStringLiteral("scale"), double(m_scale->intValue()));
    parameters.insert(QStringLiteral("offsetx"), double(m_x->intValue()));
    parameters.insert(QStringLiteral("offsety"), double(m_y->intValue()));
    parameters.insert(QStringLiteral("type"), m_colors->checkedId());
    parameters.insert(QStringLiteral("shadow"), m_shadow->isChecked());
    parameters.insert(QStringLiteral("path"), m_list->activeFilePath());
    parameters.insert(QStringLiteral("stretch"), m_stretch->isChecked());
    ActionProperty property(DirtName, parameters);
    property.stamp();
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

void EditorFilmDirtWidget::runTask()
{
    submit(m_worker, sourceImage(), buildProperty(m_selectedIndex == m_lastCurrentIndex));
}

void EditorFilmDirtWidget::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    if (actionProperty.name() != DirtName)
        return;
    emitPreviewImage(image, actionProperty.value(QStringLiteral("name")).toString());
    finishTask();
}
