#pragma once

// One film layer run the way the pages run it: on the filter controller thread.
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "editor/core/ActionProperty.h"
#include "editor/pageparts/EditorFilmWidget.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/FilterProcessor.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

inline QImage runFilm(const QImage& image, const QVariantMap& layer)
{
    FilterFilmWorker worker;
    FilterProcessor processor;
    QSignalSpy done(&processor, &FilterProcessor::processFinished);
    processor.process(&worker, image, ActionProperty(QStringLiteral("Preprocessing"), layer), 0, 0, 100);
    if (!done.wait(20000))
        return QImage();
    return done.first().at(0).value<QImage>();
}

// Runs of a page as they come back: name, title, transform.
struct RunLog {
    explicit RunLog(EditorFilmWidget* page)
    {
        QObject::connect(page->processor(), &FilterProcessor::processFinished, page,
                         [this](QImage, ActionProperty property, int) { runs.append(property); });
    }
    QList<ActionProperty> runs;
};

inline bool settled(EditorFilmWidget* page)
{
    return QTest::qWaitFor([page]() { return !page->isBusy() && !page->isTaskScheduled() && page->runsInFlight() == 0; },
                           20000);
}

// Moves the mouse over the list, rowStep pixels a row, until the entry of path is under it, then
// sends a press or release there (a move sends nothing more).
inline bool pointAtEntry(CoImageListWidget* list, const QString& path, QEvent::Type type, int rowStep = 6)
{
    QWidget* grid = list->listWidget();
    for (int y = 2; y < grid->height(); y += rowStep) {
        for (int x = 2; x < grid->width(); x += 6) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grid, &move);
            if (list->activeFilePath() != path)
                continue;
            if (type != QEvent::MouseMove) {
                QMouseEvent press(type, QPointF(x, y), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(grid, &press);
            }
            return true;
        }
    }
    return false;
}

// The page's command button of the given "_cmd".
template <class Page>
CoIconButton* commandButton(Page* page, const QString& command)
{
    for (CoIconButton* b : page->commandButtons()) {
        if (b->property("_cmd").toString() == command)
            return b;
    }
    return nullptr;
}
