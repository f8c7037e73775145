#pragma once

#include "common/widgets/CoImageListItem.h"
#include "common/widgets/CoPopup.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class CoIconButton;
class CoImageListWidget;
class CoSliderBox;
class QDialogButtonBox;

// Appends one list item per "*.jpg" texture of the folder (no subfolders), leaving out the
// files whose base name ends with "-t".
void scanTextureFolder(const QString& folder, QList<CoImageListItem>* items);

// The content subfolders of the texture folder in listing order (the first holds the default
// texture); "test" is listed after them.
QStringList textureContentFolders();

namespace CoTextureButtonPrivate {

// The texture chooser: one thumbnail list and the angle, hue, saturation, scale, X and Y sliders.
// Whole-tile ("-nop.") textures take no scale or offset.
class Popup : public CoPopup {
    Q_OBJECT
public:
    explicit Popup(QWidget* parent = nullptr);
    ~Popup() override;

    void loadTextures(const QString& folder);
    void setTracking(bool on);
    void setTexture(const QString& texture, double scale, const QPoint& offset, int angle, int hue,
                    int saturation);
    void updateControls();

    CoImageListWidget* list() const { return m_list; }
    const QList<CoImageListCategory>& categories() const { return m_categories; }
    CoSliderBox* scaleBox() const { return m_scaleBox; }
    CoSliderBox* xBox() const { return m_xBox; }
    CoSliderBox* yBox() const { return m_yBox; }
    CoSliderBox* angleBox() const { return m_angleBox; }
    CoSliderBox* hueBox() const { return m_hueBox; }
    CoSliderBox* saturationBox() const { return m_saturationBox; }
    CoIconButton* restoreButton() const { return m_restoreButton; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

signals:
    void textureChanged(QString texture, double scale, QPoint offset, int angle, int hue, int saturation);

private slots:
    void onClosed();
    void onFileSelected(QString filePath, bool doubleClick);
    void onSliderChanged(double value);
    void onRestoreButtonClicked();

private:
    void setSliders();
    void emitCurrent();

    CoImageListWidget* m_list = nullptr;
    CoSliderBox* m_scaleBox = nullptr;
    CoSliderBox* m_xBox = nullptr;
    CoSliderBox* m_yBox = nullptr;
    CoSliderBox* m_angleBox = nullptr;
    CoSliderBox* m_hueBox = nullptr;
    CoSliderBox* m_saturationBox = nullptr;
    CoIconButton* m_restoreButton = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    bool m_tracking = false;
    QString m_texture;
    double m_scale = 1.0;
    QPoint m_offset;
    int m_angle = 0;
    int m_hue = 0;
    int m_saturation = 0;
    QString m_initialTexture;
    double m_initialScale = 1.0;
    QPoint m_initialOffset;
    int m_initialAngle = 0;
    int m_initialHue = 0;
    int m_initialSaturation = 0;
    QList<CoImageListCategory> m_categories;
};

} // namespace CoTextureButtonPrivate
