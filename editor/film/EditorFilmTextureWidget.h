#pragma once

#include "editor/film/EditorFilmListPage.h"
#include "editor/pageparts/FilmAssetListing.h"

class CoImageListWidget;
class CoSliderBox;
class FilterFilmWorker;

// The texture page: a list of texture pictures (shown at their own pixel scale) with amount
// and scale; the layer is the film worker's "Texture" mode.
class EditorFilmTextureWidget : public EditorFilmListPage {
    Q_OBJECT
public:
    explicit EditorFilmTextureWidget(QWidget* parent = nullptr);

    QString filterTitle() const override;
    ActionProperty actionProperty(bool force) override;
    bool acceptsProperty(const ActionProperty& property) const override;
    bool canReset() const override { return true; }
    void reset() override;

    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* scaleBox() const { return m_scale; }

    // The texture pictures of one folder ("*.png", "*.jpg"), titled "Canvas fine" for
    // canvas-fine.png.
    static void listTextureFolder(const QString& folder, FilmAssetListing::ItemsByGroup* itemsByGroup);

public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void leave() override;
    void loadData() override;
    void onDataLoaded() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onValueChanged();
    void onFileSelected(QString filePath, bool doubleClick);

protected:
    void runTask() override;

private:
    ActionProperty buildProperty(bool useCurrentPath) const;

    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_scale = nullptr;
};
