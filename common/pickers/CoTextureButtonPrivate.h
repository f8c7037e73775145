#pragma once

#include "common/pickers/PlacementPopup.h"
#include "common/widgets/CoImageListItem.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class CoImageListWidget;

// Appends one list item per "*.jpg" texture of the folder (no subfolders), leaving out the
// files whose base name ends with "-t".
void scanTextureFolder(const QString& folder, QList<CoImageListItem>* items);

// The content subfolders of the texture folder in listing order (the first holds the default
// texture); "test" is listed after them.
QStringList textureContentFolders();

namespace CoTextureButtonPrivate {

// The texture chooser: one thumbnail list and the angle, hue, saturation, scale, X and Y sliders.
// Whole-tile ("-nop.") textures take no scale or offset.
class Popup : public PlacementPopup {
    Q_OBJECT
public:
    explicit Popup(QWidget* parent = nullptr);
    ~Popup() override;

    void loadTextures(const QString& folder);
    void setTexture(const QString& texture, double scale, const QPoint& offset, int angle, int hue,
                    int saturation);
    void updateControls() override;

    CoImageListWidget* list() const { return m_list; }
    const QList<CoImageListCategory>& categories() const { return m_categories; }
    CoSliderBox* hueBox() const { return m_hueBox; }
    CoSliderBox* saturationBox() const { return m_saturationBox; }

signals:
    void textureChanged(QString texture, double scale, QPoint offset, int angle, int hue, int saturation);

private slots:
    void onClosed();
    void onFileSelected(QString filePath, bool doubleClick);

private:
    TilePlacement& placement() override { return m_placement; }
    void emitCurrent() override;
    void emitInitial() override;

    CoImageListWidget* m_list = nullptr;
    QString m_texture;
    TilePlacement m_placement;
    QString m_initialTexture;
    TilePlacement m_initial;
    QList<CoImageListCategory> m_categories;
};

} // namespace CoTextureButtonPrivate
