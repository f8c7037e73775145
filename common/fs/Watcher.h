#pragma once

#include "common/fs/PathInfo.h"

#include <QList>
#include <QObject>
#include <QRegExp>
#include <QStringList>
#include <QVariant>

namespace FS {

// Tells its owner (a folder tree, folder list or file list model) of items added, removed and
// renamed in the watched location and of the location going away. Inert until enabled.
// Watch flags: 1 folder events, 2 file events, 4 the whole subtree.
class Watcher : public QObject {
    Q_OBJECT
public:
    explicit Watcher(QObject* parent = nullptr);
    ~Watcher() override;

    // Replaces the registration; patterns are case-insensitive wildcards on the file name.
    void watch(const PathInfo& path, const QStringList& patterns, int flags);
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    int registrationId() const { return m_id; }

signals:
    void pathRemoved();
    void rescanRequired();
    void itemChanged(int eventFlag, FS::PathInfo pathInfo);

private slots:
    void onItemChanged(int eventFlag, FS::PathInfo pathInfo, QVariant param);

private:
    bool m_enabled = false;
    int m_id = -1;
    PathInfo m_path;
    QList<QRegExp> m_patterns;
    int m_flags = 0;
};

} // namespace FS
