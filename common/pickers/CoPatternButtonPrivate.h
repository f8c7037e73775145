#pragma once

#include "common/widgets/CoImageListItem.h"
#include "common/widgets/CoImageListItemDelegate.h"
#include "common/widgets/CoPopup.h"

#include <QList>
#include <QPoint>
#include <QString>

class CoIconButton;
class CoImageListWidget;
class CoImageLoader;
class CoSliderBox;
class QAbstractButton;
class QButtonGroup;
class QDialogButtonBox;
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
class Popup : public CoPopup {
    Q_OBJECT
public:
    explicit Popup(QWidget* parent = nullptr);
    ~Popup() override;

    void loadPatterns(const QString& folder);
    void setTracking(bool on);
    void setPattern(const QString& pattern, double scale, const QPoint& offset, int angle);

    CoImageListWidget* list() const { return m_list; }
    QButtonGroup* categoryButtons() const { return m_categoryGroup; }
    const QList<CoImageListCategory>& categories() const { return m_categories; }
    CoSliderBox* scaleBox() const { return m_scaleBox; }
    CoSliderBox* xBox() const { return m_xBox; }
    CoSliderBox* yBox() const { return m_yBox; }
    CoSliderBox* angleBox() const { return m_angleBox; }
    CoIconButton* restoreButton() const { return m_restoreButton; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

signals:
    void patternChanged(QString pattern, double scale, QPoint offset, int angle);

private slots:
    void onCategoryButtonClicked(QAbstractButton* button);
    void onClosed();
    void onFileSelected(QString filePath, bool doubleClick);
    void onScrollChanged(int position);
    void onSliderChanged(double value);
    void onRestoreButtonClicked();

private:
    void setSliders();
    void updateRestoreButton();
    void emitCurrent();

    QButtonGroup* m_categoryGroup = nullptr;
    QGridLayout* m_categoryGrid = nullptr;
    CoImageListWidget* m_list = nullptr;
    CoSliderBox* m_scaleBox = nullptr;
    CoSliderBox* m_xBox = nullptr;
    CoSliderBox* m_yBox = nullptr;
    CoSliderBox* m_angleBox = nullptr;
    CoIconButton* m_restoreButton = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    bool m_tracking = false;
    QString m_pattern;
    double m_scale = 1.0;
    QPoint m_offset;
    int m_angle = 0;
    QString m_initialPattern;
    double m_initialScale = 1.0;
    QPoint m_initialOffset;
    int m_initialAngle = 0;
    QList<CoImageListCategory> m_categories;
};

} // namespace CoPatternButtonPrivate
