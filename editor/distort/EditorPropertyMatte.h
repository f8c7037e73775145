#pragma once

#include "editor/distort/EditorMarginSidesPage.h"

#include <QImage>

class CoBrushButton;
class CoIconButton;
class CoSliderBox;
class PagePictureLoader;

// The "Matte" page: margins around the photo as on the margin page, a matte picture or fill
// behind it and the photo's opacity over the matte. Every change previews on the full-size
// photo; the editor's objects move with the photo while the canvas grows, and go back on cancel.
class EditorPropertyMatte : public EditorMarginSidesPage {
    Q_OBJECT
public:
    explicit EditorPropertyMatte(EditorArea* area, QWidget* parent = nullptr);
    ~EditorPropertyMatte() override;

    void deactivate() override;
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;

    QImage matteImage() const { return m_picture; }
    CoIconButton* unitSwitch() const { return m_unit; }
    CoSliderBox* opacitySlider() const { return m_opacity; }
    CoIconButton* pictureButton() const { return m_pictureButton; }
    CoBrushButton* fillButton() const { return m_fill; }
    // Takes the picture at path as the matte, as a pick in the file dialog does; a metafile's
    // arrives once it is drawn (pictureLoader()).
    void pickFile(const QString& path);
    PagePictureLoader* pictureLoader() const { return m_loader; }

protected:
    void ownValueChanged(QObject* from) override;
    void ownButtonClicked(QObject* from) override;

private:
    void choosePicture();

    CoSliderBox* m_opacity = nullptr;
    CoIconButton* m_pictureButton = nullptr;
    CoBrushButton* m_fill = nullptr;
    PagePictureLoader* m_loader = nullptr;
    QImage m_picture;
};
