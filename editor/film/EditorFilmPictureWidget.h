#pragma once

#include "editor/film/EditorFilmPicturePage.h"

class CoImageListFileItemDelegate;

// The shared body of the nature and mask pages: a list of pictures from a listed resource
// folder laid over the photo with the picture page's controls, starting at amount 100 with
// stretch off. A picture previewed by hovering is shown unflipped; the transform belongs to
// the item that was current when it was last kept.
class EditorFilmPictureWidget : public EditorFilmPicturePage {
    Q_OBJECT
public:
    ActionProperty actionProperty(bool force) override;
    bool canReset() const override { return true; }
    void reset() override;

    CoSliderBox* offsetXBox() const { return m_x; }
    CoSliderBox* offsetYBox() const { return m_y; }
    QTransform pictureTransform() const { return m_transform; }

public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void loadData() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onValueChanged();

protected:
    EditorFilmPictureWidget(CoImageListFileItemDelegate* delegate, QWidget* parent);

    void runTask() override;
    QGridLayout* controlGrid() const { return m_grid; }
    ActionProperty buildProperty(bool useTransform) const;

    // The action name, also the "tab" value: "Nature" or "Mask".
    virtual QString taskName() const = 0;
    // The worker's "mode" of the layer.
    virtual QString layerMode() const = 0;
    virtual QString rootFolder() const = 0;
    virtual QStringList fileFilters() const = 0;
    // The data of every item of a category (its "thumbscale" on the nature page).
    virtual QVariant itemData(const QMap<QString, QString>& categoryProperties) const = 0;
    // The page's own keys of a run.
    virtual void addParameters(QVariantMap* parameters) const = 0;
    // Called on enter with child signals blocked, before the stored values are loaded.
    virtual void prepareEnter() {}
    // Loads the page's own keys of a stored layer.
    virtual void loadParameters(const ActionProperty& property) { Q_UNUSED(property) }
    virtual void resetOwnControls() {}

private:
    QGridLayout* m_grid = nullptr;
};
