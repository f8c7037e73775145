#pragma once

#include "browser/viewer/ShareAction.h"
#include "common/graphics/GraphicsEvent.h"
#include "common/pages/CommWidget.h"
#include "image/Image.h"
#include "image/save/SaveConfig.h"

#include <QImage>
#include <QModelIndex>

class BatchBottomFrame;
class BatchControlFrame;
class BatchWidgetPrivate;
class CoIconButton;
class EditorImageItem;
class EditorObjectControlItem;
class GraphicsView;
class HIconListView;
class ImageInfoDialog;
class QLabel;
class TnListModel;
class ZoomNavigation;

// The "batch" tab: a strip of photos, the current one run through the batch settings in a
// zoomable view, the settings panel on the right and the bar below; saves every photo of the
// strip with those settings. The panel's state is kept in "/batch.dmxbat" in the data folder.
class BatchWidget : public CommWidget, public GraphicsEvent, public ShareAction {
    Q_OBJECT
public:
    explicit BatchWidget(QWidget* parent = nullptr);
    ~BatchWidget() override;

    void aboutToClose() override;
    // The settings are kept on closing, the list of photos is not: a filled list is asked about.
    bool confirmQuit(QWidget* widget) override;

    void setResultImage(const QImage& image);
    // Marks the shown photo as damaged, with the reason as the mark's tip; an empty reason
    // takes the mark away.
    void setSourceDamaged(const QString& reason);
    CoIconButton* damageMark() const { return m_damageMark; }
    QImage resultImage() const { return m_result; }
    QImage renderResult() const;
    void setCompareMode(bool pressed);
    void loadSettings(const QString& path);
    void saveSettings(const QString& path);
    void saveAll(const SaveLocationConfig& location, const SaveNameConfig& name, const SaveOptionConfig& option);
    void updateSizeLabel();
    QImage filmInputImage() const;
    QImage lightInputImage() const;

    EditorImageItem* imageItem() const { return m_imageItem; }
    EditorObjectControlItem* objectController() const { return m_objects; }
    BatchControlFrame* controlFrame() const { return m_panel; }
    BatchBottomFrame* bottomFrame() const { return m_bottom; }
    BatchWidgetPrivate* pipeline() const { return m_pipeline; }
    TnListModel* model() const { return m_model; }
    HIconListView* strip() const { return m_strip; }
    GraphicsView* view() const { return m_view; }
    ZoomNavigation* navigator() const { return m_navigator; }
    QLabel* beforeLabel() const { return m_beforeLabel; }
    ImageInfoDialog* infoDialog() const { return m_infoDialog; }
    QString settingsFilePath() const;

    // GraphicsEvent
    void onViewZoomChanged(double zoom) override;
    void onSceneKeyEvent(QKeyEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;
    // ShareAction
    IMG::Image shareImage(QString* name) override;
    void pasteMimeData(const QMimeData* mimeData) override;

public slots:
    void created() override;
    void loadFiles(const QStringList& files);
    void explorerImageDoubleClicked(QString path) override;
    void processMimeData(const QMimeData& mimeData, QString mode = QString()) override;
    void visibilityChanged(bool visible) override;
    void windowMinimized() override;
    void showInfo();
    void rotateImage(int angle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onProjectReaderFinished(bool success, QString error);
    void onProjectWriterFinished(bool success, QString error);
    void onImageItemMarginsChanged();
    void onZoomChanged(double zoom);
    void onViewSizeChanged();
    void onRowCountChanged(int count);
    void onCurrentChanged(QModelIndex current, QModelIndex previous);
    void onImageLoaded(QString path, IMG::Image image);
    void onSaveRequested();

private:
    void selectInserted(int inserted, int first, int last);
    void updateNavigatorVisibility();
    void placeDamageMark();
    void showMessage(const QString& text);

    QImage m_result;
    TnListModel* m_model = nullptr;
    HIconListView* m_strip = nullptr;
    GraphicsView* m_view = nullptr;
    ZoomNavigation* m_navigator = nullptr;
    QLabel* m_beforeLabel = nullptr;
    CoIconButton* m_damageMark = nullptr;
    BatchControlFrame* m_panel = nullptr;
    BatchBottomFrame* m_bottom = nullptr;
    EditorImageItem* m_imageItem = nullptr;
    EditorObjectControlItem* m_objects = nullptr;
    ImageInfoDialog* m_infoDialog = nullptr;
    BatchWidgetPrivate* m_pipeline = nullptr;
    bool m_comparing = false;
};
