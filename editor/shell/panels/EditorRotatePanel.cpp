/*
 * Runs the rotate and straighten panels, which differ in range, rounding and background fill but
 * share one cycle. preparePanel restores earlier values with child signals blocked, then
 * startPreview delivers a picture that fits the screen as a "Scale" result. That picture becomes
 * the source of each later run, and its arrival starts the first one. From then on the preview and
 * the angle box feed each other: a drag sets the box, and the box's change goes back to the
 * preview and requests a run. Each result only replaces the picture shown, and accepting hands
 * over the parameters rather than the preview's pixels.
 */
#include "editor/shell/panels/EditorRotatePanel.h"

#include "common/pickers/BackgroundBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/HelpPage.h"
#include "common/widgets/IconTools.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterRotateWorker.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/filter/FilterStraightenWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/panels/EditorRotatePreviewWidget.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kBackgroundKey = QStringLiteral("Editor/") + QStringLiteral("Filter.TransformBack");

// The screen room left beside the control column, in device pixels.
QSize previewRoom(QWidget* panel, int controlWidth)
{
    // The panel stands in for itself when it has no parent, so a screen and a pixel ratio can
    // still be asked for.
    QWidget* parent = panel->parentWidget() ? panel->parentWidget() : panel;
    QScreen* screen = parent->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize(1920, 1080);
    const double dpr = parent->devicePixelRatioF();
    // Widget sizes are in logical pixels while photos are measured in device pixels, hence the
    // ratio. A 1920x1080 screen at ratio 2 with a 241 wide column leaves 3358x2160.
    return QSize(int((screenSize.width() - controlWidth) * dpr), int(screenSize.height() * dpr));
}

// Shared by both panels: preview at the photo's own size when it fits the room, else ask
// for a scaled copy first.
void startPreview(EditorPanel* panel, int controlWidth)
{
    // Shown before either path below; the "Scale" branch of onProcessFinished takes it away again.
    panel->showWaiting(true);
    const QImage image = panel->currentImage();
    const QSize room = previewRoom(panel, controlWidth);
    if (image.width() <= room.width() && image.height() <= room.height()) {
        // The photo is passed on as if a "Scale" run had returned it, so small and large photos
        // enter the preview through the same branch and the source is set in one place.
        panel->onProcessFinished(image, ActionProperty(QStringLiteral("Scale"), QVariantMap()), 0);
        return;
    }
    // Here at least one side is too large, so this can only shrink. A 6000x4000 photo in a room of
    // 1679x1080 becomes 1620x1080, with the height as the limit.
    const QSize size = image.size().scaled(room, Qt::KeepAspectRatio);
    panel->processor()->process(panel->workerSet()->worker(QStringLiteral("Scale")), image,
                                ActionProperty(QStringLiteral("Scale"), {{QStringLiteral("size"), size}}), 0, 0,
                                100);
}

} // namespace

// ---- rotate ----

void EditorAnglePanel::requestRun()
{
    // The parameters are captured now, and process() reads this copy instead of the controls. It
    // must be set before the run is scheduled.
    m_workingAction = ActionProperty(actionName(), parameters());
    scheduleProcess();
}

void EditorAnglePanel::process()
{
    // Each run starts from the unturned source, never from the last result. Otherwise successive
    // angles would add up and the picture would lose quality with each step.
    processor()->process(workerSet()->worker(m_workingAction.name()), m_previewSource, m_workingAction, 0, 0, 100);
}

void EditorAnglePanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult);
    // Results of both kinds arrive here, and the action name tells them apart. A result with
    // another name is ignored.
    if (actionProperty.name() == QLatin1String("Scale")) {
        m_previewSource = image;
        // The unturned size is set only here. Turned results can have other dimensions, and the
        // preview needs this fixed reference to keep its scale steady between angles.
        m_preview->setImageSize(image.size());
        m_preview->setImage(image);
        hideWaiting();
        // Runs even at angle zero, so an angle restored by preparePanel shows without the user
        // touching a control.
        requestRun();
    } else if (actionProperty.name() == actionName()) {
        m_preview->setImage(image);
        finishProcess();
    }
}

void EditorAnglePanel::onAccepted()
{
    // At no turn the fill and the size option have nothing to act on, so applying ends like
    // cancelling. The exact comparison also catches negative zero.
    if (parameters().value(QStringLiteral("angle")).toDouble() == 0.0) {
        reject();
        return;
    }
    // The action carries no name of its own; the "mode" entry in the parameters tells which kind
    // of turn it is.
    setActionProperty(ActionProperty(QString(), parameters()));
    accept();
}

EditorRotatePanel::EditorRotatePanel(QWidget* host, const QMargins& margins)
    : EditorAnglePanel(host, margins, Float)
{
    // The keys must match the names looked up later: "Scale" in startPreview and the panel's
    // actionName() in process().
    workerSet()->insert(QStringLiteral("Scale"), new FilterScaleWorker);
    workerSet()->insert(QStringLiteral("Rotate"), new FilterRotateWorker);
    setTitle(tr("rotate/rotate"));

    m_preview = new EditorRotatePreviewWidget(true, this);
    leftLayout()->addWidget(m_preview, 1);

    setContentMinimumWidth(241);
    m_angleBox = new CoSliderBox(false, this);
    m_angleBox->setRange(-180, {-90, 0, 90}, 180);
    m_angleBox->setValue(0);
    m_angleBox->setTracking(true);
    m_backgroundButton = new BackgroundBrushButton(this, false, true);
    // The last fill used is the default; preparePanel replaces it when the panel opens with stored
    // parameters.
    m_backgroundButton->setBrush(CoConfigStore::stringValue(kBackgroundKey, QString()));
    m_keepSize = new QCheckBox(tr("filteroption/keeporiginalsize"), this);
    m_keepSize->setChecked(true);

    QVBoxLayout* controls = controlLayout();
    controls->addStretch();
    controls->addWidget(new QLabel(tr("angle"), this));
    controls->addWidget(m_angleBox);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_backgroundButton);
    row->addSpacing(m_angleBox->spinBoxAreaWidth());
    controls->addLayout(row);
    controls->addWidget(m_keepSize);
    controls->addStretch();

    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorRotatePanel::onAccepted);
    connect(m_preview, &EditorRotatePreviewWidget::angleChanged, this, &EditorRotatePanel::onAngleChanged);
    connect(m_angleBox, &CoSliderBox::valueChanged, this, &EditorRotatePanel::onSliderBoxChanged);
    connect(m_keepSize, &QCheckBox::toggled, this, &EditorRotatePanel::onCheckBoxToggled);
    connect(m_backgroundButton, &BackgroundBrushButton::brushChanged, this, &EditorRotatePanel::onColorChanged);
}

void EditorRotatePanel::preparePanel()
{
    // Each restored value would otherwise request a run of its own while m_previewSource is still
    // empty.
    blockChildSignals(this, true);
    const ActionProperty initial = initialActionProperty();
    if (!initial.parameters().isEmpty()) {
        // Bounded to the box before rounding: a macro file may hold any number here, and the
        // preview shows the angle the box will apply.
        const double stored = initial.value(QStringLiteral("angle")).toDouble();
        // A stored 400 becomes 180, 12.6 becomes 13, and an infinite or undefined number becomes
        // 0.
        m_angleBox->setValue(std::isfinite(stored) ? qRound(qBound(-180.0, stored, 180.0)) : 0);
        // With the box's signals blocked, onSliderBoxChanged does not pass the angle on, so the
        // preview is set by hand.
        m_preview->setAngle(m_angleBox->intValue());
        m_keepSize->setChecked(initial.value(QStringLiteral("keepOriginalSize")).toBool());
        m_backgroundButton->setBrush(initial.value(QStringLiteral("backgroundBrush")).toString());
    }
    blockChildSignals(this, false);
    startPreview(this, 241);
}

QVariantMap EditorRotatePanel::parameters() const
{
    return {{QStringLiteral("mode"), QStringLiteral("Rotate")},
            {QStringLiteral("angle"), double(m_angleBox->intValue())},
            {QStringLiteral("keepOriginalSize"), m_keepSize->isChecked()},
            {QStringLiteral("backgroundBrush"), m_backgroundButton->brush()}};
}

void EditorRotatePanel::onAngleChanged(double value)
{
    // Drags give fractions, but this panel works in whole degrees: 44.6 sets the box to 45. The
    // box's change then brings the rounded angle back to the preview through onSliderBoxChanged.
    m_angleBox->setValue(EditorObjectItem::normalizeAngle(qRound(value)));
}

void EditorRotatePanel::onSliderBoxChanged(double value)
{
    // The preview must hold the box's angle, since its next drag or gesture adds to the angle it
    // holds.
    m_preview->setAngle(value);
    requestRun();
}

void EditorRotatePanel::onColorChanged()
{
    requestRun();
}

void EditorRotatePanel::onCheckBoxToggled()
{
    requestRun();
}

void EditorRotatePanel::onHelpButtonClicked()
{
    openHelpPage(QStringLiteral("editor_rotate"));
}

void EditorRotatePanel::adjustContentSize(const QSize& maximum)
{
    // 241 is the width of the control column, as in the constructor and startPreview. A maximum
    // width of 1000 leaves 759, and the preview never gets less than 100.
    const int w = std::max(100, maximum.width() - 241);
    const QSize scaled = (imageItem() ? imageItem()->image().size() : QSize()).scaled(QSize(w, maximum.height()), Qt::KeepAspectRatio);
    // The width follows the photo's proportions, but the height takes all there is, which leaves
    // room for a turned picture.
    m_preview->setFixedSize(std::max(100, scaled.width()), std::max(0, maximum.height()));
}

void EditorRotatePanel::panelFinished(bool accepted)
{
    Q_UNUSED(accepted);
    // The fill is remembered after a cancel as well as after an apply.
    CoConfigStore::setValue(kBackgroundKey, m_backgroundButton->brush());
}

// ---- straighten ----

EditorStraightenPanel::EditorStraightenPanel(QWidget* host, const QMargins& margins)
    : EditorAnglePanel(host, margins, Float)
{
    workerSet()->insert(QStringLiteral("Scale"), new FilterScaleWorker);
    workerSet()->insert(QStringLiteral("Straighten"), new FilterStraightenWorker);
    setTitle(tr("rotate/straighten"));

    // adjustContentSize counts on this spacing when it works out the height left for the preview.
    leftLayout()->setSpacing(12);
    m_preview = new EditorRotatePreviewWidget(false, this);
    leftLayout()->addWidget(m_preview, 1);
    m_angleBox = new CoSliderBox(true, this);
    m_angleBox->setLabel(tr("angle"));
    m_angleBox->setDecimals(2);
    m_angleBox->setRange(-15, 0, 15);
    m_angleBox->setValue(0);
    m_angleBox->setTracking(true);
    m_angleBox->setMinimumWidth(300);
    leftLayout()->addWidget(m_angleBox);
    m_keepSize = new QCheckBox(tr("filteroption/keeporiginalsize"), this);
    m_keepSize->setChecked(true);
    leftLayout()->addWidget(m_keepSize, 0, Qt::AlignRight);

    setContentMinimumWidth(240);
    controlLayout()->addStretch();
    m_helpButton = new CoIconButton(QStringLiteral("editor_help"), this);
    m_helpButton->setProperty("_style", QStringLiteral("minIcon"));
    controlLayout()->addWidget(m_helpButton, 0, Qt::AlignRight);
    connect(m_helpButton, &QAbstractButton::clicked, this, &EditorStraightenPanel::onHelpButtonClicked);

    addCancelButton();
    addApplyButton();
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorStraightenPanel::onAccepted);
    connect(m_preview, &EditorRotatePreviewWidget::angleChanged, this, &EditorStraightenPanel::onAngleChanged);
    connect(m_angleBox, &CoSliderBox::valueChanged, this, &EditorStraightenPanel::onSliderBoxChanged);
    connect(m_keepSize, &QCheckBox::toggled, this, &EditorStraightenPanel::onCheckBoxToggled);
}

void EditorStraightenPanel::preparePanel()
{
    // As in the rotate panel, restoring must not request runs before the source picture is there.
    // The preview therefore gets its angle directly.
    blockChildSignals(this, true);
    const ActionProperty initial = initialActionProperty();
    if (!initial.parameters().isEmpty()) {
        const double angle = initial.value(QStringLiteral("angle")).toDouble();
        m_angleBox->setValue(angle);
        m_preview->setAngle(angle);
        m_keepSize->setChecked(initial.value(QStringLiteral("keepOriginalSize")).toBool());
    }
    blockChildSignals(this, false);
    startPreview(this, 240);
}

QVariantMap EditorStraightenPanel::parameters() const
{
    // The angle keeps its fraction here, and there is no fill entry because this panel offers no
    // background choice.
    return {{QStringLiteral("mode"), QStringLiteral("Straighten")},
            {QStringLiteral("angle"), m_angleBox->value()},
            {QStringLiteral("keepOriginalSize"), m_keepSize->isChecked()}};
}

void EditorStraightenPanel::onAngleChanged(double value)
{
    m_angleBox->setValue(value);
}

void EditorStraightenPanel::onSliderBoxChanged(double value)
{
    m_preview->setAngle(value);
    requestRun();
}

void EditorStraightenPanel::onCheckBoxToggled()
{
    requestRun();
}

void EditorStraightenPanel::onHelpButtonClicked()
{
    clearHoverState(m_helpButton);
    openHelpPage(QStringLiteral("editor_straighten"));
}

void EditorStraightenPanel::adjustContentSize(const QSize& maximum)
{
    // The floor of 300 matches the minimum width of the angle box, which sits in the same column.
    const int w = std::max(300, maximum.width() - 240);
    const QSize scaled = (imageItem() ? imageItem()->image().size() : QSize()).scaled(QSize(w, maximum.height()), Qt::KeepAspectRatio);
    // The slider and the check box stand below the preview, and 24 is the two gaps of 12 between
    // the three. With 800 available, a box of 30 and a check box of 20 leave 726.
    const int h = maximum.height() - m_keepSize->sizeHint().height() - m_angleBox->sizeHint().height() - 24;
    m_preview->setFixedSize(std::max(300, scaled.width()), std::max(0, h));
}
