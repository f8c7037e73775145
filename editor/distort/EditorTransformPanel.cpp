#include "editor/distort/EditorTransformPanel.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CompareButtonHelper.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/distort/EditorTransformPreviewWidget.h"
#include "editor/distort/FilterTransformWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/scene/EditorImageItem.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kOptionWidth = 240;

} // namespace

QString EditorTransformPanel::backgroundKey()
{
    return QStringLiteral("Editor/Filter.TransformBack");
}

EditorTransformPanel::EditorTransformPanel(QWidget* host, const QMargins& margins)
    : EditorPanel(host, margins, Float)
{
    setTitle(tr("filter/transform"));
    m_preview = new EditorTransformPreviewWidget(this);
    leftLayout()->addWidget(m_preview, 1);
    setContentMinimumWidth(kOptionWidth);

    m_optionColumn = controlLayout()->parentWidget();
    QWidget* column = m_optionColumn ? m_optionColumn : this;
    m_typeGroup = new QButtonGroup(this);
    auto* types = new QVBoxLayout;
    types->setContentsMargins(11, 0, 0, 0);
    types->setSpacing(0);
    const char* const labels[3] = {QT_TR_NOOP("filter/distort"), QT_TR_NOOP("filter/perspective"),
                                   QT_TR_NOOP("filter/skew")};
    for (int id = 0; id < 3; ++id) {
        auto* button = new QRadioButton(tr(labels[id]), column);
        m_typeGroup->addButton(button, id);
        types->addWidget(button);
    }
    m_typeGroup->button(0)->setChecked(true);
    m_transparentBox = new QCheckBox(tr("transparent"), column);
    m_transparentBox->hide();
    m_keepOriginalBox = new QCheckBox(tr("filteroption/keeporiginalsize"), column);
    m_keepOriginalBox->setChecked(true);
    m_backgroundButton = new BackgroundBrushButton(column, false, true);
    m_backgroundButton->setBrush(CoConfigStore::stringValue(backgroundKey(), QString()));
    m_gridBox = new QCheckBox(tr("filteroption/showgrid"), column);

    QVBoxLayout* controls = controlLayout();
    controls->addStretch();
    controls->addWidget(new QLabel(tr("type"), column));
    controls->addLayout(types);
    controls->addWidget(m_transparentBox);
    controls->addWidget(m_keepOriginalBox);
    controls->addWidget(m_backgroundButton);
    controls->addWidget(m_gridBox);
    controls->addStretch();

    connect(m_typeGroup, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &EditorTransformPanel::onTypeChanged);
    connect(m_transparentBox, &QCheckBox::clicked, this, &EditorTransformPanel::onCommit);
    connect(m_keepOriginalBox, &QCheckBox::clicked, this, &EditorTransformPanel::onKeepOriginal);
    connect(m_backgroundButton, &BackgroundBrushButton::brushChanged, this, &EditorTransformPanel::onValueChanged);
    connect(m_gridBox, &QCheckBox::clicked, this, &EditorTransformPanel::onGridChanged);
    connect(m_preview, &EditorTransformPreviewWidget::changed, this, &EditorTransformPanel::onChanged);
    connect(m_preview, &EditorTransformPreviewWidget::commit, this, &EditorTransformPanel::onCommit);

    addCompareButton(false);
    addResetButton();
    addCancelButton();
    addApplyButton();
    connect(resetButton(), &QAbstractButton::clicked, this, &EditorTransformPanel::onReset);
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorTransformPanel::onAccepted);
    resetButton()->setEnabled(false);
    auto* compare = new CompareButtonHelper(compareButton());
    compare->addWidget(this);
    connect(compare, &CompareButtonHelper::pressed, this, &EditorTransformPanel::onComparePress);
    connect(compare, &CompareButtonHelper::released, this, &EditorTransformPanel::onCompareRelease);

    workerSet()->insert(QStringLiteral("Scale"), new FilterScaleWorker);
    workerSet()->insert(QStringLiteral("Transform"), new FilterTransformWorker);
}

EditorTransformPanel::~EditorTransformPanel() = default;

void EditorTransformPanel::preparePanel()
{
    const QVariantMap initial = initialActionProperty().parameters();
    blockChildSignals(this, true);
    if (!initial.isEmpty()) {
        m_keepOriginalBox->setChecked(initial.value(QStringLiteral("keepOriginal")).toBool());
        m_backgroundButton->setBrush(initial.value(QStringLiteral("backgroundBrush")).toString());
    }
    blockChildSignals(this, false);
    m_preview->setKeepOriginal(m_keepOriginalBox->isChecked());
    showWaiting(true);

    startScaledPreview(kOptionWidth);
}

void EditorTransformPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult);
    if (actionProperty.name() == QLatin1String("Scale")) {
        m_scaledImage = image;
        m_preview->setBaseSize(image.size());
        m_preview->setImage(m_scaledImage);
        hideWaiting();
        const QVariantMap initial = initialActionProperty().parameters();
        if (!initial.isEmpty()) {
            m_preview->setParameters(initial);
            // The buttons show the type the band took from the recorded action.
            const int type = m_preview->parameters().value(QStringLiteral("transformParameters")).toMap()
                                 .value(QStringLiteral("mode")).toInt();
            if (QAbstractButton* button = m_typeGroup->button(type))
                button->setChecked(true);
            applyButton()->setEnabled(m_preview->canTransform());
            buildAction();
            scheduleProcess();
            resetButton()->setEnabled(true);
        } else {
            buildAction();
            applyButton()->setEnabled(historyFlag());
        }
    } else if (actionProperty.name() == QLatin1String("Transform")) {
        m_resultImage = image;
        m_preview->setImage(image);
        finishProcess();
    }
}

void EditorTransformPanel::process()
{
    ActionProperty run = m_action;
    run.insert({{QStringLiteral("fullSize"), true}});
    processor()->process(workerSet()->worker(run.name()), m_scaledImage, run, 0, 0, 100);
}

void EditorTransformPanel::buildAction()
{
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), QStringLiteral("Transfrom"));
    parameters.insert(QStringLiteral("angle"), 0);
    parameters.insert(QStringLiteral("orgRect"), m_scaledImage.rect());
    parameters.insert(QStringLiteral("keepOriginal"), m_keepOriginalBox->isChecked());
    parameters.insert(QStringLiteral("backgroundBrush"), m_backgroundButton->brush());
    parameters.insert(QStringLiteral("transformParameters"),
                      m_preview->parameters().value(QStringLiteral("transformParameters")));
    m_action = ActionProperty(QStringLiteral("Transform"), parameters);
}

void EditorTransformPanel::onCommit()
{
    if (sender() == m_preview && !resetButton()->isEnabled())
        resetButton()->setEnabled(true);
    onValueChanged();
}

void EditorTransformPanel::onValueChanged()
{
    applyButton()->setEnabled(m_preview->canTransform());
    buildAction();
    scheduleProcess();
}

void EditorTransformPanel::onSliderBoxChanged(double)
{
    onValueChanged();
}

void EditorTransformPanel::onCheckBoxToggled()
{
    onValueChanged();
}

void EditorTransformPanel::onChanged()
{
    // The preview runs only when a drag ends.
}

void EditorTransformPanel::onKeepOriginal()
{
    buildAction();
    m_preview->setKeepOriginal(m_keepOriginalBox->isChecked());
    onValueChanged();
}

void EditorTransformPanel::onTypeChanged()
{
    m_preview->setType(m_typeGroup->checkedId());
}

void EditorTransformPanel::onGridChanged()
{
    m_preview->setGridVisible(m_gridBox->isChecked());
}

void EditorTransformPanel::onReset()
{
    resetButton()->setEnabled(false);
    m_preview->reset();
    applyButton()->setEnabled(m_preview->canTransform());
    buildAction();
    scheduleProcess();
    applyButton()->setEnabled(historyFlag());
}

void EditorTransformPanel::onComparePress()
{
    showCompareLabel(m_preview);
    m_preview->showImage(m_scaledImage, false);
}

void EditorTransformPanel::onCompareRelease()
{
    hideCompareLabel();
    if (!m_resultImage.isNull())
        m_preview->showImage(m_resultImage, false);
}

void EditorTransformPanel::onAccepted()
{
    buildAction();
    setActionProperty(m_action);
    accept();
}

void EditorTransformPanel::adjustContentSize(const QSize& maximum)
{
    const int w = std::max(100, maximum.width() - kOptionWidth);
    const QSize size = imageItem() ? imageItem()->image().size() : QSize();
    const QSize scaled = size.scaled(QSize(w, maximum.height()), Qt::KeepAspectRatio);
    m_preview->setFixedSize(std::max(100, scaled.width()), std::max(0, maximum.height()));
}

void EditorTransformPanel::panelFinished(bool accepted)
{
    Q_UNUSED(accepted);
    CoConfigStore::setValue(backgroundKey(), m_backgroundButton->brush());
}
