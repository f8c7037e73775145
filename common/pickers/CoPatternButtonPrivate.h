#pragma once

#include "common/pickers/PlacementPopup.h"
#include "common/widgets/CoImageListItem.h"
#include "common/widgets/CoImageListItemDelegate.h"

#include <QList>
#include <QPoint>
#include <QString>

class CoImageListWidget;
class CoImageLoader;
class QAbstractButton;
class QButtonGroup;
class QGridLayout;
struct PatternCatalogue;

namespace CoPatternButtonPrivate {

// The list sections of the pattern popup: the items sorted by name in code-unit order, grouped
// by the catalogue's categories (catalogue order, empty ones left out), then "<Ungrouped>".
// shownCategories receives the catalogue index of each section that has a button.
QList<CoImageListCategory> groupPatterns(const PatternCatalogue& catalogue, QList<CoImageListItem> items,
                                         QList<int>* shownCategories);

// Draws a list cell as a piece of the tiled pattern, its tile the cell's image size times the
// file's thumbnail scale.
class PatternItemDelegate : public CoImageListItemDelegate {
    Q_OBJECT
public:
    explicit PatternItemDelegate(QObject* parent = nullptr);
    ~PatternItemDelegate() override;

    void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
               const QRect& target, bool selected) override;
    CoImageLoader* loader() const { return m_loader; }

public slots:
    void onImageLoaded(QString filePath);

private:
    CoImageLoader* m_loader = nullptr;
};

// The pattern chooser: category buttons beside a categorised list and the angle, scale, X and Y
// sliders. With tracking every change is reported at once and a cancel reports the opening
// values back; without, only an accepted close reports.
class Popup : public PlacementPopup {
    Q_OBJECT
public:
    explicit Popup(QWidget* parent = nullptr);
    ~Popup() override;

    void loadPatterns(const QString& folder);
    void setPattern(const QString& pattern, double scale, const QPoint& offset, int angle);

    CoImageListWidget* list() const { return m_list; }
    QButtonGroup* categoryButtons() const { return m_categoryGroup; }
    const QList<CoImageListCategory>& categories() const { return m_categories; }

signals:
    void patternChanged(QString pattern, double scale, QPoint offset, int angle);

private slots:
    void onCategoryButtonClicked(QAbstractButton* button);
    void onClosed();
    void onFileSelected(QString filePath, bool doubleClick);
    void onScrollChanged(int position);

private:
    TilePlacement& placement() override { return m_placement; }
    void emitCurrent() override;
    void emitInitial() override;
    void updateControls() override;

    QButtonGroup* m_categoryGroup = nullptr;
    QGridLayout* m_categoryGrid = nullptr;
    CoImageListWidget* m_list = nullptr;
    QString m_pattern;
    TilePlacement m_placement;
    QString m_initialPattern;
    TilePlacement m_initial;
    QList<CoImageListCategory> m_categories;
};

} // namespace CoPatternButtonPrivate
