#pragma once

#include "editor/film/EditorFilmListPage.h"
#include "editor/film/FilmRunFlags.h"
#include "editor/film/LightLeakItem.h"

#include <QList>
#include <QTransform>

class CoIconButton;
class CoImageListWidget;
class CoSliderBox;
class CompositionModeComboBox;
class FilterFilmWorker;
class QLabel;

// The light leak page of the light panel: a grid of the light leak pictures of the free and zud
// folders, each rendered from the photo, flip and rotate buttons, opacity and scale, and (in the
// testing mode) the composition mode the picture is drawn with.
class EditorFilmLightLeakWidget : public EditorFilmListPage {
    Q_OBJECT
public:
    enum RunFlag { RunPreview = 1, RunThumbnails = 2 };

    explicit EditorFilmLightLeakWidget(QWidget* parent = nullptr);
    ~EditorFilmLightLeakWidget() override;

    QString filterTitle() const override;
    ActionProperty actionProperty(bool force) override;
    bool acceptsProperty(const ActionProperty& property) const override;
    bool canReset() const override { return true; }
    void reset() override;

    CoSliderBox* opacityBox() const { return m_opacity; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CompositionModeComboBox* compositionModeBox() const { return m_compositionMode; }
    QLabel* compositionModeLabel() const { return m_compositionLabel; }
    const QList<CoIconButton*>& commandButtons() const { return m_commandButtons; }
    const QList<LightLeakItem*>& entries() const { return m_entries; }
    QTransform pageTransform() const { return m_pageTransform; }
    int thumbnailIndex() const { return m_thumbnailIndex; }
    int selectedIndex() const { return m_selectedIndex; }

    // The ".png" pictures directly in a folder, one entry each, in listing order.
    static QList<LightLeakItem*> listLightLeakFolder(const QString& folder);

public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void leave() override;
    void loadData() override;
    void onDataLoaded() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onSliderChanged();
    void onCommandButtonClicked();
    void onCompositionModeChanged(int index);
    void onFileSelected(QString filePath, bool doubleClick);

protected:
    void runTask() override;

private:
    void mark(int bits);
    ActionProperty buildProperty(const QString& taskName, int index, bool withTransform, bool withImage);
    void startThumbnail(int index);
    void startFilm();

    CoSliderBox* m_opacity = nullptr;
    CoSliderBox* m_scale = nullptr;
    CompositionModeComboBox* m_compositionMode = nullptr;
    QLabel* m_compositionLabel = nullptr;
    QList<CoIconButton*> m_commandButtons;
    QList<LightLeakItem*> m_entries;
    QTransform m_pageTransform;
    FilmRunFlags m_runFlags;
    int m_thumbnailIndex = -1;
    int m_lastIndex = 0;
    int m_selectedIndex = 0;
};
