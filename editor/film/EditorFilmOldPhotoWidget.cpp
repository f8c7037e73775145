/*
 * Lets the user lay an aged-paper picture over the photo and turns the controls into an "Overlay"
 * layer. Control changes end in requestTask(); runTask() submits a layer from buildProperty() to
 * the worker, and the result comes back through onProcessFinished(). actionProperty() uses the
 * same builder, so the accepted layer and the preview share their parameters apart from the
 * transform. Code that sets several controls at once blocks their signals and asks for one task
 * afterwards.
 */
#include "editor/film/EditorFilmOldPhotoWidget.h"

#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/film/FilmTransformCommands.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/StoredValue.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Serves as the layer's name, its stored tab and the name given to showPreview(). Stored layers
// are recognised by the tab, so changing the text would leave them to the path test alone.
const QString OldPhotoName = QStringLiteral("OldPhoto");
const QString SoftLight = QStringLiteral("softlight");

} // namespace

EditorFilmOldPhotoWidget::EditorFilmOldPhotoWidget(QWidget* parent)
    : EditorFilmPicturePage(parent, new CoImageListFileItemDelegate)
{
    QVBoxLayout* layout = pageLayout();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(gridMargins());
    addPictureControls(grid, 80, true, 1);
    m_softLight = new QCheckBox(tr("blendmode/softlight"), this);
    grid->addWidget(m_softLight, 5, 1, Qt::AlignRight);
    layout->addLayout(grid, 0);

    for (CoSliderBox* box : {m_amount, m_scale, m_x, m_y})
        connect(box, &CoSliderBox::valueChanged, this, &EditorFilmOldPhotoWidget::onValueChanged);
    // clicked() is sent for user action but not for setChecked().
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
    // An empty path means no picture is chosen, so no layer results unless the caller forces one.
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
            // replace() edits in place, hence the copy: "oldphoto_b-07" becomes "B07".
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

void EditorFilmOldPhotoWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    blockChildSignals(this, true);
    if (resetSelection)
        m_list->setCurrentFilePath(QString());
    const QVariantMap& parameters = actionProperty.parameters();
    // A property without parameters describes no stored layer, so the controls keep their present
    // values.
    if (!parameters.isEmpty()) {
        readPictureValues(parameters, 80);
        // Both names go through blendModeFromName(), so the comparison is between modes and not
        // spellings.
        m_softLight->setChecked(ColorUtil::blendModeFromName(parameters.value(QStringLiteral("blend")).toString()) ==
                                ColorUtil::blendModeFromName(SoftLight));
    }
    rememberCurrentEntry();
    blockChildSignals(this, false);
    requestTask();
    // The blocked signals did not reach onValueChanged(), so the offsets' state is brought up to
    // date by hand.
    updateOffsetEnabled();
}

void EditorFilmOldPhotoWidget::leave()
{
    EditorFilmWidget::leave();
}

void EditorFilmOldPhotoWidget::reset()
{
    // Without the block, controls set here could each ask for a task of their own.
    blockChildSignals(this, true);
    resetPictureValues();
    m_softLight->setChecked(false);
    blockChildSignals(this, false);
    requestTask();
    updateOffsetEnabled();
}

void EditorFilmOldPhotoWidget::onValueChanged()
{
    updateOffsetEnabled();
    requestTask();
}

// The accepted layer passes true for withTransform, while a preview passes the answer of
// previewsCurrentEntry().
ActionProperty EditorFilmOldPhotoWidget::buildProperty(bool withTransform) const
{
    const QString title = m_list->activeItemName();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), QStringLiteral("Overlay"));
    parameters.insert(QStringLiteral("tab"), OldPhotoName);
    parameters.insert(QStringLiteral("name"), title);
    insertPictureValues(&parameters, withTransform);
    parameters.insert(QStringLiteral("blend"), m_softLight->isChecked() ? SoftLight : QStringLiteral("overlay"));
    // Not offered as a control on this page; it goes unchanged into each layer built here.
    parameters.insert(QStringLiteral("reverseorder"), true);
    ActionProperty property(OldPhotoName, parameters);
    property.stamp();
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

void EditorFilmOldPhotoWidget::runTask()
{
    submit(m_worker, sourceImage(), buildProperty(previewsCurrentEntry()));
}

void EditorFilmOldPhotoWidget::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    showPreview(image, actionProperty, OldPhotoName);
}
