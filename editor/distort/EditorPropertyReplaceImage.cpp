/*
 * Puts a picked picture in the photo's place, in one of three ways. pickFile() starts the loader,
 * whose loaded signal stores the picture, enables the choices and requests a preview;
 * refreshPreview(), startProcessing() and processFinished() take the run through to m_result. On
 * Apply the editor's objects are first fitted to the new size, then m_result is used if it still
 * matches the controls, else the photo is processed again. The loader must be cancelled before the
 * images are dropped, and the runs stopped before the worker is deleted.
 */
#include "editor/distort/EditorPropertyReplaceImage.h"

#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/CoIconButton.h"
#include "editor/area/EditorArea.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/distort/FilterReplaceImageWorker.h"
#include "editor/pageparts/PagePictureLoader.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "image/ImageFormat.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kImagePathKey = QStringLiteral("Common/Object.ImagePath");

} // namespace

EditorPropertyReplaceImage::EditorPropertyReplaceImage(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterReplaceImageWorker)
    , m_loader(new PagePictureLoader(this))
{
    setActionName(QStringLiteral("ReplaceImage"));
    QWidget* content = contentFrame();

    m_select = new CoIconButton(QStringLiteral("object_image"), content);
    m_select->setText(tr("cmd/selectimage"));
    auto* selectRow = new QHBoxLayout;
    selectRow->addWidget(m_select);
    selectRow->addStretch();
    contentLayout()->addLayout(selectRow);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_types = new QButtonGroup(this);
    // The position in this list becomes the button id, and that id is recorded as the action's
    // type: 0 replaces, 1 fills, 2 stretches. Another order would change the meaning of actions
    // already recorded. The texts are only marked for translation here and are looked up by tr()
    // in the loop.
    const char* const texts[] = {QT_TR_NOOP("cmd/replace"), QT_TR_NOOP("zoom/fill"), QT_TR_NOOP("zoom/stretch")};
    for (int id = 0; id < 3; ++id) {
        auto* button = new QRadioButton(tr(texts[id]), content);
        button->setCheckable(true);
        m_types->addButton(button, id);
        column->addWidget(button);
    }
    m_types->button(0)->setChecked(true);
    contentLayout()->addLayout(column);

    addCancelButton();
    addApplyButton();

    connect(m_select, &QAbstractButton::clicked, this, &EditorPropertyReplaceImage::onButtonClicked);
    if (editorArea() && applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyReplaceImage::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyReplaceImage::onButtonClicked);
    }
    // The group sends buttonClicked for clicks, not for setChecked() calls, so selecting a button
    // from code requests no preview.
    connect(m_types, QOverload<int>::of(&QButtonGroup::buttonClicked), this,
            &EditorPropertyReplaceImage::onValueChanged);
    connect(m_loader, &PagePictureLoader::busyChanged, this, &EditorPropertyWidget::setWaiting);
    connect(m_loader, &PagePictureLoader::loaded, this, [this](const QString&, const QImage& picture) {
        // A file that cannot be read gives no picture: the preview then shows the photo.
        m_replacement = picture;
        setChoicesEnabled(true);
        requestPreview();
    });
}

EditorPropertyReplaceImage::~EditorPropertyReplaceImage()
{
    // A picture still being read lets go of the overlay it holds.
    m_loader->cancel();
    // A run still in flight writes through the worker.
    stopRuns();
    delete m_worker;
}

void EditorPropertyReplaceImage::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyReplaceImage::deactivate()
{
    // Comes before the images are dropped, since a late loaded signal would set m_replacement
    // again.
    m_loader->cancel();
    m_result = QImage();
    m_replacement = QImage();
    EditorPropertyWidget::deactivate();
}

// The flag is not used, so the map built on Apply can be compared key by key with that of the last
// preview. The page has no opacity control and writes a fixed 0.
ActionProperty EditorPropertyReplaceImage::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("ReplaceImage"), QVariantMap());
    property.setText(tr("filter/replaceimage"));
    property[QStringLiteral("backgroundImage")] = m_replacement;
    property[QStringLiteral("opacity")] = 0;
    property[QStringLiteral("type")] = m_types->checkedId();
    return property;
}

void EditorPropertyReplaceImage::refreshPreview()
{
    const QImage source = sourceImage();
    if (source.isNull()) {
        // Nothing to preview; the task must not stay open.
        finishTask();
        return;
    }
    processImage(source, buildActionProperty(false));
}

void EditorPropertyReplaceImage::setChoicesEnabled(bool enabled)
{
    for (QAbstractButton* button : m_types->buttons())
        button->setEnabled(enabled);
    // Apply follows the choices, as there is nothing to apply without a picture. The button is
    // missing on a page made without a work area.
    if (applyButton())
        applyButton()->setEnabled(enabled);
}

void EditorPropertyReplaceImage::loadActionProperty()
{
    // The objects are hidden while the page previews; the Apply branch of onButtonClicked() shows
    // them again.
    setObjectLayerVisible(false);
    blockChildSignals(this, true);
    // Starts as the photo itself, so previewResultImage() has something to give before the first
    // run ends.
    m_result = sourceImage();
    m_types->button(0)->setChecked(true);
    // Locked until there is a picture, either the recorded one below or one delivered by the
    // loader.
    setChoicesEnabled(false);
    const QVariantMap parameters = actionProperty().parameters();
    if (!parameters.isEmpty()) {
        const QVariant stored = parameters.value(QStringLiteral("backgroundImage"));
        // An entry that holds no image counts as no picture, and the choices then stay locked.
        m_replacement = stored.canConvert<QImage>() ? stored.value<QImage>() : QImage();
        // A recorded type without a button leaves the first one.
        if (QAbstractButton* button = m_types->button(parameters.value(QStringLiteral("type")).toInt()))
            button->setChecked(true);
        if (!m_replacement.isNull())
            setChoicesEnabled(true);
    }
    blockChildSignals(this, false);
    requestPreview();
}

void EditorPropertyReplaceImage::onValueChanged()
{
    requestPreview();
}

void EditorPropertyReplaceImage::pickFile(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // Only the remembering depends on the folder; the path goes to the loader in any case.
    if (!folder.isEmpty())
        CoConfigStore::setValue(kImagePathKey, folder);
    m_loader->load(path);
}

void EditorPropertyReplaceImage::onButtonClicked()
{
    // Clicks during a run are ignored, including those on the select button, so neither the
    // picture nor the page changes under it.
    if (isProcessing())
        return;
    QObject* from = sender();
    if (from == m_select) {
        QString folder = CoConfigStore::stringValue(kImagePathKey);
        if (folder.isEmpty())
            folder = picturesPath();
        const QString filter =
                IMG::imageFileFilter(IMG::supportedFormats(false), {QStringLiteral("wmf"), QStringLiteral("emf")});
        const QStringList files =
                QFileDialog::getOpenFileNames(this, QString(), folder + QStringLiteral("/*.*"), filter);
        if (!files.isEmpty())
            pickFile(files.first());
    } else if (from == cancelButton()) {
        closePage();
    } else if (from == applyButton()) {
        if (EditorArea* area = editorArea()) {
            setObjectLayerVisible(true);
            // With the history flag set, the objects go back to their kept state and are not
            // scaled. Otherwise they are scaled to the new size.
            if (historyFlag()) {
                restoreObjectState();
            } else if (EditorObjectControlItem* objects = area->objectItem()) {
                // The size of what is applied: the picture itself as it is, else the photo's frame.
                const QSize source = sourceImageSize();
                // Only type 0 takes over the picture's own size. Filling and stretching keep the
                // photo's frame, which makes the factor below 1.
                const QSize result = m_types->checkedId() == 0 && !m_replacement.isNull() ? m_replacement.size()
                                                                                          : source;
                // An empty size would mean a division by zero below.
                if (!source.isEmpty()) {
                    // The smaller ratio is used, so the objects fit in both directions. A photo of
                    // 4000 x 3000 replaced by a picture of 2000 x 1200 gives ratios of 0.5 and
                    // 0.4, so the objects are scaled by 0.4.
                    const double f = std::min(double(result.width()) / source.width(),
                                              double(result.height()) / source.height());
                    objects->scaleObjects(f, false);
                }
                // Saved after the scaling, so that the kept state is the scaled one.
                objects->saveState();
            }
        }
        // A choice whose preview has not run yet is applied too: the photo is processed again.
        const QVariantMap current = buildActionProperty(true).parameters();
        bool stale = m_result.isNull();
        // One differing value is enough, and the loop ends there. If the last run used type 0 and
        // type 2 is now checked, m_result shows the wrong choice and is not applied.
        for (auto it = current.begin(); it != current.end() && !stale; ++it)
            stale = lastProperty().value(it.key()) != it.value();
        apply(stale ? QImage() : m_result);
    }
}

void EditorPropertyReplaceImage::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyReplaceImage::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_result);
}
