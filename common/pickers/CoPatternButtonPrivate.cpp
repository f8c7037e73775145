/*
 * Builds the pattern popup and links its category buttons, list and sliders. loadPatterns scans
 * the content folders, groupPatterns turns the items into sections, and each button finds its
 * section again by the title kept in its "_group" property. The popup holds the current values and
 * a second copy from when setPattern was called, so either set can be reported. Slider handling is
 * inherited and reaches the values here through placement().
 */
#include "common/pickers/CoPatternButtonPrivate.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/PatternCatalogue.h"
#include "common/pickers/PickerPopupParts.h"
#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoImageLoader.h"
#include "common/widgets/CoSliderBox.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace CoPatternButtonPrivate {

namespace {

// Without a screen this is 0, which the list height formula in the constructor also turns into 0.
int availableHeight(QWidget* widget)
{
    QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : 0;
}

} // namespace

QList<CoImageListCategory> groupPatterns(const PatternCatalogue& catalogue, QList<CoImageListItem> items,
                                         QList<int>* shownCategories)
{
    // One sort before the split is enough: the appends below keep this order inside every section,
    // and items that compare equal stay in scan order.
    std::stable_sort(items.begin(), items.end());
    QVector<QList<CoImageListItem>> groups(catalogue.categories.size());
    QList<CoImageListItem> ungrouped;
    for (const CoImageListItem& item : qAsConst(items)) {
        const int category = catalogue.categoryOf(item.name);
        // An index outside the groups, negative ones included, sends the item to the ungrouped
        // list instead of past the end of the vector.
        if (category >= 0 && category < groups.size())
            groups[category].append(item);
        else
            ungrouped.append(item);
    }
    QList<CoImageListCategory> sections;
    for (int i = 0; i < groups.size(); ++i) {
        if (groups.at(i).isEmpty())
            continue;
        sections.append({catalogue.categories.at(i).title, groups.at(i)});
        // Positions here differ from catalogue indexes once a category is empty: with three
        // categories and no items in the second, the list receives 0 and 2. The ungrouped section
        // adds no index.
        if (shownCategories)
            shownCategories->append(i);
    }
    if (!ungrouped.isEmpty())
        sections.append({QStringLiteral("<Ungrouped>"), ungrouped});
    return sections;
}

PatternItemDelegate::PatternItemDelegate(QObject* parent)
    : CoImageListItemDelegate(parent)
    , m_loader(new CoImageLoader(this))
{
    connect(m_loader, &CoImageLoader::loaded, this, &PatternItemDelegate::onImageLoaded);
}

PatternItemDelegate::~PatternItemDelegate() = default;

void PatternItemDelegate::paint(QPainter* painter, const QString& filePath, const QVariant& data,
                                const QSize& pixelSize, const QRect& target, bool selected)
{
    Q_UNUSED(selected)
    if (filePath.isEmpty() || pixelSize.isEmpty())
        return;
    // Missing or non-numeric data gives 0, which the clamp below raises to a side of 1. A length
    // of 48 at 0.5 gives 24. The 1e9 cap keeps large products within int range before qRound.
    const double t = data.toDouble();
    const auto side = [t](int length) {
        return int(std::clamp<double>(qRound(std::min(length * t, 1e9)), 1, CoBrush::MaxTileSide));
    };
    const QImage image = m_loader->load(filePath, QSize(side(pixelSize.width()), side(pixelSize.height())), 1, true);
    if (image.isNull())
        return;
    QBrush brush(image);
    QTransform transform;
    // The tile is sized in pixelSize units and the brush brings it back to target units: a target
    // 48 wide with a pixelSize 96 wide scales by 0.5. The translate pins the first tile to the
    // cell's corner; without it the visible piece would depend on where the cell lies.
    transform.translate(target.left(), target.top());
    transform.scale(double(target.width()) / pixelSize.width(), double(target.height()) / pixelSize.height());
    brush.setTransform(transform);
    painter->fillRect(target, brush);
}

void PatternItemDelegate::onImageLoaded(QString filePath)
{
    emit imageLoaded(filePath);
}

Popup::Popup(QWidget* parent)
    : PlacementPopup(parent)
{
    auto* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* left = new QVBoxLayout;
    m_categoryGrid = new QGridLayout;
    m_categoryGrid->setContentsMargins(8, 8, 0, 8);
    m_categoryGrid->setSpacing(6);
    left->addLayout(m_categoryGrid);
    left->addStretch();
    layout->addLayout(left);
    m_categoryGroup = new QButtonGroup(this);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    layout->addLayout(grid);

    m_list = new CoImageListWidget(content);
    m_list->setItemSize(QSize(48, 48));
    m_list->setColumnCount(5);
    m_list->setTextVisible(isTestingMode());
    m_list->setCategoryHeaders(true, true);
    // Takes 90 percent of the available height less 200, at most 319 after rounding and never
    // negative: 1000 gives 319, 500 gives 250, 200 gives 0.
    m_list->setFixedHeight(std::max(0, qRound(std::min(availableHeight(parent) * 0.9 - 200, 319.2))));
    m_list->setItemDelegate(new PatternItemDelegate);
    grid->addWidget(m_list, 0, 0, 1, 2);

    const int buttonRow = addSliderRows(grid, 1, false, content);
    showPlacement(m_placement);

    // Fills in m_restoreButton, which the connect below and updateControls at the end both need.
    m_buttonBox = PickerPopupParts::addOkCancelButtons(this, content, &m_restoreButton);
    grid->addWidget(m_buttonBox, buttonRow, 0, 1, 2);

    connect(m_restoreButton, &QAbstractButton::clicked, this, &Popup::restorePlacement);
    connect(m_categoryGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &Popup::onCategoryButtonClicked);
    connect(m_list, &CoImageListWidget::fileSelected, this, &Popup::onFileSelected);
    connect(m_list, &CoImageListWidget::scrollChanged, this, &Popup::onScrollChanged);
    connectSliders();
    connect(this, &CoPopup::closed, this, &Popup::onClosed);

    setContentWidget(content);
    setCloseButtonVisible(false);
    updateControls();
}

Popup::~Popup() = default;

void Popup::loadPatterns(const QString& folder)
{
    QList<CoImageListItem> items;
    for (const QString& sub : patternContentFolders())
        scanPatternFolder(folder + QLatin1Char('/') + sub, &items);
    const PatternCatalogue& catalogue = patternCatalogue();
    QList<int> shown;
    m_categories = groupPatterns(catalogue, items, &shown);
    // The buttons of an earlier call go first, so the popup can be loaded again. The loop runs
    // over its own list, which stays intact while the group shrinks, and deleting a button also
    // takes it out of the grid.
    const QList<QAbstractButton*> old = m_categoryGroup->buttons();
    for (QAbstractButton* button : old) {
        m_categoryGroup->removeButton(button);
        delete button;
    }
    for (int i = 0; i < shown.size(); ++i) {
        const PatternCategory& category = catalogue.categories.at(shown.at(i));
        auto* button = new CoIconButton(this);
        button->setIconFolder(folder + QLatin1String("/category/"));
        button->setIconName(category.icon);
        button->useBoxColorSet();
        button->setCheckable(true);
        button->setToolTip(category.title);
        // Must equal the section title from groupPatterns, since clicks and scrolling both match
        // on this text.
        button->setProperty("_group", category.title);
        // Two buttons per row: button 3 lands in row 1, column 1.
        m_categoryGrid->addWidget(button, i / 2, i % 2);
        m_categoryGroup->addButton(button, i);
        if (i == 0)
            button->setChecked(true);
    }
    m_list->setItems(m_categories);
}

void Popup::setPattern(const QString& pattern, double scale, const QPoint& offset, int angle)
{
    // Both copies start equal. Later choices change only m_pattern and m_placement, so emitInitial
    // can still report the opening state.
    m_pattern = m_initialPattern = pattern;
    m_placement.scale = scale;
    m_placement.offset = offset;
    m_placement.angle = angle;
    m_initial = m_placement;
    m_list->setCurrentFilePath(pattern);
    showPlacement(m_placement);
    updateControls();
}

void Popup::updateControls()
{
    m_restoreButton->setEnabled(!m_placement.isDefault());
}

void Popup::emitCurrent()
{
    emit patternChanged(m_pattern, m_placement.scale, m_placement.offset, m_placement.angle);
}

void Popup::emitInitial()
{
    emit patternChanged(m_initialPattern, m_initial.scale, m_initial.offset, m_initial.angle);
}

void Popup::onFileSelected(QString filePath, bool doubleClick)
{
    // A double click only accepts; m_pattern keeps its value and the path passed along is not
    // stored.
    if (doubleClick) {
        accept();
        return;
    }
    m_pattern = filePath;
    if (m_tracking)
        emitCurrent();
}

void Popup::onCategoryButtonClicked(QAbstractButton* button)
{
    const QString name = button->property("_group").toString();
    m_list->animateScrollTo(m_list->categoryTop(name));
}

// Keeps the checked button in step with the section at the scroll position. A section without a
// button, such as "<Ungrouped>", matches nothing and leaves the previous button checked.
void Popup::onScrollChanged(int position)
{
    const QString name = m_list->categoryAt(position);
    QAbstractButton* checked = m_categoryGroup->checkedButton();
    if (checked && checked->property("_group").toString() == name)
        return;
    const QList<QAbstractButton*> buttons = m_categoryGroup->buttons();
    for (QAbstractButton* button : buttons) {
        if (button->property("_group").toString() == name) {
            // setChecked does not emit buttonClicked, so following the scroll cannot start another
            // scroll through onCategoryButtonClicked.
            button->setChecked(true);
            return;
        }
    }
}

void Popup::onClosed()
{
    reportClose(m_list->activeFilePath() == m_list->currentFilePath());
}

} // namespace CoPatternButtonPrivate
