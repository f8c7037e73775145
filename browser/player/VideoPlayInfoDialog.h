#pragma once

#include "browser/player/media/MediaStatistics.h"
#include "common/widgets/CoDialog.h"

class QTextBrowser;

// The facts of the playing media as a two-column table.
class VideoPlayInfoDialog : public CoDialog {
public:
    explicit VideoPlayInfoDialog(QWidget* parent = nullptr);

    void setStatistics(const MediaStatistics& statistics);
    QString html() const;

    static QString tableHtml(const MediaStatistics& statistics);

private:
    MediaStatistics m_statistics;
    QTextBrowser* m_browser = nullptr;
};
