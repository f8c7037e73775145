#pragma once

#include "editor/film/EditorFilmListPage.h"

#include <QTransform>
#include <QVariantMap>

class CoSliderBox;
class QCheckBox;
class QGridLayout;

// A list page that lays the chosen picture over the photo: flip and turn buttons, stretch,
// amount, scale and the offsets that move an overflowing picture. A new picture starts
// unturned; the page's turns are sent only while the previewed entry is the current one.
// The dirt, old photo, nature and mask pages all build on it.
class EditorFilmPicturePage : public EditorFilmListPage {
    Q_OBJECT
public:
    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoSliderBox* xBox() const { return m_x; }
    CoSliderBox* yBox() const { return m_y; }
    QCheckBox* stretchBox() const { return m_stretch; }
    QTransform pageTransform() const { return m_transform; }
    // The list's current index when the transform was last kept, and the entry last previewed.
    int keptIndex() const { return m_lastCurrentIndex; }
    int previewedIndex() const { return m_selectedIndex; }

    // Offsets move the picture only when it overflows: off at scale 100 with stretch on.
    void updateOffsetEnabled();

public slots:
    void onCommandButtonClicked();
    void onFileSelected(QString filePath, bool doubleClick);

protected:
    EditorFilmPicturePage(QWidget* parent, CoImageListFileItemDelegate* delegate);

    // Row 0: the buttons and the stretch box across columnSpan columns; rows 1 to 4: the sliders.
    // amount and stretch are the values the page starts with and that reset returns to.
    void addPictureControls(QGridLayout* grid, int amount, bool stretch, int columnSpan);
    // The stored transform, amount, scale, offsets, path and stretch of a layer.
    void readPictureValues(const QVariantMap& parameters, int amountFallback);
    // The starting amount and stretch, scale 100, offsets 0 and no transform.
    void resetPictureValues();
    // "transform", "opacity", "scale", "offsetx", "offsety", "path" and "stretch".
    void insertPictureValues(QVariantMap* parameters, bool withTransform) const;
    bool previewsCurrentEntry() const { return m_selectedIndex == m_lastCurrentIndex; }
    void rememberCurrentEntry();
    // Shows a finished preview of this page's property name; false for another page's result.
    bool showPreview(const QImage& image, const ActionProperty& actionProperty, const QString& name);

    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_x = nullptr;
    CoSliderBox* m_y = nullptr;
    QCheckBox* m_stretch = nullptr;
    QTransform m_transform;

private:
    int m_startAmount = 0;
    bool m_startStretch = true;
    int m_lastCurrentIndex = 0;
    int m_selectedIndex = 0;
};
