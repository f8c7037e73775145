/*
 * Runs a triangle filter from a detail choice and two check boxes, and puts the controls back when
 * a run is cancelled. For that, the constructor registers the buttons with a WidgetStateHolder;
 * processFinished() captures their state when a run finishes and restores it when one is
 * cancelled, so that the controls go with the image in m_result. The worker's cache carries over
 * between runs and is cleared on load and on deactivation.
 */
#include "editor/artistic/EditorPropertyTriangles.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/artistic/FilterTrianglesWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/StoredValue.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

EditorPropertyTriangles::EditorPropertyTriangles(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_holder(new WidgetStateHolder(this))
{
    setActionName(QStringLiteral("Triangles"));
    contentLayout()->addWidget(new QLabel(tr("filteroption/detail"), contentFrame()));
    auto* detailLayout = new QVBoxLayout;
    detailLayout->setSpacing(0);
    // No margin but the indent that puts the choices under their label.
    detailLayout->setContentsMargins(11, 0, 0, 0);
    m_detail = new QButtonGroup(this);
    const char* names[] = {"option/low", "option/mid", "option/high"};
    for (int id = 0; id < 3; ++id) {
        auto* button = new QRadioButton(tr(names[id]), contentFrame());
        button->setCheckable(true);
        // Low, id 0, starts checked; loadActionProperty() repeats this default, so the two have to
        // change together.
        button->setChecked(id == 0);
        m_detail->addButton(button, id);
        detailLayout->addWidget(button);
        // A control not registered here would keep its new setting after a cancelled run while the
        // image stayed the old one.
        m_holder->addButton(button);
    }
    contentLayout()->addLayout(detailLayout);
    // Emitted for the user's clicks and not for setChecked(), so filling in the buttons from code
    // starts no run this way.
    connect(m_detail, &QButtonGroup::idClicked, this, &EditorPropertyTriangles::onValueChanged);

    m_borders = new QCheckBox(tr("decoration/borders"), contentFrame());
    m_borders->setCheckable(true);
    m_borders->setChecked(false);
    contentLayout()->addWidget(m_borders);
    m_holder->addButton(m_borders);
    connect(m_borders, &QCheckBox::clicked, this, &EditorPropertyTriangles::onValueChanged);

    m_uniform = new QCheckBox(tr("filteroption/uniform"), contentFrame());
    m_uniform->setCheckable(true);
    m_uniform->setChecked(false);
    contentLayout()->addWidget(m_uniform);
    m_holder->addButton(m_uniform);
    connect(m_uniform, &QCheckBox::clicked, this, &EditorPropertyTriangles::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyTriangles::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyTriangles::onButtonClicked);
    }
    m_worker = new FilterTrianglesWorker;
    setMaskEnabled(true, 0);
}

EditorPropertyTriangles::~EditorPropertyTriangles()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyTriangles::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyTriangles::deactivate()
{
    m_result = QImage();
    m_worker->resetCache(QVariant());
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyTriangles::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Triangles"), {{QStringLiteral("detail"), m_detail->checkedId()},
                                                          {QStringLiteral("border"), m_borders->isChecked()},
                                                          {QStringLiteral("uniform"), m_uniform->isChecked()}});
    property.setText(tr("filter/triangles"));
    return property;
}

void EditorPropertyTriangles::loadActionProperty()
{
    m_worker->resetCache(QVariant());
    blockChildSignals(this, true);
    m_detail->button(0)->setChecked(true);
    m_borders->setChecked(false);
    m_uniform->setChecked(false);
    // Called while the controls show the defaults and before stored values go in, so the order
    // decides which state the holder finds here.
    m_holder->commit();
    const QVariantMap stored = actionProperty().parameters();
    if (!stored.isEmpty()) {
        // A detail the page does not offer keeps "low".
        if (QAbstractButton* button = m_detail->button(StoredValue::truncated(stored.value(QStringLiteral("detail")), 0)))
            button->setChecked(true);
        // A missing key reads as false, which is also the default of both boxes.
        m_borders->setChecked(stored.value(QStringLiteral("border")).toBool());
        m_uniform->setChecked(stored.value(QStringLiteral("uniform")).toBool());
    }
    blockChildSignals(this, false);
    // Comes after signals are back on and all values are in place, so the load makes a single run.
    onValueChanged();
}

void EditorPropertyTriangles::startProcessing(const QImage& source, const ActionProperty& property, bool cancelable)
{
    // The waiting state is set before process() is called, so it is in place when the run begins.
    // The same flag then goes to the processor as 1 or 0.
    if (cancelable)
        setWaitingCancelable(true);
    processor()->process(m_worker, source, property, cancelable ? 1 : 0, 0, 100);
}

void EditorPropertyTriangles::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // 1 stands for a cancelled run; with any other code the image becomes the current result.
    if (filterResult == 1) {
        // Cancelled before anything finished: nothing to go back to, the page goes.
        if (m_holder->captureCount() == 0)
            closePage();
        // m_result is left alone, so image and controls agree again: after a finished run at low,
        // cancelling a switch to high brings low back. Signals are blocked so that this starts no
        // new run.
        blockChildSignals(this, true);
        m_holder->restore();
        blockChildSignals(this, false);
    } else {
        // Captured together with storing the image; the count also tells a later cancel that there
        // is a state to go back to.
        m_holder->capture();
        m_result = result;
        setPreviewImage(result);
    }
    // Reached by finished and cancelled runs alike, so neither leaves the task open.
    if (isProcessing())
        finishTask();
}

void EditorPropertyTriangles::onValueChanged()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyTriangles::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}
