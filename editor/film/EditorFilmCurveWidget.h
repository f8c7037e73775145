#pragma once

#include "editor/film/EditorFilmListPage.h"
#include "editor/film/FilmRunFlags.h"
#include "editor/film/FilmCurveItem.h"
#include "editor/filter/Histogram.h"

#include <QList>

class CoImageListWidget;
class CoSliderBox;
class FilterFilmWorker;
class HistogramFrame;

// The film looks page: a grid of looks (built-in looks and the ".acv" presets of the free and
// zud folders), each rendered from the photo, with a strength slider. The duotone instance
// lists the same looks and sends them as duotone layers.
class EditorFilmCurveWidget : public EditorFilmListPage {
    Q_OBJECT
public:
    enum RunFlag { RunPreview = 1, RunThumbnails = 2 };

    explicit EditorFilmCurveWidget(bool duotone, QWidget* parent = nullptr);
    ~EditorFilmCurveWidget() override;

    QString filterTitle() const override;
    ActionProperty actionProperty(bool force) override;
    bool acceptsProperty(const ActionProperty& property) const override;
    bool canReset() const override { return true; }
    void reset() override;

    bool isDuotone() const { return m_duotone; }
    CoSliderBox* strengthBox() const { return m_strength; }
    HistogramFrame* histogramFrame() const { return m_histogramFrame; }
    const QList<FilmCurveItem*>& entries() const { return m_entries; }
    int thumbnailIndex() const { return m_thumbnailIndex; }
    int renderedIndex() const { return m_currentIndex; }

    // The ".acv" presets directly in a folder, one entry each, in listing order.
    static QList<FilmCurveItem*> listCurveFolder(const QString& folder);

public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void leave() override;
    void loadData() override;
    void compareImage(bool comparing) override;
    void onDataLoaded() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onSliderChanged();
    void onFileSelected(QString filePath, bool doubleClick);

protected:
    void runTask() override;

private:
    void mark(int bits);
    ActionProperty buildProperty(const QString& taskName, int index, bool histogramSlots);
    void startThumbnail(int index);
    void startFilm();

    HistogramFrame* m_histogramFrame = nullptr;
    CoSliderBox* m_strength = nullptr;
    QList<FilmCurveItem*> m_entries;
    bool m_duotone = false;
    Histogram m_sourceHistogram;
    Histogram m_resultHistogram;
    bool m_sourceHistogramShown = false;
    FilmRunFlags m_runFlags;
    int m_thumbnailIndex = -1;
    int m_currentIndex = 0;
};
