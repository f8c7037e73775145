#pragma once

#include "editor/core/ActionProperty.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class CollageTemplate;
class FilterColorWorker;
class FilterFilmWorker;
class FilterProcessor;
class QAction;

// Turns each region's photo and filter settings into the photo the region shows: a short chain
// of colour filter, tone adjustments and film, one step at a time through one processor. It also
// prepares the picture the film panel works on (the chain without the film).
class CollageTemplateImageFilter : public QObject {
    Q_OBJECT
public:
    explicit CollageTemplateImageFilter(QObject* parent = nullptr);
    ~CollageTemplateImageFilter() override;

    // Called by CollageTemplate::setImageFilter.
    void setCollageTemplate(CollageTemplate* collageTemplate);
    CollageTemplate* collageTemplate() const;

    // Grey scale, sepia, bandicoot, black and white, negative.
    QList<QAction*> colorFilterActions() const { return m_colorFilterActions; }
    // Starts a run for one region. A request while a run is in flight is refused: the run keeps
    // one step list, and the page's busy overlay normally prevents it.
    void applyRegionFilter(int regionIndex, bool prepareFilm);
    bool isRunning() const { return m_running; }
    // Waits, events flowing, for a step still on the filter threads and drops the run. The page
    // calls it while it is still whole; the destructor only falls back on it.
    void waitForRun();

    // The adjust step's colour temperature for a Temperature setting of -100..100.
    static int temperatureOf(int setting);

signals:
    // A region's photo is being recomputed; the page covers itself meanwhile.
    void filterStarted(int regionIndex);
    void filterFinished(int regionIndex);
    void filterProgressChanged(int progress);
    // The photo after colour filter and adjustments, without the film.
    void filmImagePrepared(QImage image);

public slots:
    void onProgressChanged(int progress);
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult);

private:
    void runNextStep(int regionIndex, const QImage& image, const QVariantMap& settings, bool prepareFilm);

    QPointer<CollageTemplate> m_template;
    FilterProcessor* m_processor = nullptr;
    FilterColorWorker* m_colorWorker = nullptr;
    FilterFilmWorker* m_filmWorker = nullptr;
    QList<QAction*> m_colorFilterActions;
    QAction* m_adjustAction = nullptr;
    QAction* m_filmAction = nullptr;
    int m_stepIndex = 0;
    QList<QAction*> m_steps;
    QImage m_stepSourceImage;
    bool m_running = false;
    // Steps submitted whose result has not come back: the workers stay until they are in.
    int m_inFlight = 0;
};
