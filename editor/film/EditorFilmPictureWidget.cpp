/*
 * Runs a picture page from listing its resource folder to previewing and returning the layer,
 * while derived pages supply the folder, the mode and their extra keys through virtual methods. A
 * change requests a task, runTask submits the property made by buildProperty, and
 * onProcessFinished shows the result. enter and reset block child signals while they set several
 * controls, then request one task and refresh the offset sliders themselves.
 */
#include "editor/film/EditorFilmPictureWidget.h"

#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/pageparts/FilmAssetListing.h"
#include "editor/film/FilmResourceListing.h"
#include "editor/film/FilterFilmWorker.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QVBoxLayout>

EditorFilmPictureWidget::EditorFilmPictureWidget(CoImageListFileItemDelegate* delegate, QWidget* parent)
    : EditorFilmPicturePage(parent, delegate)
{
    setImmediate(true);
    m_grid = new QGridLayout;
    m_grid->setContentsMargins(gridMargins());
    // The controls get their starting values before the connections below exist, so building the
    // page requests no task. They fill grid rows 0 to 4, which leaves row 5 onward to a derived
    // page using controlGrid.
    addPictureControls(m_grid, 100, false, 1);
    for (CoSliderBox* box : {m_amount, m_scale, m_x, m_y})
        connect(box, &CoSliderBox::valueChanged, this, &EditorFilmPictureWidget::onValueChanged);
    pageLayout()->addLayout(m_grid);

    // clicked is not emitted by setChecked, so only a user's click arrives here, not a value set
    // by code.
    connect(m_stretch, &QCheckBox::clicked, this, &EditorFilmPictureWidget::onValueChanged);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmPictureWidget::onFileSelected);
}

ActionProperty EditorFilmPictureWidget::actionProperty(bool force)
{
    // Without force, an empty current path gives an empty property, meaning there is no layer to
    // apply.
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
    insertPictureValues(&parameters, useTransform);
    // Added last, so a page's own key replaces a shared one of the same name.
    addParameters(&parameters);
    ActionProperty property(taskName(), parameters);
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

// All prefixes of a category merge into one list category with one colour and one data value. If
// the second of three sections is empty, the third still gets group colour 3.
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
    // Prepended after colouring, so the "none" entry takes no group colour here. An empty listing
    // gets no such entry.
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
    // Empty parameters mean a new layer: the sliders then keep the values they had, apart from
    // what prepareEnter changes.
    if (!actionProperty.parameters().isEmpty()) {
        readPictureValues(actionProperty.parameters(), 0);
        loadParameters(actionProperty);
    }
    // Has to follow the loading of the path. Otherwise the next selection would see a changed
    // index and drop the transform just read from the layer.
    rememberCurrentEntry();
    blockChildSignals(this, false);
    requestTask();
    updateOffsetEnabled();
}

void EditorFilmPictureWidget::onValueChanged()
{
    requestTask();
    updateOffsetEnabled();
}

void EditorFilmPictureWidget::reset()
{
    blockChildSignals(this, true);
    resetPictureValues();
    resetOwnControls();
    blockChildSignals(this, false);
    requestTask();
    updateOffsetEnabled();
}

void EditorFilmPictureWidget::runTask()
{
    // An item previewed by hovering is shown as it is: the transform is the kept item's.
    submit(m_worker, sourceImage(), buildProperty(previewsCurrentEntry()));
}

void EditorFilmPictureWidget::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    showPreview(image, actionProperty, taskName());
}
