/*
 * Declares a floating panel that works on one region at a time, picked by its index. showControl
 * takes the index of the region to edit and hideControl takes none, since a single frame serves
 * whichever region is current. The private helpers look up that region and its photo holder, and
 * the private slots take the input of the sliders, buttons, filter box and film panel. The page,
 * view, canvas item and image filter are held as plain pointers, so they must outlive the frame's
 * use of them.
 */
#pragma once

#include <QFrame>
#include <QImage>
#include <QPointer>

// Forward declarations are enough because these types appear below as pointers or inside a
// QPointer; a source file that calls into them needs their full headers.
class CoIconButton;
class CoPopup;
class CoSlider;
class CollageGraphicsItem;
class CollageTemplateImageFilter;
class CollageTemplateImageHolder;
class CollageTemplateRegion;
class CollageWidget;
class EditorFilmPanel;
class EditorImageItem;
class GraphicsView;
class QComboBox;
class QSlider;

// The small frame the Collage page floats under one region: zoom and turn of the region's photo,
// flips, colour filter, film, four tone popups, reset and remove.
class CollageRegionControlFrame : public QFrame {
    Q_OBJECT
public:
    // parent: the page's canvas view, inside which the frame is placed.
    CollageRegionControlFrame(CollageWidget* page, GraphicsView* view, CollageGraphicsItem* item,
                              QWidget* parent = nullptr);
    ~CollageRegionControlFrame() override;

    // The filter pointer is null until this is called, as the constructor takes no filter.
    void setImageFilter(CollageTemplateImageFilter* filter);
    // Starts at -1, which matches no region: CollageTemplate::region() returns null for it.
    int currentIndex() const { return m_currentIndex; }

    CoSlider* zoomSlider() const { return m_zoomSlider; }
    CoSlider* rotateSlider() const { return m_rotateSlider; }
    CoIconButton* removeButton() const { return m_removeButton; }
    CoIconButton* flipHorizontalButton() const { return m_flipHorizontalButton; }
    CoIconButton* flipVerticalButton() const { return m_flipVerticalButton; }
    QComboBox* colorFilterBox() const { return m_colorFilterBox; }
    CoIconButton* filmButton() const { return m_filmButton; }
    CoIconButton* deepenButton() const { return m_deepenButton; }
    CoIconButton* brightenButton() const { return m_brightenButton; }
    CoIconButton* darkenButton() const { return m_darkenButton; }
    CoIconButton* temperatureButton() const { return m_temperatureButton; }
    CoIconButton* resetButton() const { return m_resetButton; }
    CoPopup* popup() const { return m_popup; }
    QSlider* popupSlider() const { return m_popupSlider; }
    CoIconButton* popupResetButton() const { return m_popupResetButton; }
    // Made the first time a film base picture arrives, then kept.
    EditorFilmPanel* filmPanel() const;
    EditorImageItem* filmImageItem() const { return m_filmImageItem; }

public slots:
    void showControl(int index);
    void hideControl();

private slots:
    void onSliderChanged(int value);
    void onSliderReleased();
    void onSliderResetButtonClicked();
    void onButtonClicked();
    void onFilterButtonClicked();
    void onComboBoxChanged(int index);
    void onFilmButtonClicked();
    void onFilmImagePrepared(QImage image);
    void onPanelFinished(bool accepted);

private:
    CollageTemplateRegion* currentRegion() const;
    // The current region when it holds a photo.
    CollageTemplateImageHolder* currentHolder() const;
    void updateResetButton();
    void reapplyRegionFilter();

    CollageWidget* m_page = nullptr;
    GraphicsView* m_view = nullptr;
    CollageGraphicsItem* m_item = nullptr;
    CollageTemplateImageFilter* m_imageFilter = nullptr;
    int m_currentIndex = -1;
    CoSlider* m_zoomSlider = nullptr;
    CoIconButton* m_removeButton = nullptr;
    CoIconButton* m_flipHorizontalButton = nullptr;
    CoIconButton* m_flipVerticalButton = nullptr;
    CoSlider* m_rotateSlider = nullptr;
    QComboBox* m_colorFilterBox = nullptr;
    CoIconButton* m_filmButton = nullptr;
    CoIconButton* m_deepenButton = nullptr;
    CoIconButton* m_brightenButton = nullptr;
    CoIconButton* m_darkenButton = nullptr;
    CoIconButton* m_temperatureButton = nullptr;
    CoIconButton* m_resetButton = nullptr;
    CoPopup* m_popup = nullptr;
    QSlider* m_popupSlider = nullptr;
    CoIconButton* m_popupResetButton = nullptr;
    // A QPointer turns null by itself when the panel is destroyed elsewhere, so filmPanel() can
    // return null even after a panel was made. Reading it needs the complete EditorFilmPanel type,
    // hence the getter that is defined outside this header.
    QPointer<EditorFilmPanel> m_filmPanel;
    // Unlike the film panel, a plain pointer: it does not clear itself when the item is deleted.
    EditorImageItem* m_filmImageItem = nullptr;
    bool m_updating = false;
};
