#pragma once

#include "common/widgets/CoImageListItem.h"
#include "common/widgets/CoPopup.h"

#include <QHash>
#include <QList>
#include <QString>

class CoImageListWidget;

// The grid of bokeh shapes of ":/res/filter/bshape" ("/free" and "/zud"), grouped by the root's
// "category.ini"; the companion pictures have no category prefix and stay out of the list. With
// live preview on, the shape under the pointer is reported at once.
class EditorFilmBokehShapeListPopup : public CoPopup {
    Q_OBJECT
public:
    explicit EditorFilmBokehShapeListPopup(QWidget* parent = nullptr);

    CoImageListWidget* listWidget() const { return m_list; }
    bool livePreview() const { return m_livePreview; }
    void setLivePreview(bool on) { m_livePreview = on; }

    // "bshape_t-001-circle" shows as "001 circle".
    static QString shapeTitle(const QString& name);
    static QList<CoImageListCategory> loadShapeList(const QString& root);

signals:
    void fileSelected(QString file);

public slots:
    void accept() override;
    void onFileSelected(QString file, bool doubleClick);

private:
    static void scanShapeFolder(const QString& folder, QHash<QString, QList<CoImageListItem>>* items);

    CoImageListWidget* m_list = nullptr;
    bool m_livePreview = false;
};
