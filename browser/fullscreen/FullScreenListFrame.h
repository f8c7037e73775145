#pragma once

#include <QFrame>
#include <QModelIndex>

class HIconListView;
class TnListModel;

// The film strip of the full-screen view: one thumbnail strip on the view's file list, kept
// centred on the current file and never taking the keyboard focus.
class FullScreenListFrame : public QFrame {
    Q_OBJECT
public:
    FullScreenListFrame(TnListModel* model, QWidget* parent = nullptr);

    QModelIndex currentIndex() const;
    void setCurrentIndex(const QModelIndex& index);
    HIconListView* listView() const { return m_view; }

signals:
    void currentIndexChanged(QModelIndex current, QModelIndex previous);

public slots:
    void onCurrentIndexChanged(QModelIndex current, QModelIndex previous);
    void onScrollListView();

private:
    HIconListView* m_view = nullptr;
};
