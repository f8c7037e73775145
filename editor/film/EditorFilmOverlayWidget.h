#pragma once

#include "common/widgets/CoImageListItem.h"
#include "editor/film/EditorFilmListPage.h"

#include <QHash>
#include <QList>
#include <QTransform>

class BlendModeComboBox;
class CoIconButton;
class CoImageListWidget;
class CoSliderBox;
class FilterFilmWorker;
class QCheckBox;

// The overlay page of the film panel: the overlay pictures of the overlay folder, grouped by the
// prefixes of its category list, laid over the photo with flips and rotations, a stretch
// switch, opacity, scale, offsets, a blend mode and a reverse-order switch. The list shows the
// pictures themselves; every change renders one preview.
class EditorFilmOverlayWidget : public EditorFilmListPage {
    Q_OBJECT
public:
    explicit EditorFilmOverlayWidget(QWidget* parent = nullptr);

    QString filterTitle() const override;
    ActionProperty actionProperty(bool force) override;
    bool acceptsProperty(const ActionProperty& property) const override;
    bool canReset() const override { return true; }
    void reset() override;

    CoSliderBox* opacityBox() const { return m_opacity; }
    CoSliderBox* scaleBox() const { return m_scale; }
    CoSliderBox* offsetXBox() const { return m_offsetX; }
    CoSliderBox* offsetYBox() const { return m_offsetY; }
    BlendModeComboBox* blendBox() const { return m_blend; }
    QCheckBox* stretchBox() const { return m_stretch; }
    QCheckBox* reverseOrderBox() const { return m_reverseOrder; }
    const QList<CoIconButton*>& commandButtons() const { return m_commandButtons; }
    QTransform pageTransform() const { return m_pageTransform; }
    int selectedIndex() const { return m_selectedIndex; }
    // What the list was given: the none entry, then the pictures of each category in turn.
    const QList<CoImageListCategory>& categories() const { return m_categories; }

    // The ".png" and ".jpg" pictures directly in a folder, appended to the list of their prefix.
    static void listOverlayFolder(const QString& folder, QHash<QString, QList<CoImageListItem>>* byPrefix);

public slots:
    void enter(ActionProperty actionProperty, bool resetSelection) override;
    void leave() override;
    void loadData() override;
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onCommandButtonClicked();
    void onValueChanged();
    void onFileSelected(QString filePath, bool doubleClick);

protected:
    void runTask() override;

private:
    ActionProperty buildProperty(bool withTransform) const;
    void updateOffsetEnabled();

    CoSliderBox* m_opacity = nullptr;
    CoSliderBox* m_scale = nullptr;
    CoSliderBox* m_offsetX = nullptr;
    CoSliderBox* m_offsetY = nullptr;
    BlendModeComboBox* m_blend = nullptr;
    QCheckBox* m_stretch = nullptr;
    QCheckBox* m_reverseOrder = nullptr;
    QList<CoIconButton*> m_commandButtons;
    QList<CoImageListCategory> m_categories;
    QTransform m_pageTransform;
    int m_lastIndex = 0;
    int m_selectedIndex = 0;
};
