/*
 * Keeps a colour ramp and an opacity ramp, paints them column by column, and lets popups edit
 * them. Whatever replaces a ramp ends in updatePreview, which applies the tint and rebuilds the
 * merged gradient handed to the owner. Popups get a raw pointer to the preset state owned here and
 * report back through signals. Loading and saving run a file dialog after the popup's signal has
 * returned, then open a fresh popup. loadPresets is not called here, so the owner must call it to
 * fill the list.
 */
#include "common/pickers/CoGradientPolyButton.h"

#include "common/pickers/CoGradientPolyPopup.h"
#include "common/pickers/GrdWriter.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Themes.h"
#include "common/shell/WritableLocations.h"
#include "common/widgets/IconTools.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>

using CoGradientPolyButtonPrivate::Popup;
using CoGradientPolyButtonPrivate::PresetState;

namespace {

const char* const GradientFilter = "Gradient (*.grd)";

} // namespace

CoGradientPolyButton::CoGradientPolyButton(const QString& presetFolder, const QString& settingsKey, QWidget* parent)
    : CoBrushItemButton(parent)
    , m_presetFolder(presetFolder)
    , m_settingsKey(settingsKey)
    , m_presetState(std::make_unique<PresetState>())
{
    m_colorGradient.setColorAt(0.0, Qt::white);
    m_colorGradient.setColorAt(1.0, Qt::red);
    m_opacityGradient.setColorAt(0.0, QColor(255, 255, 255, 255));
    m_opacityGradient.setColorAt(1.0, QColor(255, 255, 255, 255));
    setMinimumSize(48, 24);
    connect(this, &CoGradientPolyButton::clicked, this, &CoGradientPolyButton::onButtonClicked);
    updatePreview();
}

CoGradientPolyButton::~CoGradientPolyButton()
{
    // Popups point at the preset state; none may outlive it.
    for (Popup* popup : window()->findChildren<Popup*>()) {
        // The popup's parent is the window, not this button, so Qt would not delete it along with
        // the button. Other buttons in the same window may have popups too; the anchor tells them
        // apart.
        if (popup->parentWidget() == window() && popup->anchor() == this)
            delete popup;
    }
}

void CoGradientPolyButton::setGradient(const QGradient& color, const QGradient& opacity)
{
    m_colorGradient = color;
    m_opacityGradient = opacity;
    updatePreview();
    update();
}

void CoGradientPolyButton::setReversed(bool on)
{
    m_reversed = on;
    update();
}

// Overwrites the presets in place, so their original hues are gone and a later tint starts from
// the greys left by this one. A pure red stop has grey 77 (0.3 * 255, rounded), and the tint is
// shifted to that luminance. Gradients and handles are tinted together so they keep agreeing.
void CoGradientPolyButton::setTintColor(const QColor& color)
{
    m_presetState->tinted = true;
    m_presetState->tint = color;
    for (CoGradientPolyEngine::GradientPreset& preset : m_presetState->presets) {
        preset.colorGradient = CoGradientPolyEngine::tintGradient(preset.colorGradient, color);
        CoGradientPolyEngine::tintHandles(preset.colorStops, color);
    }
    updatePreview();
    update();
}

void CoGradientPolyButton::updatePreview()
{
    // The tint is written back into the colour ramp itself, so colorGradient() also returns tinted
    // stops, including for ramps set after setTintColor.
    if (m_presetState->tinted)
        m_colorGradient = CoGradientPolyEngine::tintGradient(m_colorGradient, m_presetState->tint);
    m_previewGradient = CoGradientPolyEngine::mergeGradients(m_colorGradient, m_opacityGradient);
}

void CoGradientPolyButton::loadPresets()
{
    const int index = m_settingsKey.isEmpty() ? 0 : CoConfigStore::intValue(m_settingsKey, 0);
    m_presetSource = m_presetFolder;
    CoGradientPolyEngine::loadPresetFolder(m_presetState->presets, m_presetFolder);
    CoGradientPolyEngine::GradientPreset preset;
    bool found = CoGradientPolyEngine::presetAt(m_presetState->presets, index, &preset);
    // A remembered index with no preset falls back to the first one, and the setting is reset to
    // 0. With an empty list the current ramps stay as they are.
    if (!found) {
        found = CoGradientPolyEngine::presetAt(m_presetState->presets, 0, &preset);
        if (!m_settingsKey.isEmpty())
            CoConfigStore::setValue(m_settingsKey, 0);
    }
    if (found) {
        m_colorGradient = preset.colorGradient;
        m_opacityGradient = preset.opacityGradient;
    }
    updatePreview();
    update();
}

void CoGradientPolyButton::onButtonClicked()
{
    clearHoverState(this);
    openPopup(QString());
}

Popup* CoGradientPolyButton::openPopup(const QString& source)
{
    // Remembered so that a cancelled load or a finished save can reopen the same list.
    m_presetSource = source;
    auto* popup = new Popup(source, m_presetState.get(), m_editMode, window());
    // The popup deletes itself on closing; callers must not keep the returned pointer beyond that.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setTracking(m_tracking);
    // State is set before the signals are connected, so nothing emitted during set-up reaches
    // onGradientChanged.
    popup->setGradient(m_colorGradient, m_opacityGradient);
    int index = m_editMode == 2 ? CoGradientPolyEngine::findPresetByOpacity(m_presetState->presets, m_opacityGradient)
                                : CoGradientPolyEngine::findPresetByColor(m_presetState->presets, m_colorGradient);
    // No match leaves no tile current: pressing the first tile must give its own stops, not
    // the gradient being edited.
    popup->setCurrentIndex(index);
    connect(popup, &Popup::valueChanged, this, &CoGradientPolyButton::onGradientChanged);
    connect(popup, &Popup::pickerStarted, this, &CoGradientPolyButton::pickerStarted);
    connect(popup, &Popup::pickerFinished, this, &CoGradientPolyButton::pickerFinished);
    // Queued because these slots run modal dialogs: the popup's emitting code returns first and
    // the popup may be gone by then, so the slots do not use sender().
    connect(popup, &Popup::load, this, &CoGradientPolyButton::onLoadGradient, Qt::QueuedConnection);
    connect(popup, &Popup::save, this, &CoGradientPolyButton::onSaveGradient, Qt::QueuedConnection);
    connect(popup, &CoPopup::closed, this, &CoGradientPolyButton::onClosed);
    popup->setAnchor(this, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->show();
    return popup;
}

void CoGradientPolyButton::onGradientChanged(const QGradient& color, const QGradient& opacity, double smoothNess)
{
    if (!m_settingsKey.isEmpty()) {
        // A direct call has no sending popup, so the ramps change but the stored index stays.
        if (auto* popup = qobject_cast<Popup*>(sender()))
            CoConfigStore::setValue(m_settingsKey, popup->currentIndex());
    }
    m_colorGradient = color;
    m_opacityGradient = opacity;
    m_smoothness = smoothNess;
    updatePreview();
    update();
    if (m_tracking)
        emit valueChanged();
}

void CoGradientPolyButton::onClosed()
{
    auto* popup = qobject_cast<Popup*>(sender());
    if (!popup)
        return;
    const bool rejected = popup->result() == 0;
    // Emits in two cases: rejected with tracking on, where live changes were already reported, and
    // accepted with tracking off, where none were.
    if (rejected == m_tracking)
        emit valueChanged();
}

void CoGradientPolyButton::onLoadGradient()
{
    if (m_loadFolder.isEmpty())
        m_loadFolder = homePath();
    // A local copy, because the dialog writes the chosen filter back through the pointer.
    QString filter = QString::fromLatin1(GradientFilter);
    const QString file = QFileDialog::getOpenFileName(this, QString(), m_loadFolder, filter, &filter);
    if (file.isEmpty()) {
        openPopup(m_presetSource);
        return;
    }
    m_loadFolder = QFileInfo(file).absolutePath();
    openPopup(file);
}

void CoGradientPolyButton::onSaveGradient(const QVariantMap& m)
{
    if (m_saveFolder.isEmpty())
        m_saveFolder = homePath();
    const QString file = QFileDialog::getSaveFileName(this, QString(), m_saveFolder, QString::fromLatin1(GradientFilter));
    if (!file.isEmpty()) {
        m_saveFolder = QFileInfo(file).absolutePath();
        CoGradientPolyEngine::GrdWriter writer(file, nullptr);
        QString why;
        if (!writer.save(m, &why)) {
            // A failed write must not pass for a saved file; its reason is given.
            QMessageBox box(QMessageBox::NoIcon, QString(),
                            tr("msg/failedtosave") + QLatin1Char(' ') + QDir::toNativeSeparators(file)
                                + (why.isEmpty() ? QString() : QLatin1Char('\n') + why),
                            QMessageBox::Ok, this);
            box.exec();
        }
    }
    // Reached after success, failure and cancel alike.
    openPopup(m_presetSource);
}

void CoGradientPolyButton::drawContent(QPainter* painter, const QRectF& r)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->fillRect(r, QBrush(transparencyPatternPixmap()));

    CoGradientPolyEngine::FilterGradientMap color(m_colorGradient);
    CoGradientPolyEngine::FilterGradientMap opacity(m_opacityGradient);
    for (CoGradientPolyEngine::FilterGradientMap* map : {&color, &opacity}) {
        // Both maps span the same range, so one position serves both. With r from 0 to 100 the
        // length is 101, and column 50 reads the ramps at 50 / 101, about 0.495.
        map->setRect(QPointF(r.left(), 0), QPointF(r.right() + 1, 0));
        map->smoothness = m_smoothness / 100.0;
        map->prepare();
    }
    QPen pen(Qt::SolidLine);
    pen.setWidth(2);
    for (int x = int(r.left()); x < r.right() + 1; ++x) {
        const double t = color.position(x, 0);
        QColor c = m_editMode == 2 ? QColor(Qt::darkGray) : color.colorAt(t);
        if (m_editMode != 1)
            c.setAlpha(opacity.alphaAt(t));
        pen.setColor(c);
        painter->setPen(pen);
        // Reversing moves the line, not the lookup: with r from 0 to 100, the colour of column 0
        // is drawn at 101 and that of column 100 at 1. The merged gradient stays unreversed.
        const double lineX = m_reversed ? int(r.right() + 1 - x) : x;
        painter->drawLine(QPointF(lineX, r.top()), QPointF(lineX, r.bottom()));
    }
}
