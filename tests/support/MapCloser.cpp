/*
 * Polls the top-level widgets every 20 ms and closes at most one visible MapDialog per tick with
 * the chosen result.
 */
#include "MapCloser.h"

#include <QApplication>

MapCloser::MapCloser(int result, bool useWebButton)
    : m_result(result)
    , m_useWebButton(useWebButton)
{
    browser.catchSchemes();
    connect(&m_timer, &QTimer::timeout, this, &MapCloser::poll);
    m_timer.start(20);
}

void MapCloser::poll()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* map = qobject_cast<QDialog*>(w);
        if (!map || !map->inherits("MapDialog") || !map->isVisible())
            continue;
        ++seen;
        parent = map->parentWidget();
        dialog = map;
        if (m_result == 1 && m_useWebButton)
            viaWebButton = QMetaObject::invokeMethod(map, "onWebButtonClicked");
        // The web button's slot may already have closed the dialog, so done() runs only while it
        // still shows.
        if (map->isVisible())
            map->done(m_result);
        return;
    }
}
