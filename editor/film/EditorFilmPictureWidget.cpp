#include "editor/film/EditorFilmPictureWidget.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/pageparts/FilmAssetListing.h"
#include "editor/film/FilmResourceListing.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/ColorUtil.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

EditorFilmPictureWidget::EditorFilmPictureWidget(CoImageListItemDelegate* delegate, QWidget* parent)
    : EditorFilmWidget(parent)
{
    setImmediate(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    m_list = new CoImageListWidget(this);
    m_list->setItemSize(QSize(100, 60));
    m_list->setColumnCount(3);
    m_list->setTextVisible(true);
    m_list->setItemDelegate(delegate);
    layout->addWidget(m_list, 1);

    m_grid = new QGridLayout;
    m_grid->setContentsMargins(gridMargins());
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(3);
    const struct {
        const char* icon;
        const char* command;
    } commands[] = {{"common_fliph", "flipX"},
                    {"common_flipv", "flipY"},
                    {"common_rotate270", "rotate270"},
                    {"common_rotate90", "rotate90"}};
    for (const auto& command : commands) {
        auto* button = new CoIconButton(QString::fromLatin1(command.icon), this);
        button->setProperty("_cmd", QString::fromLatin1(command.command));
        button->setProperty("_style", QStringLiteral("minIcon"));
        connect(button, &CoIconButton::clicked, this, &EditorFilmPictureWidget::onCommandButtonClicked);
        buttons->addWidget(button, 2);
    }
    buttons->addStretch(1);
    m_stretch = new QCheckBox(tr("filter/stretch"), this);
    buttons->addWidget(m_stretch);
    m_grid->addLayout(buttons, 0, 0, 1, 2);

    auto addSlider = [this](int row, const QString& label, double min, double mid, double max, double value) {
        m_grid->addWidget(new QLabel(label, this), row, 0);
        auto* box = new CoSliderBox(false, this);
        box->setRange(min, mid, max);
        box->setValue(value);
        m_grid->addWidget(box, row, 1);
        connect(box, &CoSliderBox::valueChanged, this, &EditorFilmPictureWidget::onValueChanged);
        return box;
    };
    m_amount = addSlider(1, tr("amount"), 0, 50, 100, 100);
    m_scale = addSlider(2, tr("scale") + QStringLiteral(" (%)"), 100, 150, 200, 100);
    m_offsetX = addSlider(3, tr("X (%)"), -50, 0, 50, 0);
    m_offsetY = addSlider(4, tr("Y (%)"), -50, 0, 50, 0);
    CoSliderBox::alignSpinBoxWidths({m_amount, m_scale, m_offsetX, m_offsetY});
    layout->addLayout(m_grid);

    m_worker = new FilterFilmWorker;

    connect(m_stretch, &QCheckBox::clicked, this, &EditorFilmPictureWidget::onValueChanged);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmPictureWidget::onFileSelected);
}

EditorFilmPictureWidget::~EditorFilmPictureWidget()
{
    // The worker is in use until the run in flight has returned.
    stopRuns();
    delete m_worker;
    m_worker = nullptr;
}

bool EditorFilmPictureWidget::isSelectionCommitted() const
{
    return m_list->isSelectionCommitted();
}

void EditorFilmPictureWidget::setSelectionCommitted(bool committed)
{
    m_list->setSelectionCommitted(committed);
}

ActionProperty EditorFilmPictureWidget::actionProperty(bool force)
{
    if (m_list->currentFilePath().isEmpty() && !force)
        return ActionProperty();
    return buildProperty(true);
}

ActionProperty EditorFilmPictureWidget::buildProperty(bool useTransform) const
{
    const QString title = m_list->activeItemName();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), layerMode());
    parameters.insert(QStringLiteral("tab"), taskName());
    parameters.insert(QStringLiteral("name"), title);
    parameters.insert(QStringLiteral("transform"), useTransform ? m_transform : QTransform());
    parameters.insert(QStringLiteral("opacity"), m_amount->value());
    parameters.insert(QStringLiteral("scale"), m_scale->value());
    parameters.insert(QStringLiteral("offsetx"), m_offsetX->value());
    parameters.insert(QStringLiteral("offsety"), m_offsetY->value());
    parameters.insert(QStringLiteral("path"), m_list->activeFilePath());
    parameters.insert(QStringLiteral("stretch"), m_stretch->isChecked());
    addParameters(&parameters);
    ActionProperty property(taskName(), parameters);
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

void EditorFilmPictureWidget::loadData()
{
    const FilmResourceListing listing(rootFolder(), fileFilters(), true);
    QList<CoImageListCategory> categories;
    int group = 1;
    for (const ResourceCategory& category : listing.categories()) {
        CoImageListCategory listed;
        const QColor color = groupColor(group);
        const QVariant data = itemData(category.properties);
        for (const QString& prefix : category.prefixes) {
            for (CoImageListItem item : listing.items(prefix)) {
                item.color = color;
                item.data = data;
                listed.items.append(item);
            }
        }
        categories.append(listed);
        // Empty categories take their colour too, so the colours follow the file's sections.
        ++group;
    }
    if (!categories.isEmpty())
        categories.first().items.prepend(FilmAssetListing::noneEntry(tr("none")));
    m_list->setItems(categories);
}

void EditorFilmPictureWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    blockChildSignals(this, true);
    prepareEnter();
    if (resetSelection)
        m_list->setCurrentFilePath(QString());
    if (!actionProperty.parameters().isEmpty()) {
        const QVariant transform = actionProperty.value(QStringLiteral("transform"));
        m_transform = transform.canConvert<QTransform>() ? transform.value<QTransform>() : QTransform();
        m_amount->setValue(actionProperty.value(QStringLiteral("opacity")).toInt());
        m_scale->setValue(actionProperty.valueOr(QStringLiteral("scale"), 100).toInt());
        m_offsetX->setValue(actionProperty.value(QStringLiteral("offsetx")).toInt());
        m_offsetY->setValue(actionProperty.value(QStringLiteral("offsety")).toInt());
        m_list->setCurrentFilePath(actionProperty.value(QStringLiteral("path")).toString());
        m_stretch->setChecked(actionProperty.value(QStringLiteral("stretch")).toBool());
        loadParameters(actionProperty);
    }
    m_keptIndex = m_previewedIndex = m_list->currentIndex();
    blockChildSignals(this, false);
    requestTask();
    updateOffsetControls();
}

void EditorFilmPictureWidget::updateOffsetControls()
{
    // A stretched picture at 100 % covers the photo exactly: offsets would change nothing.
    const bool enabled = !(m_scale->intValue() == 100 && m_stretch->isChecked());
    m_offsetX->setEnabled(enabled);
    m_offsetY->setEnabled(enabled);
}

void EditorFilmPictureWidget::onCommandButtonClicked()
{
    const QString command = sender() ? sender()->property("_cmd").toString() : QString();
    if (command == QLatin1String("flipX"))
        m_transform.scale(-1, 1);
    else if (command == QLatin1String("flipY"))
        m_transform.scale(1, -1);
    else if (command == QLatin1String("rotate270"))
        m_transform.rotate(270);
    else if (command == QLatin1String("rotate90"))
        m_transform.rotate(90);
    requestTask();
}

void EditorFilmPictureWidget::onFileSelected(QString filePath, bool doubleClick)
{
    if (doubleClick) {
        emit accepted();
        return;
    }
    m_previewedIndex = m_list->indexOf(filePath);
    if (m_list->currentIndex() != m_keptIndex) {
        // A newly chosen picture starts unflipped and unrotated.
        m_keptIndex = m_list->currentIndex();
        m_transform = QTransform();
    }
    requestTask();
}

void EditorFilmPictureWidget::onValueChanged()
{
    requestTask();
    updateOffsetControls();
}

void EditorFilmPictureWidget::reset()
{
    blockChildSignals(this, true);
    m_amount->setValue(100);
    m_scale->setValue(100);
    m_offsetX->setValue(0);
    m_offsetY->setValue(0);
    m_stretch->setChecked(false);
    m_transform = QTransform();
    resetOwnControls();
    blockChildSignals(this, false);
    requestTask();
    updateOffsetControls();
}

void EditorFilmPictureWidget::runTask()
{
    // An item previewed by hovering is shown as it is: the transform is the kept item's.
    submit(m_worker, sourceImage(), buildProperty(m_previewedIndex == m_keptIndex));
}

void EditorFilmPictureWidget::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    if (actionProperty.name() != taskName())
        return;
    emitPreviewImage(image, actionProperty.value(QStringLiteral("name")).toString());
    finishTask();
}
