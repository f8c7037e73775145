#pragma once

#include "common/widgets/CoDialog.h"

#include <QRect>
#include <QSize>

class QGroupBox;
class QLabel;
class QSpinBox;

// The "custom" entry of the crop page's ratio list: either an aspect ratio (remembered in the
// settings) or an exact crop rectangle in pixels, limited to the image.
class CropRatioDialog : public CoDialog {
    Q_OBJECT
public:
    explicit CropRatioDialog(QWidget* parent = nullptr);
    ~CropRatioDialog() override;

    // Called before every exec with the image size.
    void setLimits(int width, int height);
    bool isRatioMode() const;
    QSize ratio() const;
    QRect cropRect() const;

    QGroupBox* sizeBox() const { return m_sizeBox; }
    QGroupBox* ratioBox() const { return m_ratioBox; }
    QSpinBox* widthSpin() const { return m_widthSpin; }
    QSpinBox* heightSpin() const { return m_heightSpin; }
    QSpinBox* xSpin() const { return m_xSpin; }
    QSpinBox* ySpin() const { return m_ySpin; }
    QSpinBox* ratioXSpin() const { return m_ratioXSpin; }
    QSpinBox* ratioYSpin() const { return m_ratioYSpin; }
    QLabel* widthMaxLabel() const { return m_widthMaxLabel; }
    QLabel* heightMaxLabel() const { return m_heightMaxLabel; }

public slots:
    void onGroupBoxToggled(bool checked);
    void onAccepted();

private:
    QGroupBox* m_sizeBox = nullptr;
    QGroupBox* m_ratioBox = nullptr;
    QSpinBox* m_widthSpin = nullptr;
    QSpinBox* m_heightSpin = nullptr;
    QSpinBox* m_xSpin = nullptr;
    QSpinBox* m_ySpin = nullptr;
    QSpinBox* m_ratioXSpin = nullptr;
    QSpinBox* m_ratioYSpin = nullptr;
    QLabel* m_widthMaxLabel = nullptr;
    QLabel* m_heightMaxLabel = nullptr;
    int m_maxWidth = 1;
    int m_maxHeight = 1;
    bool m_firstLimits = true;
};
