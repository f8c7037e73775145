#pragma once

#include "browser/tree/DirNodeModel.h"

#include <QHash>

namespace FS {
class Watcher;
}

// The folder tree: "/" at the top, each folder's sub-folders read when a view first opens it,
// kept current from folder change notices.
class DirTreeModel : public DirNodeModel {
    Q_OBJECT
public:
    explicit DirTreeModel(QObject* parent = nullptr);
    ~DirTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    QStringList mimeTypes() const override;
    void fetchMore(const QModelIndex& parent) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QModelIndex indexOf(const FS::PathInfo& path, bool exact);
    void reload();

private slots:
    void onFileSystemItemChanged(int eventFlag, FS::PathInfo pathInfo);

protected:
    void fetchNode(DirTreeNode* node) override;
    void releaseNode(DirTreeNode* node) override;
    DirTreeNode* topNode() const override { return m_root; }

private:
    DirTreeNode* m_root;
    FS::Watcher* m_watcher;
    // Linux has no notices for a whole name space: every read folder has its own registration.
    QHash<DirTreeNode*, FS::Watcher*> m_folderWatchers;
};
