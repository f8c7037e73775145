/*
 * Declares the cut panel and the state its slots share. Everything measured in pixels refers to
 * m_scaledImage, which is null until the "Scale" result arrives, so the band functions are of use
 * only after that. m_currentProperty is the action the next preview run takes, while the
 * parameters for the full image are gathered anew on apply. The overridden functions are the hooks
 * through which the base class drives preparation, processing, sizing and the end of the panel.
 */
#pragma once

#include "editor/pagebase/EditorPanel.h"

#include <QColor>
#include <QVariantMap>

class BackgroundBrushButton;
class CoImageListWidget;
class CoSliderBox;
class EditorCutItemDelegate;
class EditorImagePreviewWidget;
class EditorStretchPreviewWidget;
class QButtonGroup;

// The floating cut panel: two guide lines over a scaled copy of the photo mark the band to
// remove, a list of edge shapes, the shape's scale, the band's location and width, the gap and
// its fill, and the orientation; a second preview shows the cut of the copy after every change.
// Apply hands the "Cut" parameters back for the full image.
class EditorCutPanel : public EditorPanel {
    Q_OBJECT
    Q_PROPERTY(QColor thumbnailfore READ thumbnailFore WRITE setThumbnailFore)
    Q_PROPERTY(QColor thumbnailback READ thumbnailBack WRITE setThumbnailBack)
public:
    // Also the ids of the radio buttons and the recorded "type". Horizontal means horizontal
    // lines, whose positions are y values.
    enum Orientation { Horizontal = 1, Vertical = 2 };

    EditorCutPanel(QWidget* host, const QMargins& margins);
    ~EditorCutPanel() override;

    EditorStretchPreviewWidget* stretchPreview() const { return m_stretchPreview; }
    EditorImagePreviewWidget* resultPreview() const { return m_resultPreview; }
    CoImageListWidget* shapeList() const { return m_shapeList; }
    EditorCutItemDelegate* delegate() const { return m_delegate; }
    CoSliderBox* scaleSlider() const { return m_scaleSlider; }
    CoSliderBox* locationSlider() const { return m_locationSlider; }
    CoSliderBox* widthSlider() const { return m_widthSlider; }
    CoSliderBox* distanceSlider() const { return m_distanceSlider; }
    BackgroundBrushButton* backgroundButton() const { return m_backgroundButton; }
    QButtonGroup* typeGroup() const { return m_typeGroup; }
    // Null until the first "Scale" result; resultImage() is null until the first "Cut" result.
    QImage scaledImage() const { return m_scaledImage; }
    QImage resultImage() const { return m_resultImage; }
    ActionProperty currentProperty() const { return m_currentProperty; }
    // The path loadData() picked for the starting selection. A later click in the list updates the
    // index but not this path.
    QString selectedPath() const { return m_selectedPath; }

    QColor thumbnailFore() const { return m_thumbnailFore; }
    // Stores the colour only. The delegate receives it through applyThumbnailColors(), which runs
    // in the constructor and on a Polish event.
    void setThumbnailFore(const QColor& color) { m_thumbnailFore = color; }
    QColor thumbnailBack() const { return m_thumbnailBack; }
    void setThumbnailBack(const QColor& color) { m_thumbnailBack = color; }

    static QString backgroundKey();
    static QString shapeFolder();

    // An empty band stands for the lines the guides show now.
    void buildProperty(const QVariantMap& band);
    void setDefaultBand();
    // With setValue false only the range and the enabled state follow the band.
    void syncLocationSlider(int orientation, bool setValue);
    void syncWidthSlider();
    // Lets callers outside the class hierarchy reach the protected sizing hook.
    void adjustToSize(const QSize& available) { adjustContentSize(available); }

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();
    void onComparePress();
    void onCompareRelease();
    void onChanged();
    void onSliderBoxChanged(double value);
    void onSliderBoxReleased();
    void onCheckBoxToggled();
    void onStretchCommit();
    void onHelpButtonClicked();
    void onTypeChanged();
    void onFileSelected(QString filePath, bool doubleClick);
    void loadData();
    void onBackgroundChanged();

protected:
    void preparePanel() override;
    void process() override;
    void panelFinished(bool accepted) override;
    void adjustContentSize(const QSize& available) override;
    bool event(QEvent* event) override;

private:
    int orientation() const;
    // The two lines of the orientation in scaled-image pixels, the first never after the second.
    QPair<double, double> lines(int orientation) const;
    // Length of the side the lines move along, in scaled-image pixels: the height for Horizontal,
    // the width for Vertical.
    double extent(int orientation) const;
    void sendLines(int orientation, double first, double second);
    void applyThumbnailColors();
    // Reads the controls and guides without changing them; the path is passed in because preview
    // and apply ask the list for it in different ways.
    QVariantMap resultParameters(const QString& path) const;

    EditorStretchPreviewWidget* m_stretchPreview = nullptr;
    EditorImagePreviewWidget* m_resultPreview = nullptr;
    CoImageListWidget* m_shapeList = nullptr;
    EditorCutItemDelegate* m_delegate = nullptr;
    CoSliderBox* m_scaleSlider = nullptr;
    BackgroundBrushButton* m_backgroundButton = nullptr;
    CoSliderBox* m_locationSlider = nullptr;
    CoSliderBox* m_widthSlider = nullptr;
    CoSliderBox* m_distanceSlider = nullptr;
    QButtonGroup* m_typeGroup = nullptr;
    QImage m_scaledImage;
    QImage m_resultImage;
    ActionProperty m_currentProperty;
    QString m_selectedPath;
    // Starting colours, in force until a style or a caller writes the properties.
    QColor m_thumbnailFore = QColor(0xa5, 0xac, 0xb2);
    QColor m_thumbnailBack = QColor(0x30, 0x30, 0x34);
    // Counted from 0, so the second shape of a category is the one selected at the start.
    int m_selectedIndex = 1;
    int m_fileIndex = 1;
};
