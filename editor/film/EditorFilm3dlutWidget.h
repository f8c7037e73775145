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

// The looks page of the film pages: the ".3dl" colour tables of the listed 3D LUT folder, each
// shown as the photo rendered through it, with a strength. A strength change (and every entry)
// renders every thumbnail in list order and then the preview; a new selection only the preview.
class EditorFilm3dlutWidget : public EditorFilmListPage {
    Q_OBJECT
public:
    enum Change { SelectionChanged = 1, StrengthChanged = 2 };

    explicit EditorFilm3dlutWidget(QWidget* parent = nullptr);
    ~EditorFilm3dlutWidget() override;

    QString filterTitle() const override;
    ActionProperty actionProperty(bool force) override;
    bool acceptsProperty(const ActionProperty& property) const override;
    bool canReset() const override { return true; }
    void reset() override;

    CoSliderBox* strengthBox() const { return m_strength; }
    HistogramFrame* histogramFrame() const { return m_histogramFrame; }
    const QList<FilmCurveItem*>& looks() const { return m_looks; }
    int thumbnailIndex() const { return m_thumbnailIndex; }
    int selectedIndex() const { return m_selectedIndex; }

public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void loadData() override;
    void compareImage(bool comparing) override;
    void onDataLoaded() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onSliderChanged();
    void onFileSelected(QString filePath, bool doubleClick);

protected:
    void runTask() override;

private:
    void record(int change);
    ActionProperty buildProperty(const QString& runName, int index, bool histograms);
    void startThumbnail(int index);
    void startPreview();

    HistogramFrame* m_histogramFrame = nullptr;
    CoSliderBox* m_strength = nullptr;
    QList<FilmCurveItem*> m_looks;
    bool m_sourceHistogramShown = false;
    Histogram m_sourceHistogram;
    Histogram m_resultHistogram;
    FilmRunFlags m_runFlags;
    int m_thumbnailIndex = -1;
    int m_selectedIndex = 0;
};
