#include "editor/color/EditorPropertyGradientFill.h"

#include "common/pickers/CoGradientFavoritesPopup.h"
#include "common/pickers/CoGradientPolyButton.h"
#include "common/pickers/CoGradientStyleButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/IconTools.h"
#include "editor/color/FilterGradientFillWorker.h"
#include "editor/core/WidgetChildUtil.h"
#include "editor/filter/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/shell/pages/EditorPointSelectFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int RadialStyle = 1;

// A stored ramp of another type is no ramp: the button keeps what it shows.
bool storedGradient(const QVariant& value, QGradient* gradient)
{
    QVariant copy = value;
    if (value.userType() != qMetaTypeId<QGradient>() && !(copy.isValid() && copy.convert(qMetaTypeId<QGradient>())))
        return false;
    *gradient = copy.value<QGradient>();
    return true;
}

// Stored numbers are outside input: not a number reads as 0, and nothing overflows an int.
double storedNumber(const QVariant& value)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0;
}

// Whole turns added or taken away until the angle lies in -180..180.
int wrappedAngle(int degrees)
{
    int a = degrees % 360;
    if (a > 180)
        a -= 360;
    else if (a < -180)
        a += 360;
    return a;
}

// A stored centre that is not a number would put the handle nowhere: the frame's own centre
// stays instead.
QVariantMap storedPointMap(const QVariant& value)
{
    QVariantMap map = value.toMap();
    const QString key = QStringLiteral("centerpos");
    if (map.contains(key)) {
        const QPointF c = map.value(key).toPointF();
        if (!std::isfinite(c.x()) || !std::isfinite(c.y()))
            map.remove(key);
    }
    return map;
}

} // namespace

EditorPropertyGradientFill::EditorPropertyGradientFill(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterGradientFillWorker)
{
    setActionName(QStringLiteral("GradientFill"));
    QWidget* content = contentFrame();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);

    grid->addWidget(new QLabel(tr("type"), content), 0, 0);
    m_style = new CoGradientStyleButton(content);
    grid->addWidget(m_style, 0, 1);
    connect(m_style, &CoGradientStyleButton::styleChanged, this,
            &EditorPropertyGradientFill::onSliderBoxValueChanged);

    grid->addWidget(new QLabel(tr("object/gradient"), content), 1, 0);
    auto* gradientRow = new QHBoxLayout;
    gradientRow->setContentsMargins(0, 0, 0, 0);
    m_gradient = new CoGradientPolyButton(QStringLiteral("://res/filter/grd"), QStringLiteral("filter/gradientfill"),
                                          content);
    m_gradient->setTracking(true);
    gradientRow->addWidget(m_gradient, 1);
    m_favorites = new CoIconButton(QStringLiteral("editor_favorite"), content);
    m_favorites->setToolTip(tr("favorites/favorites"));
    m_favorites->setProperty("_style", QStringLiteral("minIcon"));
    gradientRow->addWidget(m_favorites);
    grid->addLayout(gradientRow, 1, 1);
    connect(m_gradient, &CoGradientPolyButton::valueChanged, this, &EditorPropertyGradientFill::onValueChanged);
    connect(m_favorites, &QAbstractButton::clicked, this, &EditorPropertyGradientFill::onButtonClicked);

    m_reverse = new QCheckBox(tr("filteroption/reverse"), content);
    grid->addWidget(m_reverse, 2, 1);
    connect(m_reverse, &QCheckBox::clicked, this, &EditorPropertyGradientFill::onSliderBoxValueChanged);

    m_angle = new CoSliderBox(false, content);
    m_angle->setSliderType(CoSlider::Bar);
    m_angle->setLabel(tr("angle"));
    m_angle->setRange(-180, std::vector<double>{-135, -90, -45, 0, 45, 90, 135}, 180);
    m_angle->setValue(0);
    m_angle->setTracking(true);
    grid->addWidget(m_angle, 3, 0, 1, 2);

    m_scale = new CoSliderBox(false, content);
    m_scale->setSliderType(CoSlider::Bar);
    m_scale->setLabel(tr("scale"));
    m_scale->setRange(10, 100, 150);
    m_scale->setValue(100);
    m_scale->setTracking(true);
    grid->addWidget(m_scale, 4, 0, 1, 2);

    m_opacity = new CoSliderBox(false, content);
    m_opacity->setSliderType(CoSlider::Bar);
    m_opacity->setLabel(tr("opacity"));
    m_opacity->setRange(0, 100);
    m_opacity->setValue(25);
    m_opacity->setTracking(true);
    grid->addWidget(m_opacity, 5, 0, 1, 2);
    for (CoSliderBox* box : {m_angle, m_scale, m_opacity})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyGradientFill::onSliderBoxValueChanged);
    CoSliderBox::alignSpinBoxWidths({m_angle, m_scale, m_opacity});

    grid->addWidget(new QLabel(tr("blendmode/blendmode.short"), content), 6, 0);
    m_blend = new BlendModeComboBox(content);
    m_blend->setMaxVisibleItems(m_blend->count());
    WheelEventEater::instance()->attachComboBox(m_blend);
    grid->addWidget(m_blend, 6, 1);
    connect(m_blend, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyGradientFill::onSliderBoxValueChanged);
    contentLayout()->addLayout(grid);

    m_point = new EditorPointSelectFrame(content);
    m_point->setPointMode(0);
    m_point->setContinuousUpdate(true);
    contentLayout()->addWidget(m_point);
    connect(m_point, &EditorPointSelectFrame::changed, this, &EditorPropertyGradientFill::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyGradientFill::onButtonClicked);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyGradientFill::onButtonClicked);

    setMaskEnabled(true, 0);
}

EditorPropertyGradientFill::~EditorPropertyGradientFill()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyGradientFill::activate()
{
    EditorPropertyWidget::activate();
    // The ramp is laid out relative to the picture, so a screen-sized copy previews it truly.
    preparePreviewSource(true);
}

void EditorPropertyGradientFill::deactivate()
{
    m_result = QImage();
    m_point->reset();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyGradientFill::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("GradientFill"), QVariantMap());
    property.setText(tr("filter/gradientfill"));
    property[QStringLiteral("gradientColor")] = QVariant::fromValue(m_gradient->colorGradient());
    property[QStringLiteral("gradientOpacity")] = QVariant::fromValue(m_gradient->opacityGradient());
    property[QStringLiteral("smoothness")] = m_gradient->smoothness();
    property[QStringLiteral("reverse")] = m_reverse->isChecked();
    property[QStringLiteral("angle")] = m_angle->value();
    property[QStringLiteral("scale")] = m_scale->value();
    property[QStringLiteral("style")] = m_style->styleName();
    property[QStringLiteral("blend")] = m_blend->currentData().toString();
    property[QStringLiteral("alpha")] = m_opacity->value();
    property[QStringLiteral("pointparameters")] = m_point->pointMap();
    return property;
}

void EditorPropertyGradientFill::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyGradientFill::loadActionProperty()
{
    blockChildSignals(this, true);
    m_opacity->setValue(100);
    m_blend->setBlendMode(ColorUtil::Overlay);
    m_style->setStyle(0);
    m_angle->setValue(0);
    m_angle->setEnabled(true);
    m_scale->setValue(100);
    m_scale->setEnabled(true);
    m_reverse->setChecked(false);
    m_gradient->loadPresets();
    m_gradient->setReversed(false);
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty()) {
        m_opacity->setValue(int(storedNumber(saved.value(QStringLiteral("alpha")))));
        // An unknown key gives mode 0, "normal".
        m_blend->setBlendMode(ColorUtil::blendModeFromName(saved.value(QStringLiteral("blend")).toString()));
        const bool reverse = saved.value(QStringLiteral("reverse")).toBool();
        m_reverse->setChecked(reverse);
        QGradient color = m_gradient->colorGradient();
        QGradient opacity = m_gradient->opacityGradient();
        const bool hasColor = storedGradient(saved.value(QStringLiteral("gradientColor")), &color);
        const bool hasOpacity = storedGradient(saved.value(QStringLiteral("gradientOpacity")), &opacity);
        if (hasColor || hasOpacity)
            m_gradient->setGradient(color, opacity);
        m_gradient->setReversed(reverse);
        // An unknown name gives the linear shape.
        m_style->setStyleName(saved.value(QStringLiteral("style")).toString());
        m_angle->setEnabled(m_style->style() != RadialStyle);
        m_angle->setValue(wrappedAngle(int(storedNumber(saved.value(QStringLiteral("angle"))))));
        m_scale->setValue(storedNumber(saved.value(QStringLiteral("scale"))));
        m_point->setPointMap(storedPointMap(saved.value(QStringLiteral("pointparameters"))));
    }
    blockChildSignals(this, false);
    // The frame reports its point once it shows the picture, which starts the preview.
    m_point->setImage(sourceImage());
}

void EditorPropertyGradientFill::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyGradientFill::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyGradientFill::onSliderBoxValueChanged()
{
    QObject* from = sender();
    if (from == m_style)
        m_angle->setEnabled(m_style->style() != RadialStyle);
    else if (from == m_reverse)
        m_gradient->setReversed(m_reverse->isChecked());
    requestPreview();
}

void EditorPropertyGradientFill::onButtonClicked()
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
                &EditorPropertyGradientFill::onGradientFavoritesPolyChanged);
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

void EditorPropertyGradientFill::onValueChanged()
{
    requestPreview();
}

void EditorPropertyGradientFill::onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient)
{
    m_gradient->setGradient(colorGradient, opacityGradient);
    requestPreview();
}
