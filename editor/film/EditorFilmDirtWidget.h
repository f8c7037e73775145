#pragma once

#include "editor/film/EditorFilmPicturePage.h"
#include "editor/pageparts/FilmAssetListing.h"

class CoImageListWidget;
class CoSliderBox;
class FilterFilmWorker;
class QButtonGroup;
class QCheckBox;

// The dust and scratches page: a list of dirt pictures with flips and turns, stretch, amount,
// scale, offsets, white, grey or black dirt and a shadow; the layer is the film worker's
// "Dirt" mode. White and grey share one remembered amount, black keeps its own.
class EditorFilmDirtWidget : public EditorFilmPicturePage {
    Q_OBJECT
public:
    enum DirtType { White = 1, Gray = 2, Black = 3 };

    explicit EditorFilmDirtWidget(QWidget* parent = nullptr);

    QString filterTitle() const override;
    ActionProperty actionProperty(bool force) override;
    bool acceptsProperty(const ActionProperty& property) const override;
    bool canReset() const override { return true; }
    void reset() override;

    QCheckBox* shadowBox() const { return m_shadow; }
    QButtonGroup* colorGroup() const { return m_colors; }
    bool isBlackSelected() const { return m_blackSelected; }

    // The dirt pictures of one folder ("*.png", "*.jpg"), titled by their name less its first
    // four characters; each entry's data points at the page's black flag.
    void listDirtFolder(const QString& folder, FilmAssetListing::ItemsByGroup* itemsByGroup);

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
    QVariant blackFlag();

    QCheckBox* m_shadow = nullptr;
    QButtonGroup* m_colors = nullptr;
    bool m_blackSelected = false;
    int m_lightAmount = 80;
    int m_blackAmount = 40;
};
