/*
 * Lets the user pick a texture with an amount and a scale, and turns that choice into a "Texture"
 * layer. Changes and selections request a task; runTask then submits a property for the list's
 * active entry, and onProcessFinished passes on the image and ends the task. actionProperty builds
 * the layer to keep from the current entry's path instead. The scale is a percentage on the slider
 * but a factor in the layer, so enter and buildProperty must convert in opposite directions.
 */
#include "editor/film/EditorFilmTextureWidget.h"

#include "common/shell/Themes.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/film/TextureImageLoaderDelegate.h"
#include "editor/filter/StoredValue.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One string serves as the property's name and as its "mode" value. acceptsProperty and
// onProcessFinished compare against it, so a changed value would no longer match layers stored
// with the old one.
const QString TextureName = QStringLiteral("Texture");

// "old-paper-2" becomes "Old paper 2": the first character is only upper-cased, and hyphens are
// replaced from the second one on.
QString textureTitle(const QString& name)
{
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1).replace(QLatin1Char('-'), QLatin1Char(' '));
}

// A free function because it runs in the initialiser for the base class, before the page's own
// members exist.
CoImageListFileItemDelegate* textureDelegate()
{
    auto* delegate = new CoImageListFileItemDelegate;
    delegate->setLoaderDelegate(new TextureImageLoaderDelegate);
    return delegate;
}

} // namespace

EditorFilmTextureWidget::EditorFilmTextureWidget(QWidget* parent)
    : EditorFilmListPage(parent, textureDelegate())
{
    QVBoxLayout* layout = pageLayout();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(gridMargins());
    grid->addWidget(new QLabel(tr("amount"), this), 0, 0);
    m_amount = new CoSliderBox(false, this);
    m_amount->setSliderType(0);
    // The limits 1 and 200 are also the bounds enter passes when it reads a stored amount, so the
    // two places have to change together.
    m_amount->setRange(1, {50, 100, 150}, 200);
    m_amount->setValue(100);
    grid->addWidget(m_amount, 0, 1);
    grid->addWidget(new QLabel(tr("scale"), this), 1, 0);
    m_scale = new CoSliderBox(false, this);
    // In percent; 50 to 200 here corresponds to the factors 0.5 to 2.0 that enter accepts.
    m_scale->setRange(50, {75, 100, 150}, 200);
    m_scale->setValue(100);
    grid->addWidget(m_scale, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid, 0);


    connect(m_amount, &CoSliderBox::valueChanged, this, &EditorFilmTextureWidget::onValueChanged);
    connect(m_scale, &CoSliderBox::valueChanged, this, &EditorFilmTextureWidget::onValueChanged);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmTextureWidget::onFileSelected);
}

QString EditorFilmTextureWidget::filterTitle() const
{
    return tr("filter/textures");
}

ActionProperty EditorFilmTextureWidget::actionProperty(bool force)
{
    if (m_list->currentFilePath().isEmpty() && !force)
        return ActionProperty();
    return buildProperty(true);
}

// Decides by the "mode" parameter, not by the property's name; a property without that key is
// refused.
bool EditorFilmTextureWidget::acceptsProperty(const ActionProperty& property) const
{
    return property.value(QStringLiteral("mode")).toString() == TextureName;
}

// Keeps the chosen texture. Signals are blocked so that two slider changes lead to one task
// request instead of up to three.
void EditorFilmTextureWidget::reset()
{
    blockChildSignals(this, true);
    m_amount->setValue(100);
    m_scale->setValue(100);
    blockChildSignals(this, false);
    requestTask();
}

void EditorFilmTextureWidget::listTextureFolder(const QString& folder, FilmAssetListing::ItemsByGroup* itemsByGroup)
{
    FilmAssetListing::listFolder(folder, {QStringLiteral("*.png"), QStringLiteral("*.jpg")}, textureTitle, QVariant(),
                                 itemsByGroup);
}

void EditorFilmTextureWidget::loadData()
{
    m_list->setItems(FilmAssetListing::listAssets(QStringLiteral(":/res/overlay/texture"), listTextureFolder,
                                                  tr("none"), QVariant()));
}

void EditorFilmTextureWidget::onDataLoaded() {}

void EditorFilmTextureWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    blockChildSignals(this, true);
    if (resetSelection)
        m_list->setCurrentFilePath(QString());
    const QVariantMap& parameters = actionProperty.parameters();
    if (!parameters.isEmpty()) {
        m_amount->setValue(StoredValue::integer(parameters, "amount", 0, 1, 200));
        // Rounding matters: a slider value of 115 is stored as 1.15, and 1.15 * 100 is slightly
        // below 115 in floating point, so truncation would load 114.
        m_scale->setValue(qRound(StoredValue::real(parameters, "scale", 0, 0.5, 2.0) * 100));
        m_list->setCurrentFilePath(actionProperty.value(QStringLiteral("path")).toString());
    }
    blockChildSignals(this, false);
    requestTask();
}

void EditorFilmTextureWidget::leave()
{
    EditorFilmWidget::leave();
}

void EditorFilmTextureWidget::onValueChanged()
{
    requestTask();
}

// The path can be ignored because buildProperty asks the list for its entry when the task runs. A
// double click accepts without requesting another preview.
void EditorFilmTextureWidget::onFileSelected(QString filePath, bool doubleClick)
{
    Q_UNUSED(filePath)
    if (doubleClick) {
        emit accepted();
        return;
    }
    requestTask();
}

ActionProperty EditorFilmTextureWidget::buildProperty(bool useCurrentPath) const
{
    const QString title = m_list->activeItemName();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), TextureName);
    parameters.insert(QStringLiteral("name"), title);
    parameters.insert(QStringLiteral("amount"), double(m_amount->intValue()));
    // Slider value 150 is stored as 1.5.
    parameters.insert(QStringLiteral("scale"), m_scale->intValue() / 100.0);
    // The preview passes false and follows the active entry, while actionProperty passes true and
    // takes the current one.
    parameters.insert(QStringLiteral("path"), useCurrentPath ? m_list->currentFilePath() : m_list->activeFilePath());
    parameters.insert(QStringLiteral("base"), 128);
    ActionProperty property(TextureName, parameters);
    property.stamp();
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

void EditorFilmTextureWidget::runTask()
{
    submit(m_worker, sourceImage(), buildProperty(false));
}

void EditorFilmTextureWidget::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    // A result under another name is dropped without finishTask, so this page's own task stays
    // open until its result arrives.
    Q_UNUSED(filterResult)
    if (actionProperty.name() != TextureName)
        return;
    emitPreviewImage(image, actionProperty.value(QStringLiteral("name")).toString());
    finishTask();
}
