#include "editor/basic/EditorPropertyWave.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/BasicSimpleFilters.h"
#include "editor/basic/FilterSimpleWorker.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

namespace {

const QString WavelengthKey = QStringLiteral("wavelength");
const QString AmplitudeKey = QStringLiteral("amplitudeAmount");
const QString PointKey = QStringLiteral("pointparameters");
const int MinimumWavelength = 1, MaximumWavelength = 200, DefaultWavelength = 100;
const int MinimumAmplitude = 1, MaximumAmplitude = 100, DefaultAmplitude = 50;

CoSliderBox* makeSlider(const QString& label, int minimum, int maximum, int value, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setTracking(false);
    return box;
}

} // namespace

EditorPropertyWave::EditorPropertyWave(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(BasicSimpleFilters::createWorker(QStringLiteral("Wave")))
{
    setActionName(QStringLiteral("Wave"));
    m_wavelength = makeSlider(tr("amount"), MinimumWavelength, MaximumWavelength, DefaultWavelength, contentFrame());
    m_amplitude = makeSlider(tr("filteroption/amplitude"), MinimumAmplitude, MaximumAmplitude, DefaultAmplitude,
                             contentFrame());
    for (CoSliderBox* box : {m_wavelength, m_amplitude}) {
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyWave::onValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_wavelength, m_amplitude});

    m_pointFrame = new EditorPointSelectFrame(contentFrame());
    m_pointFrame->setPointMode(0);
    contentLayout()->addWidget(m_pointFrame);
    connect(m_pointFrame, &EditorPointSelectFrame::changed, this, &EditorPropertyWave::onValueChanged);

    addCompareButton(1);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()})
        connect(button, &QAbstractButton::clicked, this, &EditorPropertyWave::onButtonClicked);
    setMaskEnabled(true, 0);
}

EditorPropertyWave::~EditorPropertyWave()
{
    stopRuns();
    delete m_worker;
}

void EditorPropertyWave::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(true);
}

void EditorPropertyWave::deactivate()
{
    m_resultImage = QImage();
    m_pointFrame->reset();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyWave::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Wave"), QVariantMap());
    property.setText(tr("filter/wave"));
    property[WavelengthKey] = double(m_wavelength->value());
    property[AmplitudeKey] = double(m_amplitude->value());
    property[PointKey] = m_pointFrame->pointMap();
    return property;
}

void EditorPropertyWave::loadActionProperty()
{
    blockChildSignals(this, true);
    m_wavelength->setValue(DefaultWavelength);
    m_amplitude->setValue(DefaultAmplitude);
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        m_wavelength->setValue(storedSliderValue(stored.value(WavelengthKey), MinimumWavelength, MaximumWavelength));
        m_amplitude->setValue(storedSliderValue(stored.value(AmplitudeKey), MinimumAmplitude, MaximumAmplitude));
        m_pointFrame->setPointMap(storedCentreMap(stored.value(PointKey)));
    }
    blockChildSignals(this, false);
    // The frame reports when its view is ready; that starts the first preview.
    m_pointFrame->setImage(sourceImage());
}

void EditorPropertyWave::onValueChanged()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPropertyWave::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyWave::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

void EditorPropertyWave::onButtonClicked()
{
    closeOrApply(sender(), m_resultImage);
}
