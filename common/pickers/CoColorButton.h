#pragma once

#include "common/widgets/CoAbstractButton.h"

#include <QColor>
#include <QList>
#include <QPointer>

class CoPopup;

// The program's standard colour chooser: a picker button showing its colour over the
// transparency tile; a click opens a fresh colour popup below it.
class CoColorButton : public CoAbstractButton {
    Q_OBJECT
public:
    explicit CoColorButton(QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    // Stores and repaints; emits nothing.
    void setColor(const QColor& color);

    // Both take effect on the next popup.
    void setAlphaEnabled(bool on) { m_alphaEnabled = on; }
    bool isAlphaEnabled() const { return m_alphaEnabled; }
    void setTracking(bool on) { m_tracking = on; }
    bool hasTracking() const { return m_tracking; }
    bool isPickerEnabled() const { return m_pickerEnabled; }

    // Popups of the owner hidden while the screen picker runs (not owned).
    void addPopupToHide(CoPopup* popup);

signals:
    void colorChanged(QColor color);
    void pickerStarted();
    void pickerFinished();

public slots:
    void drawContent(QPainter* painter, const QRectF& rect) override;
    void onButtonClicked();
    void onColorChanged(QColor color);
    void onPickerStarted();
    void onPickerFinished();

private:
    QColor m_color = QColor(255, 255, 255, 255);
    bool m_alphaEnabled = false;
    bool m_pickerEnabled = true;
    bool m_tracking = false;
    QList<QPointer<CoPopup>> m_popupsToHide;
};
