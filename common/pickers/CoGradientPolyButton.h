#pragma once

#include "common/pickers/GradientPreset.h"
#include "common/widgets/CoBrushItemButton.h"

#include <QColor>
#include <QGradient>
#include <QLinearGradient>
#include <QVariantMap>

#include <memory>

namespace CoGradientPolyButtonPrivate {

class Popup;

// What a button shares with every popup it opens: its preset list, read once, and whether
// the presets are editable and tinted with one colour.
struct PresetState {
    CoGradientPolyEngine::GradientPresetList presets;
    bool editable = true;
    bool tinted = false;
    QColor tint = QColor(Qt::white);
};

} // namespace CoGradientPolyButtonPrivate

// A picker button showing a multi-stop gradient (a colour ramp and a separate opacity ramp)
// over the transparency tile; a click opens the gradient editor popup. Edit mode 0 edits both
// ramps, 1 the colour ramp only, 2 the opacity ramp only. With tracking every live change is
// reported; without it one valueChanged follows each accepted popup.
class CoGradientPolyButton : public CoBrushItemButton {
    Q_OBJECT
public:
    CoGradientPolyButton(const QString& presetFolder, const QString& settingsKey, QWidget* parent = nullptr);
    ~CoGradientPolyButton() override;

    QGradient colorGradient() const { return m_colorGradient; }
    QGradient opacityGradient() const { return m_opacityGradient; }
    // The two ramps merged; what the owner paints with.
    QGradient gradient() const { return m_previewGradient; }
    void setGradient(const QGradient& color, const QGradient& opacity);

    bool isReversed() const { return m_reversed; }
    void setReversed(bool on);
    bool hasTracking() const { return m_tracking; }
    void setTracking(bool on) { m_tracking = on; }
    int editMode() const { return m_editMode; }
    void setEditMode(int mode) { m_editMode = mode; }
    void setEditable(bool on) { m_presetState->editable = on; }
    // Tints every preset and the button's own ramp with the colour, each stop at its own grey.
    void setTintColor(const QColor& color);
    double smoothness() const { return m_smoothness; }

    QString presetFolder() const { return m_presetFolder; }
    QString settingsKey() const { return m_settingsKey; }
    QString presetSource() const { return m_presetSource; }
    QString loadFolder() const { return m_loadFolder; }
    QString saveFolder() const { return m_saveFolder; }
    const CoGradientPolyButtonPrivate::PresetState& presetState() const { return *m_presetState; }

    // Reads the preset folder (once) and applies the remembered preset; emits nothing.
    void loadPresets();
    void updatePreview();
    // Opens a popup listing the button's presets (empty source) or a ".grd" file's.
    CoGradientPolyButtonPrivate::Popup* openPopup(const QString& source);

public slots:
    void drawContent(QPainter* painter, const QRectF& rect) override;
    void onButtonClicked();
    void onGradientChanged(const QGradient& color, const QGradient& opacity, double smoothNess);
    void onLoadGradient();
    void onSaveGradient(const QVariantMap& m);
    void onClosed();

signals:
    void valueChanged();
    void pickerStarted();
    void pickerFinished();

private:
    QGradient m_colorGradient = QLinearGradient();
    QGradient m_opacityGradient = QLinearGradient();
    QGradient m_previewGradient = QLinearGradient();
    bool m_tracking = false;
    QString m_loadFolder;
    QString m_saveFolder;
    QString m_presetSource;
    double m_smoothness = 100;
    bool m_reversed = false;
    QString m_presetFolder;
    QString m_settingsKey;
    std::unique_ptr<CoGradientPolyButtonPrivate::PresetState> m_presetState;
    int m_editMode = 0;
};
