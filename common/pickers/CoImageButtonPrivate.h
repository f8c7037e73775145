#pragma once

#include "common/pickers/CoImageStringKey.h"
#include "common/widgets/CoPopup.h"

#include <QPoint>

class CoIconButton;
class CoSliderBox;
class QButtonGroup;
class QDialogButtonBox;

namespace CoImageButtonPrivate {

class Popup : public CoPopup {
    Q_OBJECT
public:
    explicit Popup(QWidget* parent = nullptr);
    ~Popup() override;

    void setTracking(bool on);
    void setImage(const CoReference<CoImageStringKey>& image, int drawType, double scale, const QPoint& offset,
                  int angle, int hue, int saturation);
    void updateControls();

    CoIconButton* openButton() const { return m_openButton; }
    QButtonGroup* typeGroup() const { return m_typeGroup; }
    CoSliderBox* scaleBox() const { return m_scaleBox; }
    CoSliderBox* xBox() const { return m_xBox; }
    CoSliderBox* yBox() const { return m_yBox; }
    CoSliderBox* angleBox() const { return m_angleBox; }
    CoSliderBox* hueBox() const { return m_hueBox; }
    CoSliderBox* saturationBox() const { return m_saturationBox; }
    CoIconButton* restoreButton() const { return m_restoreButton; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }
    CoReference<CoImageStringKey> currentImage() const { return m_current.image; }

signals:
    void imageChanged(CoReference<CoImageStringKey> imageId, int drawType, double scale, QPoint offset, int angle,
                      int hue, int saturation);

public slots:
    void onClosed();
    void onFileOpen();
    void onTypeChanged(int id);
    void onSliderChanged(double value);
    void onRestoreButtonClicked();

private:
    struct Values {
        CoReference<CoImageStringKey> image;
        int drawType = 1;
        double scale = 1.0;
        QPoint offset;
        int angle = 0;
        int hue = 0;
        int saturation = 0;
    };
    void emitValues(const Values& values);
    void showValues();

    CoIconButton* m_openButton = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    CoSliderBox* m_scaleBox = nullptr;
    CoSliderBox* m_xBox = nullptr;
    CoSliderBox* m_yBox = nullptr;
    CoSliderBox* m_angleBox = nullptr;
    CoSliderBox* m_hueBox = nullptr;
    CoSliderBox* m_saturationBox = nullptr;
    CoIconButton* m_restoreButton = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    bool m_tracking = false;
    Values m_current;
    Values m_initial;
};

} // namespace CoImageButtonPrivate
