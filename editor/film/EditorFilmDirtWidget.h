#pragma once

#include "editor/film/EditorFilmListPage.h"
#include "editor/film/FilmAssetListing.h"

#include <QTransform>

class CoImageListWidget;
class CoSliderBox;
class FilterFilmWorker;
class QButtonGroup;
class QCheckBox;

// The dust and scratches page: a list of dirt pictures with flips and turns, stretch, amount,
// scale, offsets, white, grey or black dirt and a shadow; the layer is the film worker's
// "Dirt" mode. White and grey share one remembered amount, black keeps its own.
class EditorFilmDirtWidget : public EditorFilmListPage {
    Q_OBJECT
public:
    enum DirtType { White = 1, Gray = 2, Black = 3 };

    explicit EditorFilmDirtWidget(QWidget* parent = nullptr);

    QString filterTitle() const override;
    ActionProperty actionProperty(bool force) override;
    bool acceptsProperty(const ActionProperty& property) const override;
    bool canReset() const override { return true; }
    void reset() override;

    // Offsets move the picture only when it overflows: off at scale 100 with stretch on.
    void updateOffsetEnabled();

    CoSliderBox* amountBox() const { return m_amount; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoSliderBox* xBox() const { return m_x; }
    CoSliderBox* yBox() const { return m_y; }
    QCheckBox* stretchBox() const { return m_stretch; }
    QCheckBox* shadowBox() const { return m_shadow; }
    QButtonGroup* colorGroup() const { return m_colors; }
    QTransform pageTransform() const { return m_transform; }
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
    void onCommandButtonClicked();
    void onValueChanged();
    void onFileSelected(QString filePath, bool doubleClick);

protected:
    void runTask() override;

private:
    ActionProperty buildProperty(bool withTransform) const;
    QVariant blackFlag();

    CoSliderBox* m_amount = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_x = nullptr;
    CoSliderBox* m_y = nullptr;
    QCheckBox* m_stretch = nullptr;
    QCheckBox* m_shadow = nullptr;
    QButtonGroup* m_colors = nullptr;
    QTransform m_transform;
    bool m_blackSelected = false;
    int m_lightAmount = 80;
    int m_blackAmount = 40;
    int m_lastCurrentIndex = 0;
    int m_selectedIndex = 0;
};
