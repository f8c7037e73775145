/*
 * Records each call it receives, as a counter or as a copy of the latest request, which the
 * getters in the header read back; nothing is displayed or passed on.
 */
#include "app/ModePage.h"

ModePage::ModePage(const QString& tab, QWidget* parent)
    : CommWidget(parent)
    , m_tab(tab)
{
    setProperty("_tab", tab);
}

void ModePage::created()
{
    ++m_createdCount;
}

void ModePage::processMimeData(const QMimeData& mimeData, QString mode)
{
    ++m_requestCount;
    m_lastMode = mode;
    m_lastUrls = mimeData.urls();
    m_lastFormats = mimeData.formats();
    // Cleared first so that formats of an earlier request do not linger; lastData then returns an
    // empty array for a format the newest request lacks.
    m_lastData.clear();
    for (const QString& format : m_lastFormats)
        m_lastData.insert(format, mimeData.data(format));
}

void ModePage::windowMinimized()
{
    ++m_minimizedCount;
}

bool ModePage::confirmQuit(QWidget* widget)
{
    Q_UNUSED(widget);
    ++m_confirmQuitCount;
    return true;
}

void ModePage::aboutToClose()
{
    ++m_aboutToCloseCount;
}

void ModePage::pauseThumbnail()
{
    ++m_pauseCount;
}

void ModePage::resumeThumbnail()
{
    ++m_resumeCount;
}

void ModePage::openFile(const QString& filePath, bool loupeView)
{
    m_lastOpenedFile = filePath;
    m_lastOpenedInLoupe = loupeView;
}
