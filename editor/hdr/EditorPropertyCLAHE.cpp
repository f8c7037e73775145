/*
 * Builds the slider page for adaptive contrast and runs its settings through a FilterHDRWorker. A
 * slider change asks for a new preview; buildActionProperty packs the slider values into a
 * property, startProcessing hands that with the source image to the processor, and processFinished
 * passes the result on to be held. The page owns the worker, and each load starts from the same
 * defaults.
 */
#include "editor/hdr/EditorPropertyCLAHE.h"

#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/workers/FilterHDRWorker.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

EditorPropertyCLAHE::EditorPropertyCLAHE(EditorArea* area, QWidget* parent)
    : EditorSliderPresetPage(area, parent)
    , m_stateHolder(new WidgetStateHolder(this))
{
    setActionName(QStringLiteral("CLAHE"));
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addLayout(top);
    contentLayout()->addWidget(new QLabel(tr("type"), contentFrame()));
    auto* typeLayout = new QVBoxLayout;
    typeLayout->setContentsMargins(11, 0, 0, 0);
    typeLayout->setSpacing(0);
    contentLayout()->addLayout(typeLayout);

    m_amount = makeBox(false, tr("amount"), contentFrame());
    m_amount->setRange(0, {20, 40, 50, 60, 80}, 100);
    m_amount->setValue(50);
    m_radius = makeBox(false, tr("radius"), contentFrame());
    m_radius->setRange(1, {5, 30, 60, 80}, 100);
    m_radius->setValue(100);
    m_saturation = makeBox(false, tr("color/saturation"), contentFrame());
    m_saturation->setRange(-100, 0, 100);
    m_saturation->setValue(0);
    m_brightness = makeBox(false, tr("color/bright"), contentFrame());
    m_brightness->setRange(-100, 0, 100);
    m_brightness->setValue(0);

    contentLayout()->addWidget(m_amount);
    contentLayout()->addWidget(m_radius);
    addMoreButton(contentLayout());
    contentLayout()->addWidget(m_saturation);
    contentLayout()->addWidget(m_brightness);

    // Connected only after the starting values are set, so that building the page asks for no
    // preview while m_worker is still null.
    for (CoSliderBox* box : {m_amount, m_radius, m_brightness, m_saturation}) {
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyCLAHE::onSliderBoxValueChanged);
        m_stateHolder->addSliderBox(box);
    }

    addPageButtons();
    m_worker = new FilterHDRWorker;
    setToggleButtonsChecked(false, -1);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyCLAHE::~EditorPropertyCLAHE()
{
    // Runs must stop before the delete, since startProcessing gave them this worker pointer.
    stopRuns();
    delete m_worker;
}

void EditorPropertyCLAHE::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

// Drops the held image, so previewResultImage returns a null image until a new result is kept. The
// worker's cache is not reset here but at the next load.
void EditorPropertyCLAHE::deactivate()
{
    m_resultImage = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyCLAHE::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("CLAHE"), QVariantMap());
    property.setText(tr("filter/clahe"));
    // The HDR page sends 1 under this key to the same worker class.
    property[QStringLiteral("type")] = 0;
    property[QStringLiteral("amount")] = m_amount->value();
    property[QStringLiteral("radius")] = m_radius->value();
    property[QStringLiteral("brightness")] = m_brightness->value();
    property[QStringLiteral("saturation")] = m_saturation->value();
    return property;
}

void EditorPropertyCLAHE::loadActionProperty()
{
    // A stored action is not read back: the page always opens on its defaults.
    blockChildSignals(this, true);
    m_amount->setValue(50);
    m_radius->setValue(100);
    m_brightness->setValue(0);
    m_saturation->setValue(0);
    m_stateHolder->commit();
    m_worker->resetCache(QVariant());
    blockChildSignals(this, false);
    onSliderBoxValueChanged();
}

void EditorPropertyCLAHE::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    // The property itself tells a final run from a preview; the bool argument is not used.
    const bool final = property.isFinal();
    if (final)
        setWaitingCancelable(true);
    processor()->process(m_worker, source, property, final ? 1 : 0, 0, 100);
}

void EditorPropertyCLAHE::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // The load's own preview is the first capture; a later one means the user changed something.
    keepHeldResult(m_stateHolder, result, filterResult, 1);
}

// Only visibility changes: buildActionProperty reads both sliders even while they are hidden, so
// values set there stay in effect.
void EditorPropertyCLAHE::moreButtonToggled(int, bool on)
{
    m_brightness->setVisible(on);
    m_saturation->setVisible(on);
}

QList<QAction*> EditorPropertyCLAHE::presetMenuActions(QObject* parent)
{
    // The keys are the ones buildActionProperty writes, and choosePreset must use the same pairs,
    // so that a level is compared with and written to the same sliders.
    return levelActions(m_worker, parent, {{QStringLiteral("amount"), m_amount}, {QStringLiteral("radius"), m_radius}});
}

void EditorPropertyCLAHE::choosePreset(const QAction* action)
{
    takeLevel(action, {{QStringLiteral("amount"), m_amount}, {QStringLiteral("radius"), m_radius}});
}

void EditorPropertyCLAHE::onSliderBoxValueChanged()
{
    refreshPreview();
}
