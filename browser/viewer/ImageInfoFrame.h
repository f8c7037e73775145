/*
 * Declares the panel that shows either one file or a selection's totals, with setImageInfo() and
 * setFiles() as the two entry points, each replacing what the other showed. The accessors hand out
 * the inner widgets, which remain owned by the frame.
 */
#pragma once

#include "image/ImageInfo.h"

#include <QFrame>
#include <QVariant>

class CoIconButton;
class ImageInfoFrame_Delegate;
class ImageInfoFrame_Model;
class QStandardItem;
class QTreeView;

// Everything known about one file as a two-column tree (file, metadata, colour profile), or the
// count and total size of a selection, with navigation, edit and copy buttons.
class ImageInfoFrame : public QFrame {
    Q_OBJECT
public:
    explicit ImageInfoFrame(QWidget* parent = nullptr);

    void setImageInfo(const IMG::ImageInfo& info);
    void setFiles(int count, quint64 totalBytes);
    void clear();
    void setNavigationVisible(bool visible);
    void setEditButtonVisible(bool visible);
    // The group must be an item of this frame's model; a null image adds a text-only row.
    void addRow(QStandardItem* group, const QString& label, const QVariant& value, const QVariant& image);
    // Takes the full width of the tree; the label column and scroll bar are subtracted inside.
    void updateWrapWidth(int treeWidth);

    // Empty after clear(), for a selection, and when folder or name is missing.
    QString path() const { return m_path; }
    IMG::ImageInfo imageInfo() const { return m_info; }
    ImageInfoFrame_Model* model() const { return m_model; }
    ImageInfoFrame_Delegate* delegate() const { return m_delegate; }
    QTreeView* tree() const { return m_tree; }
    CoIconButton* backButton() const { return m_back; }
    CoIconButton* forwardButton() const { return m_forward; }
    CoIconButton* editButton() const { return m_edit; }
    CoIconButton* copyButton() const { return m_copy; }

signals:
    void navigate(int direction);
    void editMetaRequested(QString filePath);

public slots:
    void onButtonClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Valid for rows 0 to 2.
    QStandardItem* group(int row) const;
    void addEmptyRow(QStandardItem* group);

    QString m_path;
    ImageInfoFrame_Model* m_model = nullptr;
    ImageInfoFrame_Delegate* m_delegate = nullptr;
    QTreeView* m_tree = nullptr;
    CoIconButton* m_back = nullptr;
    CoIconButton* m_forward = nullptr;
    CoIconButton* m_edit = nullptr;
    CoIconButton* m_copy = nullptr;
    // What the copy button hands to the clipboard; a default object while a selection is shown.
    IMG::ImageInfo m_info;
};
