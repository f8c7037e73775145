/*
 * Serves as a ready-made page for filters that need just a type and an amount, with the worker,
 * names and range supplied by the caller. A changed control or a loaded property is packed by
 * buildActionProperty() and run through the worker, and the finished image stays in m_result until
 * the page is deactivated. Type ids are positions in the caller's list, in the controls and in the
 * stored property alike.
 */
#include "editor/artistic/EditorTypeAmountPage.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/StoredValue.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

} // namespace

// Takes ownership of the worker, so the caller must not delete it. The action name and text key
// are kept because buildActionProperty() needs them later; the rest of setup is used up here.
EditorTypeAmountPage::EditorTypeAmountPage(EditorArea* area, QWidget* parent, FilterWorker* worker,
                                           const Setup& setup)
    : EditorPropertyWidget(area, parent)
    , m_worker(worker)
    , m_actionName(setup.actionName)
    , m_textKey(setup.textKey)
{
    setActionName(setup.actionName);
    contentLayout()->addWidget(new QLabel(text("type"), contentFrame()));
    auto* typeBox = new QVBoxLayout;
    typeBox->setSpacing(0);
    typeBox->setContentsMargins(11, 0, 0, 0);
    m_types = new QButtonGroup(this);
    m_types->setExclusive(true);
    for (int type = 0; type < setup.typeNames.size(); ++type) {
        // Names are shown as given, without a call to text(), so translating them is up to the
        // caller.
        auto* button = new QRadioButton(setup.typeNames.at(type), contentFrame());
        // The position becomes the stored type, so reordering a filter's names changes what its
        // stored properties select.
        m_types->addButton(button, type);
        typeBox->addWidget(button);
    }
    // Needs at least one type name, as button(0) is null for an empty list.
    m_types->button(0)->setChecked(true);
    contentLayout()->addLayout(typeBox);

    m_amount = new CoSliderBox(false, contentFrame());
    m_amount->setSliderType(CoSlider::Bar);
    m_amount->setLabel(text("amount"));
    const QList<double>& range = setup.amountRange;
    // value() gives 0 for a missing entry, where at() needs the index to exist. So {1, 100} sets 1
    // to 100 and an empty list sets 0 to 0; a third entry is passed on as an extra argument.
    if (range.size() >= 3)
        m_amount->setRange(range.at(0), range.at(1), range.at(2));
    else
        m_amount->setRange(range.value(0), range.value(1));
    m_amount->setTracking(false);
    // The default is 50 for each filter and does not come from setup; loadActionProperty() repeats
    // it.
    m_amount->setDefaultValue(50);
    m_amount->setValue(50);
    contentLayout()->addWidget(m_amount);

    connect(m_types, &QButtonGroup::idClicked, this, &EditorTypeAmountPage::onValueChanged);
    connect(m_amount, &CoSliderBox::valueChanged, this, &EditorTypeAmountPage::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorTypeAmountPage::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorTypeAmountPage::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorTypeAmountPage::~EditorTypeAmountPage()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorTypeAmountPage::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorTypeAmountPage::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorTypeAmountPage::buildActionProperty(bool)
{
    ActionProperty property(m_actionName, {{QStringLiteral("type"), m_types->checkedId()},
                                           {QStringLiteral("amount"), m_amount->value()}});
    property.setText(text(m_textKey));
    return property;
}

void EditorTypeAmountPage::loadActionProperty()
{
    // Blocked until both controls are set, so the worker is not started with a new amount and the
    // old type.
    blockChildSignals(this, true);
    m_amount->setValue(50);
    m_types->button(0)->setChecked(true);
    const QVariantMap values = actionProperty().parameters();
    if (!values.isEmpty()) {
        m_amount->setValue(StoredValue::truncated(values.value(QStringLiteral("amount")), 50));
        // A stored type the page does not offer keeps the first one.
        if (QAbstractButton* button = m_types->button(values.value(QStringLiteral("type")).toInt()))
            button->setChecked(true);
    }
    blockChildSignals(this, false);
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorTypeAmountPage::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorTypeAmountPage::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorTypeAmountPage::onValueChanged()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorTypeAmountPage::onButtonClicked()
{
    // sender() is null on a direct call, so closeOrApply() learns which button was meant only when
    // a click leads here.
    closeOrApply(sender(), m_result);
}
