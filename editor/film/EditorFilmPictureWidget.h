#pragma once

#include "editor/pageparts/EditorFilmWidget.h"

#include <QTransform>

class CoImageListItemDelegate;
class CoImageListWidget;
class CoSliderBox;
class FilterFilmWorker;
class QCheckBox;
class QGridLayout;

// The shared body of the nature and mask pages: a list of pictures from a listed resource
// folder laid over the photo, with amount, scale, offsets, stretch and flip/rotate buttons.
// A picture previewed by hovering is shown unflipped; the transform belongs to the item that
// was current when it was last kept.
class EditorFilmPictureWidget : public EditorFilmWidget {
    Q_OBJECT
public:
    ~EditorFilmPictureWidget() override;

    ActionProperty actionProperty(bool force) override;
    bool isSelectionCommitted() const override;
    void setSelectionCommitted(bool committed) override;
    bool canReset() const override { return true; }
    void reset() override;

    CoImageListWidget* listWidget() const { return m_list; }
    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoSliderBox* offsetXBox() const { return m_offsetX; }
    CoSliderBox* offsetYBox() const { return m_offsetY; }
    QCheckBox* stretchBox() const { return m_stretch; }
    QTransform pictureTransform() const { return m_transform; }
    int keptIndex() const { return m_keptIndex; }
    int previewedIndex() const { return m_previewedIndex; }
    FilterFilmWorker* worker() const { return m_worker; }

public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void loadData() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onCommandButtonClicked();
    void onValueChanged();
    void onFileSelected(QString filePath, bool doubleClick);

protected:
    EditorFilmPictureWidget(CoImageListItemDelegate* delegate, QWidget* parent);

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
    void updateOffsetControls();

    CoImageListWidget* m_list = nullptr;
    QGridLayout* m_grid = nullptr;
    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_offsetX = nullptr;
    CoSliderBox* m_offsetY = nullptr;
    QCheckBox* m_stretch = nullptr;
    FilterFilmWorker* m_worker = nullptr;
    QTransform m_transform;
    int m_keptIndex = 0;
    int m_previewedIndex = 0;
};
