/*
 * Builds the picker: category buttons at the left, an optional row of basic figures, the list of
 * shape files, and Cancel and OK. load() sorts the shape files into categories, and a category
 * button's id is the index of its category, which decides what the list shows. A choice ends in
 * accept(), reached from OK, a double click on a file or a basic figure button. It raises
 * m_accepted, and while that flag is down both result getters give an empty string. The flag and
 * the shape type outlast one showing, so prepareShow() has to run before the popup is shown again.
 */
#include "editor/objectpanels/EditorObjectShapeVectorListPopup.h"

#include "common/pickers/ResourceCategory.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/IconTools.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>

namespace {

struct FigureButton {
    const char* icon;
    // Travels through the button's _shapeType property and comes out of shapeType() unchanged.
    const char* type;
};

// The buttons stand in the row in the order of this table.
const FigureButton kFigures[] = {
    {"object_figure_arrow", "arrow"},
    {"object_figure_line", "line"},
    {"object_figure_box", "rect"},
    {"object_figure_filledbox", "rect-fill"},
    {"object_figure_roundedbox", "roundedrect"},
    {"object_figure_filledroundedbox", "roundedrect-fill"},
    {"object_figure_circle", "ellipse"},
    {"object_figure_filledcircle", "ellipse-fill"},
};

// Holds the shape list over a background picture centred on the frame's middle line.
class WrapperFrame : public QFrame {
public:
    // The picture is loaded once, here, so a later change of theme does not reach a frame that
    // already exists.
    explicit WrapperFrame(QWidget* parent)
        : QFrame(parent)
        , m_background(themeImagePath(QStringLiteral("object_figure_bg.jpg")))
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        // A null picture also has a width of 0, which would be the divisor below.
        if (m_background.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const QRectF frame = rect();
        // The picture takes the full width of the frame and keeps its proportions: 640 x 480 in a
        // frame 320 wide and 400 high becomes 240 high, and the centring puts its top at 80. A
        // picture taller than the frame loses the same amount above and below.
        const float height = float(frame.width()) * float(m_background.height()) / float(m_background.width());
        QRectF target(0, 0, frame.width(), height);
        target.moveCenter(QPointF(target.center().x(), frame.center().y()));
        painter.drawPixmap(target, m_background, QRectF(m_background.rect()));
    }

private:
    QPixmap m_background;
};

} // namespace

EditorObjectShapeVectorListPopup::ListItemDelegate::ListItemDelegate(QObject* parent)
    : CoImageListFileItemDelegate(QStringList(), parent)
{
}

// Draws one shape as a filled silhouette, fitted into the target and centred. The path is built
// for the target's size at each paint, so the pixel size is not needed, and a selected item gets
// no mark here.
void EditorObjectShapeVectorListPopup::ListItemDelegate::paint(QPainter* painter, const QString& filePath,
                                                               const QVariant& data, const QSize& pixelSize,
                                                               const QRect& target, bool selected)
{
    Q_UNUSED(data)
    Q_UNUSED(pixelSize)
    Q_UNUSED(selected)
    auto it = m_cache.find(filePath);
    // A shape is read at its first paint, not when the list is filled. An entry that carries
    // another path than its key is read again.
    if (it == m_cache.end() || it->filePath != filePath) {
        VectorShape shape;
        shape.load(filePath);
        ++m_readCount;
        it = m_cache.insert(filePath, shape);
    }
    QSizeF size = it->size();
    // A shape without width or height cannot be scaled; its cell stays empty.
    if (size.isEmpty())
        return;
    // A 200 x 100 shape in a 64 x 64 cell becomes 64 x 32 and starts 16 below the top.
    size.scale(QSizeF(target.size()), Qt::KeepAspectRatio);
    const QRectF box(target.left() + (target.width() - size.width()) / 2.0,
                     target.top() + (target.height() - size.height()) / 2.0, size.width(), size.height());
    // The painter belongs to the caller, so its pen, brush and hints are put back afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_fillColor);
    painter->drawPath(it->pathInRect(box));
    painter->restore();
}

// Puts the widgets together and fills them at the end: load() adds buttons to m_categoryGrid and
// m_group and items to m_list, so all three must exist before it runs.
EditorObjectShapeVectorListPopup::EditorObjectShapeVectorListPopup(bool showFigures, QWidget* parent)
    : CoPopup(parent, Qt::Popup)
{
    setCloseButtonVisible(false);
    auto* content = new QWidget(this);
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* left = new QVBoxLayout;
    m_categoryGrid = new QGridLayout;
    m_categoryGrid->setContentsMargins(8, 8, 8, 8);
    m_categoryGrid->setSpacing(6);
    left->addLayout(m_categoryGrid);
    left->addStretch();
    layout->addLayout(left);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    layout->addLayout(right, 1);

    if (showFigures) {
        auto* top = new QFrame(content);
        top->setObjectName(QStringLiteral("top"));
        auto* row = new QHBoxLayout(top);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        for (const FigureButton& figure : kFigures) {
            auto* button = new CoIconButton(QString::fromLatin1(figure.icon), top);
            button->setStyleSheet(QStringLiteral("border: none; padding: 0px; margin: 0px;"));
            button->setProperty("_shapeType", QString::fromLatin1(figure.type));
            connect(button, &CoIconButton::clicked, this, &EditorObjectShapeVectorListPopup::onBasicShapeButtonClicked);
            row->addWidget(button);
        }
        right->addWidget(top);
        m_figureRow = top;
    }

    // Kept as a member because the preview colour is set and read on the delegate itself.
    m_delegate = new ListItemDelegate;
    m_list = new CoImageListWidget(content);
    m_list->setItemSize(QSize(64, 64));
    m_list->setImageSize(QSize(4, 4));
    m_list->setColumnCount(5);
    m_list->setVisibleRows(5.5f);
    m_list->setHoverFreezeOnClick(false);
    m_list->setHoverPreview(false);
    m_list->setItemDelegate(m_delegate);
    auto* wrapper = new WrapperFrame(content);
    auto* wrapperLayout = new QVBoxLayout(wrapper);
    wrapperLayout->setContentsMargins(0, 0, 0, 0);
    wrapperLayout->setSpacing(0);
    wrapperLayout->addWidget(m_list, 1);
    right->addWidget(wrapper);

    auto* bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addStretch();
    auto* cancel = new CoIconButton(QStringLiteral("common_cancel"), bottom);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->useBoxColorSet();
    cancel->setText(tr("cancel"));
    connect(cancel, &CoIconButton::clicked, this, &EditorObjectShapeVectorListPopup::reject);
    bottomLayout->addWidget(cancel);
    auto* apply = new CoIconButton(QStringLiteral("common_apply"), bottom);
    apply->setObjectName(QStringLiteral("apply"));
    apply->useApplyColorSet();
    apply->setText(tr("ok"));
    connect(apply, &CoIconButton::clicked, this, &EditorObjectShapeVectorListPopup::accept);
    bottomLayout->addWidget(apply);
    right->addWidget(bottom);

    setContentWidget(content);
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    connect(m_group, QOverload<int>::of(&QButtonGroup::buttonClicked), this,
            &EditorObjectShapeVectorListPopup::onCategoryButtonClicked);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorObjectShapeVectorListPopup::onFileSelected);
    load();
    m_accepted = false;
    // Stands for a file from the list; a basic figure button replaces it with its own type.
    m_shapeType = QStringLiteral("vector-fill");
}

QString EditorObjectShapeVectorListPopup::shapeType() const
{
    return m_accepted ? m_shapeType : QString();
}

// Gives the list's current file even when a basic figure was chosen, so the owner has to look at
// shapeType() first.
QString EditorObjectShapeVectorListPopup::selectedFilePath() const
{
    return m_accepted ? m_list->currentFilePath() : QString();
}

QColor EditorObjectShapeVectorListPopup::shapeColor() const
{
    return m_delegate->fillColor();
}

// The cached shapes hold no colour, so a repaint is enough and no file is read again.
void EditorObjectShapeVectorListPopup::setShapeColor(const QColor& color)
{
    m_delegate->setFillColor(color);
    m_list->update();
    if (QWidget* list = m_list->listWidget())
        list->update();
    update();
}

void EditorObjectShapeVectorListPopup::accept()
{
    // Raised before the signal and before the popup closes, so that a slot run by either can
    // already read the result.
    m_accepted = true;
    emit fileSelected(m_list->activeFilePath());
    CoPopup::accept();
}

// Cancel does not touch m_accepted. Without this reset, a popup cancelled after an earlier OK
// would still report the earlier choice.
void EditorObjectShapeVectorListPopup::prepareShow()
{
    m_accepted = false;
    m_shapeType = QStringLiteral("vector-fill");
}

// Groups the shape files of both folders by the first part of their names, then builds one list
// and one button for each category from the prefixes it names. A file whose prefix no category
// names is not shown.
void EditorObjectShapeVectorListPopup::load()
{
    const QString folder = toResourceUrl(QStringLiteral(":/res/object/shapes"));
    const QList<ResourceCategory> categories = loadResourceCategories(QStringLiteral(":/res/object/shapes"));
    QHash<QString, QList<CoImageListItem>> byPrefix;
    for (const QString& sub : {QStringLiteral("/free"), QStringLiteral("/zud")}) {
        const QFileInfoList files =
            QDir(folder + sub).entryInfoList({QStringLiteral("*.svg"), QStringLiteral("*.csvg")}, QDir::Files);
        for (const QFileInfo& file : files) {
            // File names are lowered but the prefixes are looked up as they stand, so a category
            // has to give its prefixes in lower case.
            const QString name = file.completeBaseName().toLower();
            if (name.endsWith(QLatin1String("-c")))
                continue;
            const int dash = name.indexOf(QLatin1Char('-'));
            CoImageListItem entry;
            entry.name = name;
            entry.title = name;
            entry.filePath = file.filePath();
            // "star-five.svg" goes under "star", and so does "star.svg", which has no dash.
            byPrefix[dash < 0 ? name : name.left(dash)].append(entry);
        }
    }
    QList<CoImageListCategory> lists;
    for (int i = 0; i < categories.size(); ++i) {
        const ResourceCategory& category = categories.at(i);
        CoImageListCategory list;
        for (const QString& prefix : category.prefixes) {
            QList<CoImageListItem> entries = byPrefix.value(prefix);
            // Sorting stays within one prefix; the prefixes themselves keep the order the category
            // gives them.
            std::sort(entries.begin(), entries.end());
            list.items.append(entries);
        }
        lists.append(list);
        auto* button = new CoIconButton(this);
        button->setIconFolder(folder + QStringLiteral("/category/"));
        const QString icon = category.properties.value(QStringLiteral("icon"));
        button->setIconName(icon);
        button->useBoxColorSet();
        button->setCheckable(true);
        button->setToolTip(category.title);
        m_categoryGrid->addWidget(button, i, 0);
        // The id must equal the index in m_categories, since onCategoryButtonClicked() uses it as
        // that index.
        m_group->addButton(button, i);
    }
    m_categories = lists;
    m_list->setItems(m_categories.isEmpty() ? QList<CoImageListCategory>() : QList<CoImageListCategory>{m_categories.first()});
    // setChecked() does not emit buttonClicked, so the first category is put into the list
    // directly above. Without categories there is no button 0.
    if (QAbstractButton* first = m_group->button(0))
        first->setChecked(true);
}

void EditorObjectShapeVectorListPopup::onFileSelected(QString filePath, bool doubleClick)
{
    // Remembered for each category, so that going back to a category brings its choice back. This
    // comes before accept(), which may close the popup.
    m_rememberedFiles.insert(m_group->checkedId(), filePath);
    if (doubleClick)
        accept();
}

void EditorObjectShapeVectorListPopup::onCategoryButtonClicked(int id)
{
    // Keeps an id without a category, such as the -1 of a button group, away from at().
    if (id < 0 || id >= m_categories.size())
        return;
    m_list->setItems({m_categories.at(id)});
    const auto it = m_rememberedFiles.constFind(id);
    m_list->setCurrentFilePath(it != m_rememberedFiles.constEnd() ? *it : m_list->activeFilePath());
}

// Works only as a slot, because the figure is read from the sending button; a direct call has no
// sender and does nothing.
void EditorObjectShapeVectorListPopup::onBasicShapeButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!button)
        return;
    clearHoverState(button);
    // Must be set before accept(), which lets the outside read shapeType().
    m_shapeType = button->property("_shapeType").toString();
    accept();
}
