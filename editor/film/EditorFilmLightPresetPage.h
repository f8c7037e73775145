#pragma once

#include "common/graphics/GraphicsEvent.h"
#include "common/widgets/CoImageListItem.h"
#include "editor/film/EditorFilmListPage.h"
#include "editor/pagebase/EditorPointSelectItem.h"

#include <QList>
#include <QPointer>
#include <QString>

class CoColorButton;
class CoSliderBox;
class QCheckBox;
class GraphicsView;
class QGridLayout;

// The common part of the light panel's ".len" preset pages: the preset list, a light point
// placed on the editor view, and the worker rendering the preset. The page takes the
// view's mouse events while entered.
class EditorFilmLightPresetPage : public EditorFilmListPage, public GraphicsEvent {
    Q_OBJECT
public:
    ~EditorFilmLightPresetPage() override;

    ActionProperty actionProperty(bool force) override;
    bool acceptsProperty(const ActionProperty& property) const override;
    bool canReset() const override { return true; }

    virtual ActionProperty composeActionProperty() = 0;

    EditorPointSelectItem* pointItem() const { return m_pointItem; }
    CoColorButton* colorButton() const { return m_colorButton; }
    QCheckBox* tintBox() const { return m_tintBox; }
    int seed() const { return m_seed; }

    void onViewEnterEvent(QEvent* event) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

public slots:
    void compareImage(bool comparing) override { Q_UNUSED(comparing) }
    void onDataLoaded() override {}
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    // Gives the view its handler back and takes the point off the scene.
    void leave() override;

protected:
    // mode: the action property's name and "mode"; pointFlag: passed on to the point item.
    EditorFilmLightPresetPage(GraphicsView* view, QWidget* parent, const QString& mode, bool pointFlag);

    void runTask() override;

    // Lists the preset groups, each in its group colour, behind a "none" entry.
    void setPresetList(QList<CoImageListCategory> categories);
    // Takes the view's mouse events and focus and shows the point on its scene, first fitted to
    // the scene when fitPoint.
    void attachToView(bool fitPoint);
    // The point shows only while a preset is chosen.
    void updatePointVisible();
    // A labelled slider in column 1 of row, spanning columnSpan columns.
    static CoSliderBox* addSliderRow(QGridLayout* grid, int row, const QString& label, double minimum,
                                     double centre, double maximum, double value, QWidget* parent,
                                     int columnSpan = 1);
    // The "color/tint" box and its colour button: white, no alpha, reporting while dragged.
    void createTintControls();
    // Two draws within one millisecond must still give the preset new random parts.
    static int newSeed(int previous);

    const QString m_mode;
    GraphicsEvent* m_savedHandler = nullptr;
    QPointer<GraphicsView> m_view;
    QPointer<EditorPointSelectItem> m_pointItem;
    QCheckBox* m_tintBox = nullptr;
    CoColorButton* m_colorButton = nullptr;
    int m_seed = 0;
    QString m_lastPresetPath;
    bool m_entered = false;
    // Points kept over leave() belong to the preset for its next entry; else they are reset.
    bool m_keepPointsOnLeave = false;
};
