#include "editor/lines/EditorPropertyGradientOpacity.h"

#include "common/pickers/CoGradientData.h"
#include "common/pickers/CoGradientFavoritesPopup.h"
#include "common/pickers/CoGradientPolyButton.h"
#include "common/pickers/CoGradientStyleButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/IconTools.h"
#include "editor/basic/StoredPageValues.h"
#include "editor/core/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/lines/FilterGradientOpacityWorker.h"
#include "editor/shell/pages/EditorPointSelectFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const int RadialStyle = 1;

// A stored ramp of another type is no ramp: the button keeps what it shows.
bool storedGradient(const QVariant& value, QGradient* gradient)
{
    QVariant copy = value;
    if (value.userType() != qMetaTypeId<QGradient>() && !(copy.isValid() && copy.convert(qMetaTypeId<QGradient>())))
        return false;
    *gradient = copy.value<QGradient>();
    return true;
}

} // namespace

EditorPropertyGradientOpacity::EditorPropertyGradientOpacity(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterGradientOpacityWorker)
{
    setActionName(QStringLiteral("GradientOpacity"));
    QWidget* content = contentFrame();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);

    grid->addWidget(new QLabel(tr("type"), content), 0, 0);
    m_style = new CoGradientStyleButton(content);
    grid->addWidget(m_style, 0, 1);
    connect(m_style, &CoGradientStyleButton::styleChanged, this, &EditorPropertyGradientOpacity::onSliderBoxValueChanged);

    grid->addWidget(new QLabel(tr("object/gradient"), content), 1, 0);
    auto* gradientRow = new QHBoxLayout;
    gradientRow->setContentsMargins(0, 0, 0, 0);
    m_gradient = new CoGradientPolyButton(QStringLiteral("://res/object/grd/opacity"),
                                          QStringLiteral("filter/gradientopacity"), content);
    // Every change while the editor is open previews; the ramp shows its opacity alone.
    m_gradient->setTracking(true);
    m_gradient->setEditMode(2);
    gradientRow->addWidget(m_gradient, 1);
    m_favorites = new CoIconButton(QStringLiteral("editor_favorite"), content);
    m_favorites->setToolTip(tr("favorites/favorites"));
    m_favorites->setProperty("_style", QStringLiteral("minIcon"));
    gradientRow->addWidget(m_favorites);
    grid->addLayout(gradientRow, 1, 1);
    connect(m_gradient, &CoGradientPolyButton::valueChanged, this, &EditorPropertyGradientOpacity::onValueChanged);
    connect(m_favorites, &QAbstractButton::clicked, this, &EditorPropertyGradientOpacity::onButtonClicked);

    m_reverse = new QCheckBox(tr("filteroption/reverse"), content);
    grid->addWidget(m_reverse, 2, 1);
    connect(m_reverse, &QCheckBox::clicked, this, &EditorPropertyGradientOpacity::onSliderBoxValueChanged);

    m_angle = new CoSliderBox(false, content);
    m_angle->setSliderType(CoSlider::Bar);
    m_angle->setLabel(tr("angle"));
    m_angle->setRange(-180, {-135, -90, -45, 0, 45, 90, 135}, 180);
    m_angle->setValue(0);
    m_scale = new CoSliderBox(false, content);
    m_scale->setSliderType(CoSlider::Bar);
    m_scale->setLabel(tr("scale"));
    m_scale->setRange(10, 100, 150);
    m_scale->setValue(100);
    m_opacity = new CoSliderBox(false, content);
    m_opacity->setSliderType(CoSlider::Bar);
    m_opacity->setLabel(tr("opacity"));
    m_opacity->setRange(0, 100);
    m_opacity->setValue(25);
    int row = 3;
    for (CoSliderBox* box : {m_angle, m_scale, m_opacity}) {
        box->setTracking(true);
        grid->addWidget(box, row++, 0, 1, 2);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyGradientOpacity::onSliderBoxValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_angle, m_scale, m_opacity});
    contentLayout()->addLayout(grid);

    m_pointFrame = new EditorPointSelectFrame(content);
    m_pointFrame->setContinuousUpdate(true);
    m_pointFrame->setPointMode(0);
    contentLayout()->addWidget(m_pointFrame);
    connect(m_pointFrame, &EditorPointSelectFrame::changed, this, &EditorPropertyGradientOpacity::onValueChanged);

    addCompareButton(1);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()})
        connect(button, &QAbstractButton::clicked, this, &EditorPropertyGradientOpacity::onButtonClicked);
    setMaskEnabled(true, 0);
}

EditorPropertyGradientOpacity::~EditorPropertyGradientOpacity()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyGradientOpacity::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyGradientOpacity::deactivate()
{
    m_result = QImage();
    m_pointFrame->reset();
    EditorPropertyWidget::deactivate();
}

int EditorPropertyGradientOpacity::wrappedAngle(const QVariant& value)
{
    const double v = value.toDouble();
    // Outside input: not a number reads 0, and the turn count stays small before converting.
    int degrees = std::isfinite(v) ? int(std::lround(std::fmod(v, 360.0))) : 0;
    if (degrees > 180)
        degrees -= 360;
    else if (degrees < -180)
        degrees += 360;
    return degrees;
}

ActionProperty EditorPropertyGradientOpacity::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("GradientOpacity"), QVariantMap());
    property.setText(tr("filter/gradientopacity"));
    property[QStringLiteral("gradientColor")] = QVariant::fromValue(m_gradient->colorGradient());
    property[QStringLiteral("gradientOpacity")] = QVariant::fromValue(m_gradient->opacityGradient());
    property[QStringLiteral("smoothness")] = m_gradient->smoothness();
    property[QStringLiteral("reverse")] = m_reverse->isChecked();
    property[QStringLiteral("angle")] = m_angle->value();
    property[QStringLiteral("scale")] = m_scale->value();
    property[QStringLiteral("style")] = CoGradientData::styleName(m_style->style());
    property[QStringLiteral("alpha")] = m_opacity->value();
    property[QStringLiteral("pointparameters")] = m_pointFrame->pointMap();
    return property;
}

void EditorPropertyGradientOpacity::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyGradientOpacity::loadActionProperty()
{
    blockChildSignals(this, true);
    m_opacity->setValue(100);
    m_style->setStyle(0);
    m_angle->setValue(0);
    m_angle->setEnabled(true);
    m_scale->setValue(100);
    m_scale->setEnabled(true);
    m_reverse->setChecked(false);
    m_gradient->loadPresets();
    m_gradient->setReversed(false);
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        m_opacity->setValue(storedSliderValue(stored.value(QStringLiteral("alpha")), 0, 100));
        const bool reverse = stored.value(QStringLiteral("reverse")).toBool();
        m_reverse->setChecked(reverse);
        QGradient color = m_gradient->colorGradient();
        QGradient opacity = m_gradient->opacityGradient();
        const bool hasColor = storedGradient(stored.value(QStringLiteral("gradientColor")), &color);
        const bool hasOpacity = storedGradient(stored.value(QStringLiteral("gradientOpacity")), &opacity);
        if (hasColor || hasOpacity)
            m_gradient->setGradient(color, opacity);
        m_gradient->setReversed(reverse);
        const int style = CoGradientData::styleFromName(stored.value(QStringLiteral("style")).toString());
        m_style->setStyle(style);
        m_angle->setEnabled(style != RadialStyle);
        m_angle->setValue(wrappedAngle(stored.value(QStringLiteral("angle"))));
        m_scale->setValue(storedSliderValue(stored.value(QStringLiteral("scale")), 10, 150));
        m_pointFrame->setPointMap(storedCentreMap(stored.value(QStringLiteral("pointparameters"))));
    }
    blockChildSignals(this, false);
    // The frame reports once it has laid the image out; that starts the first preview.
    m_pointFrame->setImage(sourceImage());
}

void EditorPropertyGradientOpacity::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyGradientOpacity::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyGradientOpacity::onSliderBoxValueChanged()
{
    QObject* from = sender();
    if (from == m_style)
        m_angle->setEnabled(m_style->style() != RadialStyle);
    else if (from == m_reverse)
        m_gradient->setReversed(m_reverse->isChecked());
    requestPreview();
}

void EditorPropertyGradientOpacity::onValueChanged()
{
    onSliderBoxValueChanged();
}

void EditorPropertyGradientOpacity::onButtonClicked()
{
    QObject* from = sender();
    if (from == m_favorites) {
        clearHoverState(m_favorites);
        auto* popup = new CoGradientFavoritesPopup(2, window());
        popup->setAttribute(Qt::WA_DeleteOnClose);
        popup->setAnchor(m_favorites, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
        popup->show();
        popup->setPolyGradients(m_gradient->colorGradient(), m_gradient->opacityGradient());
        connect(popup, &CoGradientFavoritesPopup::polyGradientsChanged, this,
                &EditorPropertyGradientOpacity::onGradientFavoritesPolyChanged);
        return;
    }
    // A result still on its way would be passed over for the one before it.
    if (isProcessing())
        return;
    if (from == cancelButton())
        closePage();
    else if (from == applyButton())
        apply(m_result);
}

void EditorPropertyGradientOpacity::onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient)
{
    m_gradient->setGradient(colorGradient, opacityGradient);
    requestPreview();
}
