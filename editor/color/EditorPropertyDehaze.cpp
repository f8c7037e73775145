#include "editor/color/EditorPropertyDehaze.h"

#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterDehazeWorker.h"
#include "editor/core/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label, double low, double high,
                    double value)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    box->setRange(low, high);
    box->setDefaultValue(value);
    box->setValue(value);
    layout->addWidget(box);
    return box;
}

// A stored value as an int; missing or unreadable ones give the default.
int storedInt(const ActionProperty& stored, const char* key, int fallback)
{
    bool ok = false;
    const double v = stored.valueOr(QLatin1String(key), fallback).toDouble(&ok);
    return ok && v == v ? int(std::clamp(v, -1e6, 1e6)) : fallback;
}

} // namespace

EditorPropertyDehaze::EditorPropertyDehaze(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterDehazeWorker)
{
    setActionName(QStringLiteral("Dehaze"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();
    m_amount = addBox(layout, content, tr("amount"), 0, 100, 50);
    m_shadow = addBox(layout, content, tr("highlights/lightenshadows"), 0, 150, 0);
    addMoreButton(layout);
    m_tolerance = addBox(layout, content, tr("tolerance"), 1, 50, 40);
    QList<CoSliderBox*> boxes{m_amount, m_shadow, m_tolerance};
    if (isTestingMode()) {
        m_cutoff = addBox(layout, content, tr("cutoff"), 50, 100, 100);
        boxes << m_cutoff;
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        m_testGroup = new QButtonGroup(this);
        const QStringList names{tr("filter/dehaze"), QStringLiteral("Dark"), QStringLiteral("Trans")};
        for (int id = 0; id < names.size(); ++id) {
            auto* radio = new QRadioButton(names[id], content);
            radio->setChecked(id == 0);
            m_testGroup->addButton(radio, id);
            row->addWidget(radio);
        }
        layout->addLayout(row);
        connect(m_testGroup, &QButtonGroup::idClicked, this,
                &EditorPropertyDehaze::onTestTypeClicked);
    }
    for (CoSliderBox* box : boxes)
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyDehaze::onValueChanged);
    CoSliderBox::alignSpinBoxWidths(boxes);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyDehaze::onButtonClicked);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyDehaze::onButtonClicked);

    setToggleButtonsChecked(false);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyDehaze::~EditorPropertyDehaze()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyDehaze::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(true);
}

void EditorPropertyDehaze::deactivate()
{
    m_result = QImage();
    m_worker->resetCache(QVariant());
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyDehaze::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Dehaze"),
                            {{"amount", m_amount->value()},
                             {"dehaze_shadow", m_shadow->value()},
                             {"tolerance", m_tolerance->value()}});
    if (m_cutoff)
        property[QStringLiteral("cutoff")] = m_cutoff->value();
    property.setText(tr("filter/dehaze"));
    if (applyButton())
        applyButton()->setEnabled(int(m_amount->value()) != 0 || historyFlag());
    return property;
}

void EditorPropertyDehaze::moreButtonToggled(int, bool on)
{
    m_tolerance->setVisible(on);
}

void EditorPropertyDehaze::loadActionProperty()
{
    m_worker->resetCache(QVariant());
    blockChildSignals(this, true);
    m_amount->setValue(50);
    m_shadow->setValue(0);
    m_tolerance->setValue(40);
    if (m_cutoff) {
        m_testType = 0;
        m_testGroup->button(0)->setChecked(true);
        m_cutoff->setValue(100);
    }
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        m_amount->setValue(storedInt(stored, "amount", 50));
        m_shadow->setValue(storedInt(stored, "dehaze_shadow", 0));
        m_tolerance->setValue(storedInt(stored, "tolerance", 40));
    }
    blockChildSignals(this, false);
    setToggleButtonsChecked(int(m_tolerance->value()) != 40);
    onValueChanged();
}

void EditorPropertyDehaze::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyDehaze::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyDehaze::onValueChanged()
{
    ActionProperty property = buildActionProperty(false);
    if (m_cutoff)
        property[QStringLiteral("test_mode")] = m_testType;
    processImage(sourceImage(), property);
}

void EditorPropertyDehaze::onTestTypeClicked(int id)
{
    m_testType = id;
    onValueChanged();
}

void EditorPropertyDehaze::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}
