#pragma once

#include "common/pickers/CoGradientData.h"
#include "common/widgets/CoBrushItemButton.h"
#include "common/widgets/CoPopup.h"

#include <QPointer>
#include <QVector>

class CoPopup;

// The picker button of a gradient setting: its face shows the gradient over the transparency
// tile, a click opens the gradient editor popup under it. The gradient it holds is always
// enabled.
class CoGradientButton : public CoBrushItemButton {
    Q_OBJECT
public:
    explicit CoGradientButton(QWidget* parent = nullptr);
    ~CoGradientButton() override;

    CoGradientData gradient() const { return m_gradient; }
    void setGradient(const CoGradientData& gradient);
    bool tracking() const { return m_tracking; }
    void setTracking(bool on) { m_tracking = on; }
    bool isAngleEnabled() const { return m_angleEnabled; }
    void setAngleEnabled(bool on) { m_angleEnabled = on; }
    bool isStyleEnabled(int style) const;
    void setStyleEnabled(int style, bool on);
    // Hidden while a screen colour picker of the gradient popup runs; not owned.
    void addPopupToHide(CoPopup* popup);
    // The editor popup while it is open.
    CoPopup* popup() const { return m_popup; }

signals:
    void gradientChanged(CoGradientData gradient);
    void pickerStarted();
    void pickerFinished();

public slots:
    void drawContent(QPainter* painter, const QRectF& rect) override;
    void onButtonClicked();
    void onGradientChanged(CoGradientData gradient);
    void onPickerStarted();
    void onPickerFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    CoGradientData m_gradient;
    bool m_tracking = false;
    bool m_styleEnabled[4] = {true, true, true, true};
    bool m_angleEnabled = true;
    // Guarded: a popup closed and deleted meanwhile is skipped.
    QVector<QPointer<CoPopup>> m_popupsToHide;
    QPointer<CoPopup> m_popup;
};
