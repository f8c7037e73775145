#pragma once

#include "common/widgets/CoImageListFileItemDelegate.h"
#include "editor/brush/EditorBrush.h"

#include <QPointer>

class BrushDrawEngine;
class BrushPreviewWidget;
class CoColorButton;
class CoImageListWidget;
class CompositionModeComboBox;
class QCheckBox;

// Brush list tiles: the thumbnail beside a brush file is its base path + "-t.png" or "-t.jpg".
class EditorBrushDrawItemDelegate : public CoImageListFileItemDelegate {
    Q_OBJECT
public:
    explicit EditorBrushDrawItemDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
               const QRect& target, bool selected) override;
};

// The Draw and Scatter tools: stamp the images of a brush file along the stroke. The tool
// turns its page and the chosen brush file into settings of its own stroke engine, which keeps
// the strokes for undo, redo and restore; each brush used since the tool was made keeps the
// angle, aspect, spacing and size it was left with.
class EditorBrushDraw : public EditorBrush {
    Q_OBJECT
public:
    // 1 Scatter, anything else Draw.
    explicit EditorBrushDraw(int kind);
    ~EditorBrushDraw() override;

    QString title() const override;
    QString iconName() const override;
    QString typeName() const override;
    void saveSettings(QVariantMap& map) override;
    void loadSettings(const QVariantMap& map) override;
    QWidget* createOptionsWidget(QWidget* parent) override;
    void activate() override;
    void init(const QImage& source, QImage* result) override;
    bool setBrushSize(int size) override;
    QVariantMap parameters() const override;
    QVariant command(int code, const QVariant& argument) override;
    void moreOptionsToggled(int index, bool open) override;

    int kind() const { return m_kind; }
    bool isScatter() const { return m_kind == 1; }
    // ":/res/brushes/draw" or ":/res/brushes/scatter".
    QString brushFolder() const;
    BrushDrawEngine* engine() const { return m_engine; }
    QString currentPath() const { return m_currentPath; }
    int brushRadius() const { return m_brushRadius; }
    const QVariantMap& brushMemory() const { return m_brushMemory; }

    BrushPreviewWidget* preview() const { return m_preview; }
    CoSliderBox* strengthSlider() const { return m_strengthSlider; }
    CoSliderBox* opacitySlider() const { return m_opacitySlider; }
    CoSliderBox* angleSlider() const { return m_angleSlider; }
    CoSliderBox* hueRangeSlider() const { return m_hueRangeSlider; }
    CoSliderBox* aspectSlider() const { return m_aspectSlider; }
    CoSliderBox* spacingSlider() const { return m_spacingSlider; }
    QCheckBox* spacingCheck() const { return m_spacingCheck; }
    CoImageListWidget* brushList() const { return m_brushList; }
    CoColorButton* colorButton() const { return m_colorButton; }
    QWidget* morePanel() const { return m_morePanel; }
    CompositionModeComboBox* blendCombo() const { return m_blendCombo; }

public slots:
    void onSliderChanged(double value);
    void onSpacingChanged();
    void onColorChanged(QColor color);
    void onFileSelected(QString filePath, bool doubleClick);
    void onBlendChanged(int index);

private:
    void loadBrushList();
    void applyActiveBrush();
    void updatePreview();

    BrushDrawEngine* m_engine = nullptr;
    // The page belongs to its parent and may go first: every widget below lives on it.
    QPointer<QWidget> m_page;
    BrushPreviewWidget* m_preview = nullptr;
    CoSliderBox* m_strengthSlider = nullptr;
    CoSliderBox* m_opacitySlider = nullptr;
    CoSliderBox* m_angleSlider = nullptr;
    CoSliderBox* m_hueRangeSlider = nullptr;
    CoSliderBox* m_aspectSlider = nullptr;
    CoSliderBox* m_spacingSlider = nullptr;
    QCheckBox* m_spacingCheck = nullptr;
    CoImageListWidget* m_brushList = nullptr;
    CoColorButton* m_colorButton = nullptr;
    QWidget* m_morePanel = nullptr;
    CompositionModeComboBox* m_blendCombo = nullptr;
    QString m_currentPath;
    bool m_listsLoaded = false;
    int m_brushRadius = 30;
    QVariantMap m_brushMemory;
    int m_kind = 0;
};
