#pragma once

#include "browser/tree/DirNodeModel.h"

namespace FS {
class Watcher;
}

// The sub-folders of one folder, for the folder list: a chain of nodes from "/" down to the
// folder, whose last node's children are the rows.
class DirListModel : public DirNodeModel {
    Q_OBJECT
public:
    explicit DirListModel(QObject* parent = nullptr);
    ~DirListModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;

    FS::PathInfo currentPath() const { return m_path; }

public slots:
    void setCurrentPath(FS::PathInfo pathInfo);
    void clear();

private slots:
    void onFileSystemPathRemoved();
    void onFileSystemItemChanged(int eventFlag, FS::PathInfo pathInfo);

protected:
    DirTreeNode* topNode() const override { return m_current; }

private:
    void buildChain();

    FS::PathInfo m_path;
    DirTreeNode* m_chain = nullptr;
    DirTreeNode* m_current = nullptr;
    FS::Watcher* m_watcher;
};
