/*
 * Drives the panel in two stages: preparePanel() asks for a scaled copy of the photo, and when the
 * "Scale" result arrives the band is laid over it. From then on each finished drag or changed
 * option rebuilds m_action and schedules a "Transform" run on that copy. Both results come back
 * through onProcessFinished(), which tells them apart by the action name. Accepting hands over a
 * freshly built action, not the preview image.
 */
#include "editor/distort/EditorTransformPanelBase.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CompareButtonHelper.h"
#include "editor/distort/EditorTransformPreviewWidget.h"
#include "editor/distort/FilterTransformWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/scene/EditorImageItem.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kOptionWidth = 240;

} // namespace

QString EditorTransformPanelBase::backgroundKey()
{
    return QStringLiteral("Editor/Filter.TransformBack");
}

EditorTransformPanelBase::EditorTransformPanelBase(QWidget* host, const QMargins& margins, const QString& title)
    : EditorPanel(host, margins, Float)
{
    setTitle(title);
    m_preview = new EditorTransformPreviewWidget(this);
    leftLayout()->addWidget(m_preview, 1);
    setContentMinimumWidth(kOptionWidth);

    m_optionColumn = controlLayout()->parentWidget();
    QWidget* column = m_optionColumn ? m_optionColumn : this;
    m_keepOriginalBox = new QCheckBox(tr("filteroption/keeporiginalsize"), column);
    m_keepOriginalBox->setChecked(true);
    m_backgroundButton = new BackgroundBrushButton(column, false, true);
    // Set before brushChanged is connected, so that restoring the stored fill cannot reach
    // onValueChanged() while there is no scaled copy yet.
    m_backgroundButton->setBrush(CoConfigStore::stringValue(backgroundKey(), QString()));

    connect(m_keepOriginalBox, &QCheckBox::clicked, this, &EditorTransformPanelBase::onKeepOriginal);
    connect(m_backgroundButton, &BackgroundBrushButton::brushChanged, this, &EditorTransformPanelBase::onValueChanged);
    connect(m_preview, &EditorTransformPreviewWidget::changed, this, &EditorTransformPanelBase::onChanged);
    connect(m_preview, &EditorTransformPreviewWidget::commit, this, &EditorTransformPanelBase::onCommit);

    addCompareButton(false);
    addResetButton();
    addCancelButton();
    addApplyButton();
    connect(resetButton(), &QAbstractButton::clicked, this, &EditorTransformPanelBase::onReset);
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorTransformPanelBase::onAccepted);
    resetButton()->setEnabled(false);
    auto* compare = new CompareButtonHelper(compareButton());
    compare->addWidget(this);
    connect(compare, &CompareButtonHelper::pressed, this, &EditorTransformPanelBase::onComparePress);
    connect(compare, &CompareButtonHelper::released, this, &EditorTransformPanelBase::onCompareRelease);

    // The keys must equal the action names: process() looks its worker up by run.name().
    workerSet()->insert(QStringLiteral("Scale"), new FilterScaleWorker);
    workerSet()->insert(QStringLiteral("Transform"), new FilterTransformWorker);
}

EditorTransformPanelBase::~EditorTransformPanelBase() = default;

void EditorTransformPanelBase::preparePanel()
{
    const QVariantMap initial = initialActionProperty().parameters();
    // With signals blocked, a restored fill cannot schedule a run before the scaled copy has
    // arrived.
    blockChildSignals(this, true);
    if (!initial.isEmpty()) {
        m_keepOriginalBox->setChecked(initial.value(QStringLiteral("keepOriginal")).toBool());
        m_backgroundButton->setBrush(initial.value(QStringLiteral("backgroundBrush")).toString());
    }
    blockChildSignals(this, false);
    // Passed on by hand, because setChecked() does not emit clicked and onKeepOriginal() is
    // therefore not called.
    m_preview->setKeepOriginal(m_keepOriginalBox->isChecked());
    showWaiting(true);

    startScaledPreview(kOptionWidth);
}

void EditorTransformPanelBase::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult);
    if (actionProperty.name() == QLatin1String("Scale")) {
        m_scaledImage = image;
        // The base size has to be known before setImage(), which lays the band and the grid out
        // from it.
        m_preview->setBaseSize(image.size());
        m_preview->setImage(m_scaledImage);
        bandShown(false);
        hideWaiting();
        const QVariantMap initial = initialActionProperty().parameters();
        if (!initial.isEmpty()) {
            // Recorded geometry can be loaded only now: the band scales it to its own rectangle,
            // which setImage() has just set. The apply check and buildAction() follow because both
            // read the band.
            m_preview->setParameters(initial);
            bandShown(true);
            applyButton()->setEnabled(applyAllowed());
            buildAction();
            scheduleProcess();
            resetButton()->setEnabled(true);
        } else {
            buildAction();
            applyButton()->setEnabled(historyFlag());
        }
    } else if (actionProperty.name() == QLatin1String("Transform")) {
        m_resultImage = image;
        // The band is laid out again from the base size and not from the result's size. Corners
        // that are already set survive this, so the user's drag is kept.
        m_preview->setImage(image);
        finishProcess();
    }
}

void EditorTransformPanelBase::process()
{
    // "fullSize" goes into a copy, so the action handed over on accept does not carry it. The
    // source is the untouched scaled copy each time; feeding in the last result would add one
    // transform to another.
    ActionProperty run = m_action;
    run.insert({{QStringLiteral("fullSize"), true}});
    processor()->process(workerSet()->worker(run.name()), m_scaledImage, run, 0, 0, 100);
}

void EditorTransformPanelBase::buildAction()
{
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), QStringLiteral("Transfrom"));
    parameters.insert(QStringLiteral("angle"), 0);
    // The corners are measured in pixels of the scaled copy, and this rectangle records its size
    // along with them. The nested "transformParameters" map has a "mode" of its own, the band's
    // type number, which is the one read back.
    parameters.insert(QStringLiteral("orgRect"), m_scaledImage.rect());
    parameters.insert(QStringLiteral("keepOriginal"), m_keepOriginalBox->isChecked());
    parameters.insert(QStringLiteral("backgroundBrush"), m_backgroundButton->brush());
    parameters.insert(QStringLiteral("transformParameters"),
                      m_preview->parameters().value(QStringLiteral("transformParameters")));
    m_action = ActionProperty(QStringLiteral("Transform"), parameters);
}

void EditorTransformPanelBase::onCommit()
{
    // Other controls are connected to this slot too; only a commit from the preview, the end of a
    // drag, turns the reset button on.
    if (sender() == m_preview && !resetButton()->isEnabled())
        resetButton()->setEnabled(true);
    onValueChanged();
}

void EditorTransformPanelBase::onValueChanged()
{
    applyButton()->setEnabled(applyAllowed());
    buildAction();
    scheduleProcess();
}

void EditorTransformPanelBase::onSliderBoxChanged(double)
{
    onValueChanged();
}

void EditorTransformPanelBase::onCheckBoxToggled()
{
    onValueChanged();
}

void EditorTransformPanelBase::onChanged()
{
    // The preview runs only when a drag ends.
}

void EditorTransformPanelBase::onKeepOriginal()
{
    buildAction();
    m_preview->setKeepOriginal(m_keepOriginalBox->isChecked());
    onValueChanged();
}

void EditorTransformPanelBase::onReset()
{
    // Reset puts the band's geometry back but keeps the type, the fill and the keep-size choice. A
    // run is scheduled so that the shown image follows the band.
    resetButton()->setEnabled(false);
    m_preview->reset();
    applyButton()->setEnabled(applyAllowed());
    buildAction();
    scheduleProcess();
    applyButton()->setEnabled(historyFlag());
}

void EditorTransformPanelBase::onComparePress()
{
    showCompareLabel(m_preview);
    // showImage() swaps the picture and leaves the band alone, so comparing loses no geometry.
    // Before the first result there is nothing to swap back on release.
    m_preview->showImage(m_scaledImage, false);
}

void EditorTransformPanelBase::onCompareRelease()
{
    hideCompareLabel();
    if (!m_resultImage.isNull())
        m_preview->showImage(m_resultImage, false);
}

void EditorTransformPanelBase::onAccepted()
{
    buildAction();
    setActionProperty(m_action);
    accept();
}

void EditorTransformPanelBase::adjustContentSize(const QSize& maximum)
{
    // For a maximum of 1000 x 700 the preview may be 760 wide. A 2000 x 3000 photo then scales to
    // 466 x 700 and the widget becomes 466 wide; the height is the full maximum whatever the
    // photo's shape.
    const int w = std::max(100, maximum.width() - kOptionWidth);
    const QSize size = imageItem() ? imageItem()->image().size() : QSize();
    const QSize scaled = size.scaled(QSize(w, maximum.height()), Qt::KeepAspectRatio);
    m_preview->setFixedSize(std::max(100, scaled.width()), std::max(0, maximum.height()));
}

void EditorTransformPanelBase::panelFinished(bool accepted)
{
    Q_UNUSED(accepted);
    // Written whether the panel was accepted or cancelled, so the last fill comes back next time.
    CoConfigStore::setValue(backgroundKey(), m_backgroundButton->brush());
}
