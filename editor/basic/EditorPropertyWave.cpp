/*
 * Sets up the wavelength and amplitude sliders and the centre frame, and converts between these
 * controls and an ActionProperty. buildActionProperty writes both values and the frame's point
 * map, and readControls uses the same keys to bring back the two sliders. Both sliders report
 * changes to the base page's onValueChanged.
 */
#include "editor/basic/EditorPropertyWave.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pageparts/BasicSimpleFilters.h"
#include "editor/workers/FilterSimpleWorker.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"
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

// The base receives the worker first and m_worker is only a typed view of it, with nothing deleted
// here. static_cast makes no check at run time, so createWorker must return a FilterSimpleWorker
// for "Wave".
EditorPropertyWave::EditorPropertyWave(EditorArea* area, QWidget* parent)
    : EditorPointFilterPage(area, parent, QStringLiteral("Wave"),
                            BasicSimpleFilters::createWorker(QStringLiteral("Wave")), true)
    , m_worker(static_cast<FilterSimpleWorker*>(filterWorker()))
{
    m_wavelength = makeSlider(tr("amount"), MinimumWavelength, MaximumWavelength, DefaultWavelength, contentFrame());
    m_amplitude = makeSlider(tr("filteroption/amplitude"), MinimumAmplitude, MaximumAmplitude, DefaultAmplitude,
                             contentFrame());
    for (CoSliderBox* box : {m_wavelength, m_amplitude}) {
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPointFilterPage::onValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_wavelength, m_amplitude});

    addPointFrameAndButtons(1);
}

ActionProperty EditorPropertyWave::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Wave"), QVariantMap());
    property.setText(tr("filter/wave"));
    // Slider values are integers but are stored as doubles, so the defaults go out as 100.0 and
    // 50.0.
    property[WavelengthKey] = double(m_wavelength->value());
    property[AmplitudeKey] = double(m_amplitude->value());
    property[PointKey] = pointFrame()->pointMap();
    return property;
}

void EditorPropertyWave::resetControls()
{
    m_wavelength->setValue(DefaultWavelength);
    m_amplitude->setValue(DefaultAmplitude);
}

// The limits passed here are the constants the constructor gives to setRange, so a changed
// constant moves both the slider and the reading of stored values.
void EditorPropertyWave::readControls(const ActionProperty& stored)
{
    m_wavelength->setValue(storedSliderValue(stored.value(WavelengthKey), MinimumWavelength, MaximumWavelength));
    m_amplitude->setValue(storedSliderValue(stored.value(AmplitudeKey), MinimumAmplitude, MaximumAmplitude));
}
