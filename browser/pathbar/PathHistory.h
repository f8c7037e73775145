#pragma once

#include "common/fs/PathInfo.h"

#include <QByteArray>
#include <QList>
#include <QObject>

// The browser's folder navigation: the current folder with the folders to go back and forward
// to, nearest first. A change of it is what moves the browser.
class PathHistory : public QObject {
    Q_OBJECT
public:
    static constexpr int SavedPaths = 10;

    explicit PathHistory(QObject* parent = nullptr);

    virtual bool push(const FS::PathInfo& path);
    virtual bool back();
    virtual bool forward();
    virtual int backCount() const { return m_back.size(); }
    virtual int forwardCount() const { return m_forward.size(); }
    virtual FS::PathInfo current() const { return m_current; }
    virtual const QList<FS::PathInfo>& backList() const { return m_back; }
    virtual const QList<FS::PathInfo>& forwardList() const { return m_forward; }
    // At most ten paths: current, then forward entries, then back entries, nearest first.
    virtual QByteArray save() const;
    // Saved forward entries come back as back entries, ahead of the saved back entries.
    virtual FS::PathInfo restore(const QByteArray& bytes);

signals:
    void changed(FS::PathInfo pathInfo);
    void restored(FS::PathInfo pathInfo);

private:
    FS::PathInfo m_current;
    QList<FS::PathInfo> m_back;
    QList<FS::PathInfo> m_forward;
};
