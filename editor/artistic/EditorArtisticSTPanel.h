#pragma once

#include "common/graphics/GraphicsEvent.h"
#include "common/widgets/CoImageListItem.h"
#include "editor/pagebase/EditorPanel.h"

#include <QImage>
#include <QList>
#include <QString>

class CompareButtonHelper;
class CoImageListWidget;
class FilterArtisticSTWorker;
class GraphicsImageItem;
class GraphicsView;

// The floating panel in which the user picks a painting style for the style transfer: the
// styles of ":/res/filter/artisticst" in their categories, a low-resolution preview of the image
// in the chosen one, and the chosen style's path as the result ("ArtisticST" {"style"}).
class EditorArtisticSTPanel : public EditorPanel, public GraphicsEvent {
    Q_OBJECT
public:
    static constexpr const char* StyleFolder = ":/res/filter/artisticst";

    EditorArtisticSTPanel(QWidget* host, const QMargins& margins, int type);
    ~EditorArtisticSTPanel() override;

    // The styles of the style folder, by category, "none" first in the first.
    static QList<CoImageListCategory> styleCategories();

    CoImageListWidget* styleList() const { return m_styleList; }
    GraphicsView* view() const { return m_view; }
    GraphicsImageItem* previewItem() const { return m_imageItem; }
    QString style() const { return m_style; }
    QImage sourceImage() const { return m_sourceImage; }
    QImage resultImage() const { return m_resultImage; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void onViewMouseEvent(QMouseEvent* event, bool panning) override;

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();
    void onCompareButtonPressed();
    void onCompareButtonReleased();
    void onFileSelected(QString filePath, bool doubleClick);

protected:
    void preparePanel() override;
    void panelFinished(bool accepted) override;
    void adjustContentSize(const QSize& available) override;
    void process() override;

private:
    CoImageListWidget* m_styleList = nullptr;
    GraphicsView* m_view = nullptr;
    GraphicsImageItem* m_imageItem = nullptr;
    CompareButtonHelper* m_buttonCompare = nullptr;
    CompareButtonHelper* m_viewCompare = nullptr;
    QString m_style;
    QImage m_sourceImage;
    QImage m_resultImage;
    FilterArtisticSTWorker* m_worker = nullptr;
};
