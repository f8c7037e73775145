#pragma once

#include "editor/pagebase/EditorPanel.h"

#include <QPointF>
#include <QSize>
#include <QString>
#include <QVariant>

class CoIconButton;
class EditorDecorationPropWidget;
class EditorImageItem;
class GraphicsView;
class QLabel;

// Frames, shapes and borders for the whole photo. Editing happens on a reduced copy in the
// panel's own preview item; on accept the opener reads the result word ("change" or "merge")
// and the preview item's decoration state and applies them to the real photo.
class EditorDecorationPanel : public EditorPanel {
    Q_OBJECT
public:
    EditorDecorationPanel(QWidget* host, const QMargins& margins, int type);
    ~EditorDecorationPanel() override;

    QString result() const { return m_result; }
    QVariant previewState() const;
    void setMergeVisible(bool visible);
    void updateSizeLabel(const QSize& photoSize, const QSize& resultSize);

    // Bakes the item with its decoration into one picture and destroys the item. offset receives
    // how far the photo's centre moves in the baked picture. A picture past the decode limit is
    // refused: the result is null and offset is zero.
    static QImage renderDecorated(EditorImageItem* item, QPointF* offset);

    GraphicsView* view() const { return m_view; }
    EditorImageItem* previewItem() const { return m_previewItem; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    EditorDecorationPropWidget* propWidget() const { return m_propWidget; }
    CoIconButton* deleteButton() const { return m_deleteButton; }
    CoIconButton* mergeButton() const { return m_mergeButton; }
    int openMode() const { return m_openMode; }

public slots:
    void onButtonClicked();
    void onPropWidgetAccepted();
    void onImageItemMarginsChanged();
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void preparePanel() override;
    void panelFinished(bool accepted) override;
    void adjustContentSize(const QSize& maximum) override;

private:
    void fitView();

    GraphicsView* m_view = nullptr;
    EditorImageItem* m_previewItem = nullptr;
    QLabel* m_sizeLabel = nullptr;
    EditorDecorationPropWidget* m_propWidget = nullptr;
    CoIconButton* m_deleteButton = nullptr;
    CoIconButton* m_mergeButton = nullptr;
    QSize m_labelSize;
    bool m_listsBuilt = false;
    QVariant m_openState;
    int m_openMode = 0;
    QString m_result;
    bool m_copyPending = false;
};
