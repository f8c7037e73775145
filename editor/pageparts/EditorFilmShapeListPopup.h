#pragma once

#include "common/widgets/CoImageListItem.h"
#include "common/widgets/CoPopup.h"

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>

class CoImageListWidget;

// A grid of shape pictures from a root's "/free" and "/zud" folders, grouped by the root's
// "category.ini"; files whose name has no category prefix stay out of the list. With live
// preview on, the shape under the pointer is reported at once. Accepting reports the shape under
// the pointer while hovering, else the current one.
class EditorFilmShapeListPopup : public CoPopup {
    Q_OBJECT
public:
    CoImageListWidget* listWidget() const { return m_list; }
    bool livePreview() const { return m_livePreview; }
    void setLivePreview(bool on) { m_livePreview = on; }

    // The file name without titlePrefix, dashes shown as spaces.
    static QString shapeTitle(const QString& name, const QString& titlePrefix);
    static QList<CoImageListCategory> loadShapeList(const QString& root, const QString& titlePrefix);

signals:
    void fileSelected(QString file);

public slots:
    void accept() override;
    void onFileSelected(QString file, bool doubleClick);

protected:
    EditorFilmShapeListPopup(QWidget* parent, const QString& root, const QSize& imageSize,
                             const QString& titlePrefix);

    CoImageListWidget* m_list = nullptr;

private:
    static void scanShapeFolder(const QString& folder, const QString& titlePrefix,
                                QHash<QString, QList<CoImageListItem>>* items);

    bool m_livePreview = false;
};
