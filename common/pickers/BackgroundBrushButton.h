#pragma once

#include "common/pickers/CoBrush.h"

#include <QWidget>

class CoBrushButton;
class QLabel;

// The "Background" title over a fill picker: the fill painted where a filter uncovers the canvas.
class BackgroundBrushButton : public QWidget {
    Q_OBJECT
public:
    BackgroundBrushButton(QWidget* parent, bool opacityEnabled, bool transparentEnabled);

    // The brush in its text form. A read opacity of 0 becomes the transparent choice when the
    // picker offers it.
    void setBrush(const QString& text);
    QString brush() const;
    void setCoBrush(const CoBrush& brush);
    CoBrush coBrush() const;

    void setOpacityEnabled(bool enabled, int layoutMode);
    void setOpacityControlsEnabled(bool enabled);
    void setOpacitySliderType(int type);
    void setLabelVisible(bool visible);

    QLabel* titleLabel() const { return m_titleLabel; }
    CoBrushButton* brushButton() const { return m_brushButton; }

signals:
    void brushChanged(CoBrush brush);
    void opacitySliderPressed();
    void opacitySliderReleased();

private slots:
    void onButtonClicked();

private:
    QLabel* m_titleLabel = nullptr;
    CoBrushButton* m_brushButton = nullptr;
};
