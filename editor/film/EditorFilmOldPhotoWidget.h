#pragma once

#include "editor/film/EditorFilmPicturePage.h"
#include "editor/pageparts/FilmAssetListing.h"

class CoImageListWidget;
class CoSliderBox;
class FilterFilmWorker;
class QCheckBox;

// The old photo page: a list of aged-paper pictures with flips and turns, stretch, amount,
// scale, offsets and a soft light switch. The layer is an "Overlay" marked with the tab
// "OldPhoto", blended with overlay or soft light under the photo's own pixels.
class EditorFilmOldPhotoWidget : public EditorFilmPicturePage {
    Q_OBJECT
public:
    explicit EditorFilmOldPhotoWidget(QWidget* parent = nullptr);

    QString filterTitle() const override;
    ActionProperty actionProperty(bool force) override;
    bool acceptsProperty(const ActionProperty& property) const override;
    bool canReset() const override { return true; }
    void reset() override;

    QCheckBox* softLightBox() const { return m_softLight; }

    // The pictures of one folder ("*.png", "*.jpg"): "oldphoto_a-" in a name reads "A" in its
    // title, "oldphoto_b-" reads "B".
    static void listOldPhotoFolder(const QString& folder, FilmAssetListing::ItemsByGroup* itemsByGroup);

public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void leave() override;
    void loadData() override;
    void onDataLoaded() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onValueChanged();

protected:
    void runTask() override;

private:
    ActionProperty buildProperty(bool withTransform) const;

    QCheckBox* m_softLight = nullptr;
};
