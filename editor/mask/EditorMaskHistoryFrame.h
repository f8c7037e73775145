#pragma once

#include <QFrame>

class EditorMaskItem;

// The grid of the mask history's thumbnails, two to a row, newest first; a click loads that
// mask into the item.
class EditorMaskHistoryFrame : public QFrame {
    Q_OBJECT
public:
    explicit EditorMaskHistoryFrame(EditorMaskItem* item, QWidget* parent = nullptr);

signals:
    void historySelected();

private slots:
    void onThumbnailButtonClicked();

private:
    EditorMaskItem* m_item = nullptr;
};
