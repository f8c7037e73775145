#include "editor/film/EditorFilmOldPhotoWidget.h"

#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/film/FilmTransformCommands.h"
#include "editor/film/FilmPictureSliders.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/StoredValue.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QString OldPhotoName = QStringLiteral("OldPhoto");
const QString SoftLight = QStringLiteral("softlight");

} // namespace

EditorFilmOldPhotoWidget::EditorFilmOldPhotoWidget(QWidget* parent)
    : EditorFilmListPage(parent, new CoImageListFileItemDelegate)
{
    QVBoxLayout* layout = pageLayout();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(gridMargins());
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(3);
    for (CoIconButton* button : FilmTransformCommands::addButtons(row, this))
        connect(button, &CoIconButton::clicked, this, &EditorFilmOldPhotoWidget::onCommandButtonClicked);
    row->addStretch(1);
    m_stretch = new QCheckBox(tr("filter/stretch"), this);
    m_stretch->setChecked(true);
    row->addWidget(m_stretch);
    grid->addLayout(row, 0, 0, 1, 2);

    const FilmPictureSliders sliders = FilmPictureSliders::add(grid, this, 80, 1);
    m_amount = sliders.amount;
    m_scale = sliders.scale;
    m_x = sliders.x;
    m_y = sliders.y;
    m_softLight = new QCheckBox(tr("blendmode/softlight"), this);
    grid->addWidget(m_softLight, 5, 1, Qt::AlignRight);
    layout->addLayout(grid, 0);

    for (CoSliderBox* box : {m_amount, m_scale, m_x, m_y})
        connect(box, &CoSliderBox::valueChanged, this, &EditorFilmOldPhotoWidget::onValueChanged);
    connect(m_stretch, &QCheckBox::clicked, this, &EditorFilmOldPhotoWidget::onValueChanged);
    connect(m_softLight, &QCheckBox::clicked, this, &EditorFilmOldPhotoWidget::onValueChanged);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmOldPhotoWidget::onFileSelected);
    setImmediate(true);
}

QString EditorFilmOldPhotoWidget::filterTitle() const
{
    return tr("filter/oldphotos");
}

ActionProperty EditorFilmOldPhotoWidget::actionProperty(bool force)
{
    if (m_list->currentFilePath().isEmpty() && !force)
        return ActionProperty();
    return buildProperty(true);
}

bool EditorFilmOldPhotoWidget::acceptsProperty(const ActionProperty& property) const
{
    if (property.value(QStringLiteral("mode")).toString() != QLatin1String("Overlay"))
        return false;
    const QString tab = property.value(QStringLiteral("tab")).toString();
    return (!tab.isEmpty() && tab == OldPhotoName) ||
           property.value(QStringLiteral("path")).toString().contains(QLatin1String("overlay/oldphoto"));
}

void EditorFilmOldPhotoWidget::listOldPhotoFolder(const QString& folder, FilmAssetListing::ItemsByGroup* itemsByGroup)
{
    FilmAssetListing::listFolder(
        folder, {QStringLiteral("*.png"), QStringLiteral("*.jpg")},
        [](const QString& name) {
            QString title = name;
            return title.replace(QLatin1String("oldphoto_a-"), QLatin1String("A"))
                .replace(QLatin1String("oldphoto_b-"), QLatin1String("B"));
        },
        QVariant(), itemsByGroup);
}

void EditorFilmOldPhotoWidget::loadData()
{
    m_list->setItems(FilmAssetListing::listAssets(QStringLiteral(":/res/overlay/oldphoto"), listOldPhotoFolder,
                                                  tr("none"), QVariant()));
}

void EditorFilmOldPhotoWidget::onDataLoaded() {}

void EditorFilmOldPhotoWidget::updateOffsetEnabled()
{
    const bool on = !(m_scale->intValue() == 100 && m_stretch->isChecked());
    m_x->setEnabled(on);
    m_y->setEnabled(on);
}

void EditorFilmOldPhotoWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    blockChildSignals(this, true);
    if (resetSelection)
        m_list->setCurrentFilePath(QString());
    const QVariantMap& parameters = actionProperty.parameters();
    if (!parameters.isEmpty()) {
        m_transform = FilmTransformCommands::stored(parameters.value(QStringLiteral("transform")));
        m_amount->setValue(StoredValue::integer(parameters, "opacity", 80, 0, 100));
        m_scale->setValue(StoredValue::integer(parameters, "scale", 100, 100, 200));
        m_x->setValue(StoredValue::integer(parameters, "offsetx", 0, -50, 50));
        m_y->setValue(StoredValue::integer(parameters, "offsety", 0, -50, 50));
        m_softLight->setChecked(ColorUtil::blendModeFromName(parameters.value(QStringLiteral("blend")).toString()) ==
                                ColorUtil::blendModeFromName(SoftLight));
        m_list->setCurrentFilePath(parameters.value(QStringLiteral("path")).toString());
        m_stretch->setChecked(parameters.value(QStringLiteral("stretch")).toBool());
    }
    m_lastCurrentIndex = m_selectedIndex = m_list->currentIndex();
    blockChildSignals(this, false);
    requestTask();
    updateOffsetEnabled();
}

void EditorFilmOldPhotoWidget::leave()
{
    EditorFilmWidget::leave();
}

void EditorFilmOldPhotoWidget::reset()
{
    blockChildSignals(this, true);
    m_amount->setValue(80);
    m_scale->setValue(100);
    m_x->setValue(0);
    m_y->setValue(0);
    m_softLight->setChecked(false);
    m_stretch->setChecked(true);
    m_transform = QTransform();
    blockChildSignals(this, false);
    requestTask();
    updateOffsetEnabled();
}

void EditorFilmOldPhotoWidget::onCommandButtonClicked()
{
    FilmTransformCommands::apply(sender() ? sender()->property("_cmd").toString() : QString(), &m_transform);
    requestTask();
}

void EditorFilmOldPhotoWidget::onValueChanged()
{
    updateOffsetEnabled();
    requestTask();
}

void EditorFilmOldPhotoWidget::onFileSelected(QString filePath, bool doubleClick)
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

ActionProperty EditorFilmOldPhotoWidget::buildProperty(bool withTransform) const
{
    const QString title = m_list->activeItemName();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), QStringLiteral("Overlay"));
    parameters.insert(QStringLiteral("tab"), OldPhotoName);
    parameters.insert(QStringLiteral("name"), title);
    parameters.insert(QStringLiteral("transform"), QVariant::fromValue(withTransform ? m_transform : QTransform()));
    parameters.insert(QStringLiteral("opacity"), double(m_amount->intValue()));
    parameters.insert(QStringLiteral("scale"), double(m_scale->intValue()));
    parameters.insert(QStringLiteral("offsetx"), double(m_x->intValue()));
    parameters.insert(QStringLiteral("offsety"), double(m_y->intValue()));
    parameters.insert(QStringLiteral("blend"), m_softLight->isChecked() ? SoftLight : QStringLiteral("overlay"));
    parameters.insert(QStringLiteral("path"), m_list->activeFilePath());
    parameters.insert(QStringLiteral("stretch"), m_stretch->isChecked());
    parameters.insert(QStringLiteral("reverseorder"), true);
    ActionProperty property(OldPhotoName, parameters);
    property.stamp();
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

void EditorFilmOldPhotoWidget::runTask()
{
    submit(m_worker, sourceImage(), buildProperty(m_selectedIndex == m_lastCurrentIndex));
}

void EditorFilmOldPhotoWidget::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    if (actionProperty.name() != OldPhotoName)
        return;
    emitPreviewImage(image, actionProperty.value(QStringLiteral("name")).toString());
    finishTask();
}
