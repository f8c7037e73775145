#pragma once

#include "common/widgets/CoImageListItem.h"
#include "common/widgets/CoPopup.h"

#include <QHash>
#include <QList>
#include <QString>

class CoImageListWidget;

// The grid of light shapes of ":/res/filter/lightshape" ("/free" and "/zud"), grouped by the
// root's "category.ini". With live preview on, the shape under the pointer is reported at once;
// whatever a hover showed is taken back to the committed choice when the popup closes.
class EditorFilmLightShapeListPopup : public CoPopup {
    Q_OBJECT
public:
    explicit EditorFilmLightShapeListPopup(QWidget* parent = nullptr);

    CoImageListWidget* listWidget() const { return m_list; }
    bool livePreview() const { return m_livePreview; }
    void setLivePreview(bool on) { m_livePreview = on; }

    // "shape-205-wide" shows as "205 wide".
    static QString shapeTitle(const QString& name);
    static QList<CoImageListCategory> loadShapeList(const QString& root);

signals:
    void fileSelected(QString file);

public slots:
    void accept() override;
    void onFileSelected(QString file, bool doubleClick);
    void onClosed();

private:
    static void scanShapeFolder(const QString& folder, QHash<QString, QList<CoImageListItem>>* items);

    CoImageListWidget* m_list = nullptr;
    bool m_livePreview = false;
};
