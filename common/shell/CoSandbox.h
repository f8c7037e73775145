#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QMimeData;

// The one place that decides whether the program may use a folder before browsing, reading or
// writing there. This platform has no folder sandbox: every request is granted at once and no
// prompt is shown; only removed() is ever emitted, for a folder that has gone.
// One instance per process, created on first use (GUI thread) as a child of the application
// object. The operations are static so callers may use either CoSandbox::x() or instance()->x().
class CoSandbox : public QObject {
    Q_OBJECT
public:
    static CoSandbox* instance();

    static bool isSandboxed();
    static bool hasAccess(const QString& path);
    static bool requestAccess(const QString& path, int options = 0, QString* outPath = nullptr,
                              bool* outPrompted = nullptr);
    static bool requestAccessForMimeData(const QMimeData* data);
    static bool isReadable(const QString& path);
    static bool resetAccessPermissions();
    static bool requestInitialFolderAccess(const QString& path);

    ~CoSandbox() override;

signals:
    void added(const QString& path);
    void removed(const QString& path);

private:
    explicit CoSandbox(QObject* parent);

    // Folders granted by the user; filled only where the platform sandboxes folders.
    QStringList m_grantedFolders;
};
