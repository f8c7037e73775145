#pragma once

#include "common/pages/CommWidget.h"

#include <QStringList>
#include <QUrl>

// A mode page whose contents arrive with its own subsystem (viewer, editor, cut-out, batch,
// collage, combine, animated GIF, print, intro). It already takes part in the window's
// routing and lifecycle: it is built on first use, keeps the last request it was handed, and
// is asked before the window closes.
class ModePage : public CommWidget {
    Q_OBJECT
public:
    explicit ModePage(const QString& tab, QWidget* parent = nullptr);

    QString tabName() const { return m_tab; }

    // The last request handed to the page.
    int requestCount() const { return m_requestCount; }
    QString lastMode() const { return m_lastMode; }
    QList<QUrl> lastUrls() const { return m_lastUrls; }
    QStringList lastFormats() const { return m_lastFormats; }
    QByteArray lastData(const QString& format) const { return m_lastData.value(format); }
    // The last file handed to the viewer page's openFile, and its loupe flag.
    QString lastOpenedFile() const { return m_lastOpenedFile; }
    bool lastOpenedInLoupe() const { return m_lastOpenedInLoupe; }

    int createdCount() const { return m_createdCount; }
    int confirmQuitCount() const { return m_confirmQuitCount; }
    int aboutToCloseCount() const { return m_aboutToCloseCount; }
    int minimizedCount() const { return m_minimizedCount; }
    int pauseCount() const { return m_pauseCount; }
    int resumeCount() const { return m_resumeCount; }

    void aboutToClose() override;

public slots:
    void created() override;
    void processMimeData(const QMimeData& mimeData, QString mode) override;
    void windowMinimized() override;
    bool confirmQuit(QWidget* widget) override;
    void pauseThumbnail() override;
    void resumeThumbnail() override;
    // What the viewer page does with a file handed to the program; kept as a request here.
    void openFile(const QString& filePath, bool loupeView);

private:
    QString m_tab;
    int m_requestCount = 0;
    QString m_lastMode;
    QList<QUrl> m_lastUrls;
    QStringList m_lastFormats;
    QHash<QString, QByteArray> m_lastData;
    QString m_lastOpenedFile;
    bool m_lastOpenedInLoupe = false;
    int m_createdCount = 0;
    int m_confirmQuitCount = 0;
    int m_aboutToCloseCount = 0;
    int m_minimizedCount = 0;
    int m_pauseCount = 0;
    int m_resumeCount = 0;
};
