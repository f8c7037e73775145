/*
 * Declares the popup behind CoImageButton, which adds an image and a draw type to the placement
 * editing of PlacementPopup. The base class works on the values through placement(), emitCurrent()
 * and emitInitial(), so it needs to know nothing about images.
 */
#pragma once

#include "common/pickers/CoImageStringKey.h"
#include "common/pickers/PlacementPopup.h"

#include <QPoint>

class QButtonGroup;

namespace CoImageButtonPrivate {

class Popup : public PlacementPopup {
    Q_OBJECT
public:
    explicit Popup(QWidget* parent = nullptr);
    ~Popup() override;

    void setImage(const CoReference<CoImageStringKey>& image, int drawType, double scale, const QPoint& offset,
                  int angle, int hue, int saturation);
    void updateControls() override;

    CoIconButton* openButton() const { return m_openButton; }
    QButtonGroup* typeGroup() const { return m_typeGroup; }
    CoSliderBox* hueBox() const { return m_hueBox; }
    CoSliderBox* saturationBox() const { return m_saturationBox; }
    CoReference<CoImageStringKey> currentImage() const { return m_current.image; }

signals:
    void imageChanged(CoReference<CoImageStringKey> imageId, int drawType, double scale, QPoint offset, int angle,
                      int hue, int saturation);

public slots:
    void onClosed();
    void onFileOpen();
    void onTypeChanged(int id);
    void onRestoreButtonClicked();

private:
    // Derives from TilePlacement so that placement() can hand out a part of m_current by
    // reference; edits made through it land directly in the values that are emitted.
    struct Values : TilePlacement {
        CoReference<CoImageStringKey> image;
        int drawType = 1;
    };
    TilePlacement& placement() override { return m_current; }
    void emitCurrent() override { emitValues(m_current); }
    void emitInitial() override { emitValues(m_initial); }
    void emitValues(const Values& values);
    void showValues();

    CoIconButton* m_openButton = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    Values m_current;
    // The state given to setImage(), which emitInitial() reports again; editing does not change
    // it.
    Values m_initial;
};

} // namespace CoImageButtonPrivate
