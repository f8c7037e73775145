#pragma once

#include "browser/explorer/StyleResource.h"

#include <QList>
#include <QString>
#include <QWidget>

class BackgroundStyleWidget;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

// The viewer's options panel, shown in a popup: thumbnail style of the grid, slideshow effect
// and speed, and the backgrounds and fit mode of the grid, the full-screen and the loupe views.
// It keeps no settings: the viewer page fills it, then listens to its signals.
class ViewerOption : public QWidget {
    Q_OBJECT
public:
    explicit ViewerOption(QWidget* parent = nullptr);

    // None of the setters emits, except setFitDontEnlarge through the combo boxes it changes.
    void setIconStyle(const StyleResource::IconStyle& style);
    void setBackgroundStyle(const QString& style);
    void setEffect(const QString& effect);
    void setSpeed(const QString& speed);
    void setFitDontEnlarge(bool dontEnlarge);
    void setFullScreenShowInfo(bool show);
    void setFullScreenBackgroundStyle(const QString& style);
    void setLoupeViewBackgroundStyle(const QString& style);
    // 0 grid, 1 details list, 2 loupe, 3 full screen: which groups the asking view offers.
    void setMode(int mode);

    // For the tests.
    QGroupBox* thumbnailGroup() const { return m_thumbnailGroup; }
    QGroupBox* effectGroup() const { return m_effectGroup; }
    QGroupBox* slideshowGroup() const { return m_slideshowGroup; }
    QGroupBox* backgroundGroup() const { return m_backgroundGroup; }
    QGroupBox* fullScreenGroup() const { return m_fullScreenGroup; }
    QGroupBox* loupeGroup() const { return m_loupeGroup; }
    // In layout order: fill, file name, number, border, GPS badge, rotate, spacing.
    QList<QCheckBox*> thumbnailBoxes() const { return m_thumbnailBoxes; }
    QButtonGroup* effectButtons() const { return m_effectButtons; }
    QButtonGroup* speedButtons() const { return m_speedButtons; }
    QRadioButton* fastButton() const { return m_fastButton; }
    QRadioButton* normalButton() const { return m_normalButton; }
    QRadioButton* slowButton() const { return m_slowButton; }
    QCheckBox* fullScreenInfoBox() const { return m_fullScreenInfoBox; }
    QComboBox* fullScreenFitBox() const { return m_fullScreenFitBox; }
    QComboBox* loupeFitBox() const { return m_loupeFitBox; }
    BackgroundStyleWidget* backgroundPicker() const { return m_backgroundPicker; }
    BackgroundStyleWidget* fullScreenBackgroundPicker() const { return m_fullScreenBackgroundPicker; }
    BackgroundStyleWidget* loupeBackgroundPicker() const { return m_loupeBackgroundPicker; }

signals:
    void iconStyleChanged(StyleResource::IconStyle style);
    void backgroundStyleChanged(StyleResource::BackgroundStyle style);
    void effectChanged(QString effect);
    void speedChanged(QString speed);
    void fitDontEnlargeChanged(bool dontEnlarge);
    void fullScreenShowInfoChanged(bool show);
    void fullScreenBackgroundStyleChanged(StyleResource::BackgroundStyle style);
    void loupeViewBackgroundStyleChanged(StyleResource::BackgroundStyle style);

public slots:
    void onCheckBoxClicked();
    void onEffectRadioButtonClicked();
    void onSpeedRadioButtonClicked();
    void onFullScreenInfoCheckBoxClicked();
    void onComboBoxChanged(int index);

protected:
    // Keeps the mouse wheel from changing the fit boxes, so it scrolls what is around them.

private:
    QComboBox* buildFitRow(QWidget* parent, QLayout* into);

    QGroupBox* m_thumbnailGroup = nullptr;
    QGroupBox* m_effectGroup = nullptr;
    QGroupBox* m_slideshowGroup = nullptr;
    QGroupBox* m_backgroundGroup = nullptr;
    QGroupBox* m_fullScreenGroup = nullptr;
    QGroupBox* m_loupeGroup = nullptr;
    QCheckBox* m_fillBox = nullptr;
    QCheckBox* m_fileNameBox = nullptr;
    QCheckBox* m_numberBox = nullptr;
    QCheckBox* m_borderBox = nullptr;
    QCheckBox* m_gpsBadgeBox = nullptr;
    QCheckBox* m_rotateBox = nullptr;
    QCheckBox* m_spacingBox = nullptr;
    QList<QCheckBox*> m_thumbnailBoxes;
    QButtonGroup* m_effectButtons = nullptr;
    QButtonGroup* m_speedButtons = nullptr;
    QRadioButton* m_fastButton = nullptr;
    QRadioButton* m_normalButton = nullptr;
    QRadioButton* m_slowButton = nullptr;
    BackgroundStyleWidget* m_backgroundPicker = nullptr;
    QCheckBox* m_fullScreenInfoBox = nullptr;
    QComboBox* m_fullScreenFitBox = nullptr;
    BackgroundStyleWidget* m_fullScreenBackgroundPicker = nullptr;
    QComboBox* m_loupeFitBox = nullptr;
    BackgroundStyleWidget* m_loupeBackgroundPicker = nullptr;
};
