#pragma once

#include "editor/film/EditorFilmListPage.h"
#include "editor/film/FilmCurveItem.h"
#include "editor/film/FilmRunFlags.h"
#include "editor/filter/Histogram.h"

#include <QList>

class CoSliderBox;
class HistogramFrame;

// A film page whose list holds looks, each shown as the photo rendered through it, with an
// amount slider and the histograms of the photo and the result. A strength change (and every
// entry) renders every thumbnail in list order and then the preview; a new selection only the
// preview.
class EditorFilmLookListPage : public EditorFilmListPage {
    Q_OBJECT
public:
    enum RunFlag { RunPreview = 1, RunThumbnails = 2 };

    ~EditorFilmLookListPage() override;

    ActionProperty actionProperty(bool force) override;
    bool acceptsProperty(const ActionProperty& property) const override;
    bool canReset() const override { return true; }
    void reset() override;

    CoSliderBox* strengthBox() const { return m_strength; }
    HistogramFrame* histogramFrame() const { return m_histogramFrame; }
    const QList<FilmCurveItem*>& entries() const { return m_entries; }
    int thumbnailIndex() const { return m_thumbnailIndex; }
    int renderedIndex() const { return m_currentIndex; }

public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void compareImage(bool comparing) override;
    void onDataLoaded() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onSliderChanged();
    void onFileSelected(QString filePath, bool doubleClick);

protected:
    // The amount runs from 50 % through strengthMiddle to strengthMost (percent).
    EditorFilmLookListPage(QWidget* parent, CoImageListItemDelegate* delegate, int strengthMiddle,
                           int strengthMost);

    // The name of the page's runs and the "mode" its actions carry.
    virtual QString taskName() const = 0;
    virtual QString modeName() const = 0;
    // The path to select for a stored action's "path".
    virtual QString storedSelection(const QString& path) const { return path; }

    void runTask() override;
    void clearEntries();

    QList<FilmCurveItem*> m_entries;

private:
    void mark(int bits);
    ActionProperty buildProperty(const QString& runName, int index, bool histograms);
    void startThumbnail(int index);
    void startPreview();

    HistogramFrame* m_histogramFrame = nullptr;
    CoSliderBox* m_strength = nullptr;
    int m_strengthMost = 100;
    bool m_sourceHistogramShown = false;
    Histogram m_sourceHistogram;
    Histogram m_resultHistogram;
    FilmRunFlags m_runFlags;
    int m_thumbnailIndex = -1;
    int m_currentIndex = 0;
};
