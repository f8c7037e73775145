#pragma once

#include <QSize>
#include <QWidget>

class CoTabWidget;
class DpiComboBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

// Edits a picture size in pixels, inches or centimetres at a resolution, optionally keeping an
// aspect ratio. Pixels are the primary values: inches and centimetres are derived from them,
// and edits in inches or centimetres become whole pixels first.
class ImageSizeWidget : public QWidget {
    Q_OBJECT
public:
    enum Unit { Pixels = 0, Inches = 1, Centimetres = 2 };

    explicit ImageSizeWidget(QWidget* parent = nullptr);

    void setMaximumPixelSize(int width, int height);
    // An empty size switches the lock off.
    void setAspectSize(int width, int height);
    // Writes every field from the pixel values (the aspect lock is not applied).
    void setPixelSize(int width, int height);
    QSize pixelSize() const;
    void setDpi(int dpi);
    int dpi() const;
    int unit() const;
    // Behaves as a click on the unit's tab.
    void setUnit(int unit);

    QComboBox* widthBox() const { return m_widthPx; }
    QComboBox* heightBox() const { return m_heightPx; }
    QDoubleSpinBox* widthInches() const { return m_widthIn; }
    QDoubleSpinBox* heightInches() const { return m_heightIn; }
    QDoubleSpinBox* widthCentimetres() const { return m_widthCm; }
    QDoubleSpinBox* heightCentimetres() const { return m_heightCm; }
    DpiComboBox* dpiBox() const { return m_dpiBox; }

signals:
    void sizeChanged(int width, int height);

private slots:
    void onStackCurrentChanged(int index);
    void onComboBoxTextChanged(const QString& text);
    void onDpiChanged(int dpi);
    void onSpinBoxValueChanged(double value);

private:
    // source: the unit that was edited and is left as typed; -1 writes all three.
    void setWidthFields(int pixels, int source);
    void setHeightFields(int pixels, int source);
    void setSideFields(QComboBox* px, QDoubleSpinBox* in, QDoubleSpinBox* cm, int pixels, int source);
    void syncHeightFromWidth(int width);
    void syncWidthFromHeight(int height);
    void updateRanges();
    int cmToPixels(double cm) const;
    bool aspectLocked() const { return !m_aspectSize.isEmpty(); }
    void emitSizeChanged();

    CoTabWidget* m_tabs = nullptr;
    QComboBox* m_widthPx = nullptr;
    QComboBox* m_heightPx = nullptr;
    QDoubleSpinBox* m_widthIn = nullptr;
    QDoubleSpinBox* m_heightIn = nullptr;
    QDoubleSpinBox* m_widthCm = nullptr;
    QDoubleSpinBox* m_heightCm = nullptr;
    QLabel* m_resolutionLabel = nullptr;
    DpiComboBox* m_dpiBox = nullptr;
    QSize m_maximumSize;
    QSize m_aspectSize;
};
