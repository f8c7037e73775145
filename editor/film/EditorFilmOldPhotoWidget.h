#pragma once

#include "editor/film/EditorFilmListPage.h"
#include "editor/film/FilmAssetListing.h"

#include <QTransform>

class CoImageListWidget;
class CoSliderBox;
class FilterFilmWorker;
class QCheckBox;

// The old photo page: a list of aged-paper pictures with flips and turns, stretch, amount,
// scale, offsets and a soft light switch. The layer is an "Overlay" marked with the tab
// "OldPhoto", blended with overlay or soft light under the photo's own pixels.
class EditorFilmOldPhotoWidget : public EditorFilmListPage {
    Q_OBJECT
public:
    explicit EditorFilmOldPhotoWidget(QWidget* parent = nullptr);

    QString filterTitle() const override;
    ActionProperty actionProperty(bool force) override;
    bool acceptsProperty(const ActionProperty& property) const override;
    bool canReset() const override { return true; }
    void reset() override;

    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoSliderBox* xBox() const { return m_x; }
    CoSliderBox* yBox() const { return m_y; }
    QCheckBox* stretchBox() const { return m_stretch; }
    QCheckBox* softLightBox() const { return m_softLight; }
    QTransform pageTransform() const { return m_transform; }

    // The pictures of one folder ("*.png", "*.jpg"): "oldphoto_a-" in a name reads "A" in its
    // title, "oldphoto_b-" reads "B".
    static void listOldPhotoFolder(const QString& folder, FilmAssetListing::ItemsByGroup* itemsByGroup);

public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void leave() override;
    void loadData() override;
    void onDataLoaded() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onCommandButtonClicked();
    void onValueChanged();
    void onFileSelected(QString filePath, bool doubleClick);

protected:
    void runTask() override;

private:
    ActionProperty buildProperty(bool withTransform) const;
    void updateOffsetEnabled();

    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_x = nullptr;
    CoSliderBox* m_y = nullptr;
    QCheckBox* m_stretch = nullptr;
    QCheckBox* m_softLight = nullptr;
    QTransform m_transform;
    int m_lastCurrentIndex = 0;
    int m_selectedIndex = 0;
};
