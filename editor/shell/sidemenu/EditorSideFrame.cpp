/*
 * Builds the editor's side menu from lists of filter ids and reports a chosen filter as a
 * menuSelected signal. Fixed rules plus a table of exceptions turn an id into an icon name and a
 * translated title. Making a filter button first appends its entry to the catalogue, so the
 * catalogue grows in menu order. The buttons carry id and title as dynamic properties, which the
 * click slot reads back from sender(). The favourites menu resolves stored ids against that same
 * catalogue, while the quick menu takes its content from the mode frame, which has to be set
 * first.
 */
#include "editor/shell/sidemenu/EditorSideFrame.h"

#include "editor/area/EditorArea.h"
#include "editor/area/EditorKeys.h"
#include "editor/core/HistoryManager.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/modes/EditorModeFrame.h"
#include "editor/shell/sidemenu/EditorFavoritesDialog.h"
#include "editor/shell/sidemenu/EditorQuickMenuPopup.h"
#include "browser/viewer/MacrosHelper.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/sorting/ShortcutText.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/HelpPage.h"
#include "common/widgets/IconTools.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QVBoxLayout>

// Configuration key of the favourites, kept as one comma-separated string of ids. storedFavorites
// reads it and showFavoritesMenu writes it, so both go through this constant.
const char* const EditorSideFrame::FavoritesKey = "Favorites/Filters";

namespace {

// Looks a key up at run time in the context that tr() uses inside the class. Without a translation
// translate() returns the key itself, so a button still gets a caption.
QString trKey(const QString& key)
{
    // The UTF-8 buffer is a temporary that lives until the end of this statement, which is long
    // enough for translate() to read it.
    return QCoreApplication::translate("EditorSideFrame", key.toUtf8().constData());
}

// A null member means that the general rule applies to that part, so an entry can override the
// icon, the title or both.
struct Exception {
    const char* icon;
    // A complete translation key such as rotate/left. It is passed on as it stands, without
    // "filter/" in front.
    const char* title;
};

// Where an entry's icon is not "editor_" + lower-case id or its title not "filter/" + id.
const QHash<QString, Exception>& exceptions()
{
    // Built on the first call and kept from then on. Keys are compared exactly, case included, so
    // a key must be spelled as in the id lists. FilmGrain, for example, takes the icon
    // editor_grain from here but the title key filter/filmgrain from the rule.
    static const QHash<QString, Exception> table = {
        {"Color", {nullptr, "color/color"}},
        {"RotateLeft", {"common_rotate270", "rotate/left"}},
        {"RotateRight", {"common_rotate90", "rotate/right"}},
        {"Rotate", {nullptr, "rotate/rotate"}},
        {"Straighten", {nullptr, "rotate/straighten"}},
        {"FlipH", {"common_fliph", "rotate/fliphorizontal"}},
        {"FlipV", {"common_flipv", "rotate/flipvertical"}},
        {"Resize", {nullptr, "resize/resize"}},
        {"Crop", {nullptr, "crop/crop"}},
        {"MagicColor", {"editor_magic_color", nullptr}},
        {"BlackAndWhite", {"editor_bw", "filter/bw"}},
        {"LocalLaplacian", {"editor_surrealistic", "filter/surrealistic"}},
        {"Noise", {"editor_addnoise", "filter/addnoise"}},
        {"FilmGrain", {"editor_grain", nullptr}},
        {"Bokeh", {nullptr, "filter/bokehblur"}},
        {"HighlightShadow", {nullptr, "highlights/highlightsshadows"}},
        {"HueReplacement", {"editor_colorreplacement", "filter/colorreplacement"}},
        {"WhiteBalance", {"editor_wb", nullptr}},
        {"Fill", {nullptr, "filter/colorfill"}},
        {"PatternFill", {"editor_fill_pattern", nullptr}},
        {"Curve", {nullptr, "curves/curves"}},
        {"Level", {nullptr, "levels/levels"}},
        {"HueSaturatioin", {"editor_hs", "color/huesaturation"}},
        {"RemoveColorCast", {"editor_rcc", nullptr}},
        {"GradientFill", {"editor_fill_gradient", nullptr}},
        {"GradientMap", {"editor_gradient_map", nullptr}},
        {"BWAdjust", {nullptr, "filter/bw"}},
        {"ChromaticAberration", {"editor_ca", nullptr}},
        {"Opacity", {nullptr, "opacity"}},
        {"GradientOpacity", {"editor_gradient_opacity", nullptr}},
        {"EnhanceScans", {"editor_enhance", nullptr}},
        {"Threshold", {nullptr, "threshold"}},
        {"Posterization", {"editor_posterize", "filter/posterize"}},
        {"Dither", {"editor_dithering", nullptr}},
        {"Strokes", {nullptr, "filter/brushstrokes"}},
        {"Mosaic", {nullptr, "brush/mosaic"}},
        {"Swim", {nullptr, "filter/underwater"}},
        {"Lightbeam", {"editor_spotlight", "filter/spotlight"}},
        {"TypeMask", {"editor_textmask", nullptr}},
        {"Cut", {"editor_scissor", "filter/scissor"}},
        {"ReplaceImage", {"editor_replace", nullptr}},
        {"Lensfun", {"editor_lpc", "filter/lensprofilecorrection"}},
        {"LensCorrection", {"editor_lc", nullptr}},
        {"3Dlut", {"editor_lut3d", nullptr}},
        {"HistEqualization", {"editor_anonymous", "filter/histogramequalization"}},
        {"SuperResolution", {"editor_sres", nullptr}},
        {"Sunray", {"editor_sunrays", "filter/sunrays"}},
        {"ColorPanel", {"editor_color", "color/color"}},
        {"AlphaTest", {"editor_anonymous", "AlphaTest"}},
        {"GrayTest", {"editor_anonymous", "GrayTest"}},
    };
    return table;
}

// Grid entries with a colour style.
const QHash<QString, QString>& colorStyles()
{
    // The two styles of a pair, such as g4a and g4b, go to neighbours in one grid row, a on the
    // left and b on the right. Inserting a single id before such a pair in its list would split it
    // over two rows.
    static const QHash<QString, QString> table = {
        {"Miniature", "g1a"}, {"MagicColor", "g1b"}, {"AutoColor", "g2a"}, {"AutoLevel", "g2b"},
        {"Dehaze", "g3a"}, {"HighlightShadow", "g3b"}, {"Curve", "g4a"}, {"Level", "g4b"},
        {"Threshold", "g5a"}, {"Jitter", "g5b"}, {"Mosaic", "g6a"}, {"Kaleidoscope", "g6b"},
        {"MotionBlur", "g7a"}, {"ZoomBlur", "g7b"}, {"TinyPlanet", "g8a"}, {"TypeMask", "g8b"},
        {"3DObject", "g1a"}, {"3DPlane", "g1b"},
    };
    return table;
}

// An empty id in a grid list is a row break.
const QStringList AdjustmentIds = {
    "AutoColor", "AutoLevel", "AutoContrast", "LocalLaplacian", "Sharpen", "Blur", "Noise", "FilmGrain",
    "Denoise", "Despeckle", "SmartBlur", "Bokeh", "Dehaze", "HighlightShadow", "ColorEmphasis",
    "HueReplacement", "WhiteBalance", "Vignette", "Fill", "PatternFill", "Dilate", "Erode", "",
    "Curve", "Level", "ColorBalance", "ChannelMixer", "SelectiveColor", "HueSaturatioin",
    "RemoveColorCast", "Colorize", "GradientFill", "GradientMap", "BWAdjust", "ChromaticAberration",
    "Opacity", "GradientOpacity", "EnhanceScans"};
// The breaks in these lists follow sections with an even number of ids, 12, 8 and 6 here, so in a
// two-column grid they meet a row that is already full and add nothing. They take effect once a
// section gets an odd count.
const QStringList EffectIds = {
    "Threshold", "Jitter", "Edge", "Embossing", "WatercolorPencil", "ColorPencil", "Posterization",
    "Cellophane", "Newsprint", "Dither", "Stipple", "Strokes", "", "Mosaic", "Kaleidoscope",
    "Triangles", "Crystallize", "FrostedGlass", "StainedGlass", "GlassTile", "Illusion", "",
    "MotionBlur", "ZoomBlur", "RadialBlur", "Swirl", "Wave", "Swim", "", "Lines", "Concentric",
    "RadialSpeedLines", "Lightbeam"};
// The section after the break has three ids, so the last grid row of this group is half filled.
const QStringList TransformationIds = {
    "TinyPlanet", "TypeMask", "Stretch", "Cut", "Fisheye", "Reflection", "Perspective", "Margin",
    "Offset", "BorderLine", "ReplaceImage", "Matte", "Lensfun", "LensCorrection", "Transform", "Warp",
    "", "3DObject", "3DPlane", "GeometricCollage"};
// Used twice: as the content of the Tests group and, through isTestEntry, to choose the
// placeholder icon. Adding an id here therefore also changes its icon, unless the exceptions table
// names one.
const QStringList TestIds = {
    "Paper", "LensFlare", "Lightleak", "Overlaytest", "3Dlut", "CompareImage", "Bilateral", "Leveltest",
    "Chromakey", "ColorReplacement", "Crayon", "HistEqualization", "LocalLevelEnhancement", "CLAHE",
    "SuperResolution", "Film", "Light", "Sunray", "Matting", "ArtisticST", "LightEmboss", "DirectionBlur",
    "ColorPanel", "AlphaTest", "GrayTest"};

// Filters of the "Tests" group draw the placeholder glyph unless they have one of their own.
bool isTestEntry(const QString& id)
{
    return TestIds.contains(id);
}

// The exceptions table is asked first, then the placeholder rule for test filters, then the
// general rule. Sharpen ends as editor_sharpen, Paper as editor_anonymous and 3Dlut, a test filter
// with its own table entry, as editor_lut3d.
QString iconNameOf(const QString& id)
{
    const auto it = exceptions().constFind(id);
    // Finding the id is not enough, because the entry may exist for its title alone. Curve has a
    // null icon there and falls through to editor_curve.
    if (it != exceptions().constEnd() && it->icon)
        return QString::fromLatin1(it->icon);
    // LensFlare is the test filter that has a glyph under the general rule, editor_lensflare, so
    // it is kept away from the placeholder.
    if (isTestEntry(id) && id != QLatin1String("LensFlare"))
        return QStringLiteral("editor_anonymous");
    return QStringLiteral("editor_") + id.toLower();
}

// Returns a translation key, not yet a caption: Sharpen gives filter/sharpen, while Crop gives
// crop/crop from the table. appendEntry passes the result through trKey.
QString titleKeyOf(const QString& id)
{
    const auto it = exceptions().constFind(id);
    if (it != exceptions().constEnd() && it->title)
        return QString::fromLatin1(it->title);
    return QStringLiteral("filter/") + id.toLower();
}

void setupMenuButton(CoIconButton* button, const QString& id, const QString& title)
{
    button->setStateOption(0);
    button->setText(title);
    // An ignored horizontal policy takes the caption out of the width calculation, so a long
    // translation cannot widen the menu and the buttons share the room there is.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // onMenuButtonClicked reads this property to tell the two menu buttons apart.
    button->setProperty("_id", id);
}

// Keeps the menu's scroll area as wide as its widest grid, open or closed, in the font the sheets
// give the captions: a group opened later has room for every caption and the menu keeps one width
// (the scroll area sizes itself by what was shown when it was first laid out). A column takes at
// most MaxColumnWidth, so captions far longer than the English ones cannot crowd out the photo.
class GridWidthKeeper : public QObject {
public:
    // The keeper becomes a child of the watched widget and is deleted with it. It holds plain
    // pointers to the scroll area and its content, so these have to live as long as that widget.
    GridWidthKeeper(QScrollArea* scroll, QWidget* content, QWidget* watched)
        : QObject(watched)
        , m_scroll(scroll)
        , m_content(content)
    {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // These events can change the fonts or metrics the captions are measured with, or come
        // just before the menu is seen. Measuring in the constructor alone would miss a style
        // sheet applied later.
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::Show:
        case QEvent::StyleChange:
        case QEvent::FontChange:
            keepWidth();
            break;
        default:
            break;
        }
        // The event is observed and not consumed, so the watched widget still handles it as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    void keepWidth()
    {
        constexpr int MaxColumnWidth = 170;
        int widest = 0;
        // findChildren walks the object tree and not what is shown, so the grids of collapsed
        // groups are measured too. A two-column grid counts for at most 2 * 170 = 340 pixels, even
        // if its size hint is 400.
        for (const QGridLayout* grid : m_content->findChildren<QGridLayout*>())
            widest = qMax(widest, qMin(grid->sizeHint().width(), grid->columnCount() * MaxColumnWidth));
        // The scroll bar and both frame edges are added so that the grid itself keeps its full
        // width: a grid of 300 with a bar of 12 and a frame of 1 gives 314. The bar is counted
        // whether or not it is visible.
        const int width = widest + m_scroll->verticalScrollBar()->sizeHint().width() + 2 * m_scroll->frameWidth();
        // Setting the minimum width causes a new layout pass, so it is skipped when the value is
        // unchanged.
        if (width != m_scroll->minimumWidth())
            m_scroll->setMinimumWidth(width);
    }

    QScrollArea* m_scroll;
    QWidget* m_content;
};

// Rows, grids and separators get the same object name here, so a style sheet can address them with
// one selector.
QFrame* contentFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("groupContent"));
    return frame;
}

} // namespace

// ---- group frame ----

EditorSideFrame_GroupFrame::EditorSideFrame_GroupFrame(const QString& title, QWidget* content, QWidget* parent)
    : QFrame(parent)
    , m_content(content)
{
    setObjectName(QStringLiteral("groupFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_titleFrame = new QFrame(this);
    m_titleFrame->setObjectName(QStringLiteral("title"));
    auto* titleLayout = new QHBoxLayout(m_titleFrame);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    m_titleButton = new CoIconButton(QStringLiteral("editor_plus"), m_titleFrame);
    m_titleButton->setObjectName(QStringLiteral("titleButton"));
    m_titleButton->setStateOption(0);
    // Qt toggles a checkable button before it emits clicked, so the slot can take the new state
    // from isChecked(). The button starts unchecked, which matches the hidden content.
    m_titleButton->setCheckable(true);
    m_titleButton->setText(title);
    m_titleButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleLayout->addWidget(m_titleButton, 1, Qt::AlignVCenter);
    connect(m_titleButton, &QAbstractButton::clicked, this, &EditorSideFrame_GroupFrame::onButtonClicked);
    layout->addWidget(m_titleFrame);
    // The content is optional. Without it the group is just a title, and clicking that changes
    // nothing but the look of the title.
    if (m_content) {
        m_content->setParent(this);
        layout->addWidget(m_content);
        // An explicit hide() survives the showing of the parent, so the group stays closed when
        // the menu appears for the first time.
        m_content->hide();
    }
}

void EditorSideFrame_GroupFrame::onButtonClicked()
{
    // sender() is null when the slot is called directly, so only a signal from the title button
    // gets past this line.
    if (sender() != m_titleButton)
        return;
    const bool expanded = m_titleButton->isChecked();
    if (m_content)
        m_content->setVisible(expanded);
    // A dynamic property that a style sheet selector can test. It stays unset until the first
    // click, so the initial look must not depend on it being false.
    m_titleFrame->setProperty("_expanded", expanded);
    // Qt does not evaluate property selectors again when a property changes. Removing and
    // reapplying the style makes the new value visible.
    m_titleFrame->style()->unpolish(m_titleFrame);
    m_titleFrame->style()->polish(m_titleFrame);
}

// ---- side menu ----

EditorSideFrame::EditorSideFrame(EditorArea* parent)
    : QFrame(parent)
    , m_area(parent)
{
    setObjectName(QStringLiteral("editorSideFrame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* menuFrame = new QFrame(this);
    menuFrame->setObjectName(QStringLiteral("menuButtonFrame"));
    auto* menuLayout = new QHBoxLayout(menuFrame);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);
    m_favoritesButton = new CoIconButton(QStringLiteral("editor_star"), this);
    setupMenuButton(m_favoritesButton, QStringLiteral("MenuFavorites"), tr("favorites/favorites"));
    m_macrosButton = new CoIconButton(QStringLiteral("editor_macro"), this);
    setupMenuButton(m_macrosButton, QStringLiteral("MenuMacros"), tr("macro/macros"));
    // Both buttons share one slot, which tells them apart by their id. Adding them to the layout
    // also moves them from this frame into menuFrame.
    for (CoIconButton* button : {m_favoritesButton, m_macrosButton}) {
        menuLayout->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, &EditorSideFrame::onMenuButtonClicked);
    }
    layout->addWidget(menuFrame);

    auto* favoritesShortcut = new QShortcut(EditorKeys::key(EditorKeys::Favorites), this);
    favoritesShortcut->setContext(Qt::WindowShortcut);
    // The shortcut presses the button instead of opening the menu itself. The slot then sees the
    // button as sender() and places the menu below it, just as after a mouse click. The button is
    // also the context object, so the connection ends with it.
    connect(favoritesShortcut, &QShortcut::activated, m_favoritesButton, [this]() { m_favoritesButton->animateClick(); });
    auto* macrosShortcut = new QShortcut(EditorKeys::key(EditorKeys::Macros), this);
    macrosShortcut->setContext(Qt::WindowShortcut);
    connect(macrosShortcut, &QShortcut::activated, m_macrosButton, [this]() { m_macrosButton->animateClick(); });

    auto* scroll = new CoScrollArea(Qt::Vertical, this);
    scroll->setWidgetResizable(true);
    auto* content = new QFrame;
    content->setObjectName(QStringLiteral("content"));
    // An explicit minimum width replaces the one the layout would ask for. With a resizable scroll
    // area the content then follows the viewport, and wide captions cannot push it beyond the
    // edge.
    content->setMinimumWidth(1);
    // Must be set before the first addRow, addSeparator or addGroup, as those find the parent for
    // their frames through this layout.
    m_contentLayout = new QVBoxLayout(content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    scroll->setWidget(content);
    layout->addWidget(scroll);

    // Reached only through the favourites: no button shows it.
    appendEntry(QStringLiteral("Color"));

    // The heading goes in before the filters that belong under it, because the order of the
    // catalogue is all that ties a filter to its heading. This one has no title in the menu
    // itself.
    m_catalogue.append({true, QString(), QString(), tr("basic")});
    addRow({"RotateLeft", "RotateRight", "Rotate", "Straighten", "FlipH", "FlipV"}, true);
    addSeparator();
    m_contentLayout->addWidget(addGrid({"Resize", "Crop", "Miniature", "MagicColor", "Bloom", "Hdr"}, content), 0);
    addSeparator();
    // This button gets no id and no catalogue entry, and it has its own slot. It is therefore not
    // a filter and cannot become a favourite; it just leads the row below.
    m_quickMenuButton = new CoIconButton(QStringLiteral("editor_quickmenu"), content);
    m_quickMenuButton->setToolTip(tr("editor/quickmenu"));
    connect(m_quickMenuButton, &QAbstractButton::clicked, this, &EditorSideFrame::onQuickMenuButtonClicked);
    addRow({"GrayScale", "Sepia", "Bandicoot", "BlackAndWhite", "Negative"}, false, m_quickMenuButton);

    addGroup(QStringLiteral("editor/adjustment"), AdjustmentIds);
    addGroup(QStringLiteral("editor/effect"), EffectIds);
    addGroup(QStringLiteral("editor/transformations"), TransformationIds);
    // Outside testing mode these ids do not enter the catalogue either, so a stored favourite that
    // names one of them is skipped in the favourites menu.
    if (isTestingMode())
        addGroup(QStringLiteral("Tests"), TestIds);
    // The stretch takes up the spare height, which keeps the groups together at the top while they
    // are closed.
    m_contentLayout->addStretch(1);
    // Not stored, because it is owned by this frame as its child. It measures when events arrive,
    // by which time the grids above exist.
    new GridWidthKeeper(scroll, content, this);
}

EditorSideFrame::~EditorSideFrame() = default;

// The one place where a filter enters the catalogue. The title is translated here, once, so it
// keeps the language that was active when the menu was built.
SideMenuEntry EditorSideFrame::appendEntry(const QString& id)
{
    SideMenuEntry entry{false, id, iconNameOf(id), trKey(titleKeyOf(id))};
    m_catalogue.append(entry);
    return entry;
}

CoIconButton* EditorSideFrame::makeIconButton(const QString& id, const QKeySequence& shortcut, QWidget* parent)
{
    const SideMenuEntry entry = appendEntry(id);
    auto* button = new CoIconButton(entry.iconName, parent);
    // The shortcut is just shown in the tool tip. No key is bound here, so the binding itself has
    // to exist elsewhere and agree with this text.
    button->setToolTip(entry.title + (shortcut.isEmpty() ? QString() : shortcutText(shortcut)));
    button->setProperty("_id", id);
    // The translated title travels with the click as the action name, next to the untranslated id
    // that identifies the filter.
    button->setProperty("_actionName", entry.title);
    connect(button, &QAbstractButton::clicked, this, &EditorSideFrame::onButtonClicked);
    return button;
}

CoIconButton* EditorSideFrame::makeTextButton(const QString& id, QWidget* parent)
{
    const SideMenuEntry entry = appendEntry(id);
    auto* button = new CoIconButton(entry.iconName, parent);
    button->setText(entry.title);
    // value() returns an empty string for an id without a style, and the property is then left
    // unset instead of being set to an empty text.
    const QString style = colorStyles().value(id);
    if (!style.isEmpty())
        button->setProperty("_colorStyle", style);
    button->setProperty("_id", id);
    button->setProperty("_actionName", entry.title);
    connect(button, &QAbstractButton::clicked, this, &EditorSideFrame::onButtonClicked);
    return button;
}

// Puts the buttons of the given ids side by side in a new frame and appends that frame to the
// menu. The optional lead button is moved into the frame and comes first.
QWidget* EditorSideFrame::addRow(const QStringList& ids, bool toolTipBelow, CoIconButton* lead)
{
    QWidget* parent = m_contentLayout->parentWidget();
    QFrame* row = contentFrame(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (lead) {
        lead->setParent(row);
        layout->addWidget(lead, 0);
    }
    for (const QString& id : ids) {
        // Stays empty for ids other than the two rotations, and makeIconButton then leaves the
        // shortcut out of the tool tip.
        QKeySequence shortcut;
        if (id == QLatin1String("RotateLeft"))
            shortcut = QKeySequence(Qt::CTRL | Qt::Key_BracketLeft);
        else if (id == QLatin1String("RotateRight"))
            shortcut = QKeySequence(Qt::CTRL | Qt::Key_BracketRight);
        CoIconButton* button = makeIconButton(id, shortcut, row);
        if (toolTipBelow)
            button->setToolTipBelow(1);
        layout->addWidget(button, 0);
    }
    m_contentLayout->addWidget(row, 0);
    return row;
}

// Fills two columns from left to right and returns the frame without adding it to the menu, since
// addGroup wraps it in a group while the constructor inserts it directly.
QWidget* EditorSideFrame::addGrid(const QStringList& ids, QWidget* parent)
{
    QFrame* grid = contentFrame(parent);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(0);
    layout->setVerticalSpacing(0);
    // Row and column of the next free cell. For the ids A, B, C, a break and D the cells are
    // (0,0), (0,1), (1,0) and (2,0).
    int r = 0;
    int c = 0;
    for (const QString& id : ids) {
        if (id.isEmpty()) {
            // A row break ends only a partly filled row.
            if (c > 0) {
                // Without the check on c, a break after a full row would skip a whole row, as the
                // code below has already moved on to the next one.
                ++r;
                c = 0;
            }
            continue;
        }
        layout->addWidget(makeTextButton(id, grid), r, c);
        if (++c == 2) {
            c = 0;
            ++r;
        }
    }
    return grid;
}

// The line sits inside a content frame of its own, so it is styled like the rows around it.
void EditorSideFrame::addSeparator()
{
    QFrame* frame = contentFrame(m_contentLayout->parentWidget());
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* line = new QFrame(frame);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    m_contentLayout->addWidget(frame, 0);
}

void EditorSideFrame::addGroup(const QString& titleKey, const QStringList& ids)
{
    const QString title = trKey(titleKey);
    // Appended before addGrid runs, since that call appends the filters that have to follow this
    // heading.
    m_catalogue.append({true, QString(), QString(), title});
    QWidget* parent = m_contentLayout->parentWidget();
    QWidget* grid = addGrid(ids, parent);
    auto* group = new EditorSideFrame_GroupFrame(title, grid, parent);
    // The untranslated key serves as id, so the group can be recognised whatever language its
    // title is in.
    group->setProperty("_id", titleKey);
    m_contentLayout->addWidget(group, 0);
}

void EditorSideFrame::onButtonClicked()
{
    // Id and name come from the sending button, so one slot serves the whole menu. A direct call
    // has no sender and does nothing.
    QObject* button = sender();
    if (!button)
        return;
    emit menuSelected(button->property("_id").toString(), button->property("_actionName").toString());
}

void EditorSideFrame::onMenuButtonClicked()
{
    auto* button = qobject_cast<QWidget*>(sender());
    if (!button)
        return;
    // Done before the menu opens, because its exec() does not return until the menu is closed.
    clearHoverState(button);
    // The lower left corner of the button in global coordinates, which is what QMenu::exec
    // expects. For a button 30 pixels high this maps the local point (0, 30).
    const QVariantMap params{{QStringLiteral("pos"), button->mapToGlobal(QPoint(0, button->height()))}};
    const QString id = button->property("_id").toString();
    if (id == QLatin1String("MenuFavorites"))
        showFavoritesMenu(params);
    else if (id == QLatin1String("MenuMacros"))
        showMacrosMenu(params);
}

QStringList EditorSideFrame::storedFavorites()
{
    // Trimming works on the text as a whole, so a value of blanks counts as empty. Blanks around a
    // single id remain and keep it from matching the catalogue.
    const QString text = CoConfigStore::stringValue(QString::fromLatin1(FavoritesKey)).trimmed();
    if (text.isEmpty())
        return {};
    // "A,,B" gives three parts, the middle one empty. addFavoriteActions later drops it, as no
    // filter has an empty id.
    return text.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

void EditorSideFrame::addFavoriteActions(QMenu* menu, const QStringList& ids) const
{
    if (ids.isEmpty())
        return;
    menu->addSeparator();
    // The icons are tinted with the menu's own text colour, so they match the captions in light
    // and dark themes.
    const QColor foreground = menu->palette().color(menu->foregroundRole());
    int n = 0;
    for (const QString& id : ids) {
        const SideMenuEntry* found = nullptr;
        for (const SideMenuEntry& entry : m_catalogue) {
            // Headings have an empty id, so without the isHeader test an empty part of the stored
            // list would match the first heading. The search stops at the first match.
            if (!entry.isHeader && entry.id == id) {
                found = &entry;
                break;
            }
        }
        if (!found)
            continue;
        // Counts the filters found and not the ids read, so an unknown id leaves no gap in the
        // digits. The tenth gets 0, because 10 % 10 is 0, and the eleventh gets none.
        ++n;
        // The first ten carry their digit in the shortcut column, which is also the mnemonic.
        const QString text = found->title + (n <= 10 ? QStringLiteral("\t&%1").arg(n % 10) : QString());
        QAction* action = menu->addAction(text);
        // The same two values the buttons carry as properties, so showFavoritesMenu can emit the
        // same signal as a button click.
        action->setData(QVariantMap{{QStringLiteral("_id"), found->id}, {QStringLiteral("_actionName"), found->title}});
        QImage icon = loadThemeIconImage(found->iconName);
        if (!icon.isNull()) {
            tintImage(icon, foreground);
            action->setIcon(QIcon(QPixmap::fromImage(icon)));
        }
    }
}

void EditorSideFrame::showFavoritesMenu(const QVariantMap& params)
{
    QMenu menu(this);
    QAction* edit = menu.addAction(tr("favorites/editfavorites"));
    QAction* help = menu.addAction(tr("label/help"));
    QAction* keys = menu.addAction(tr("label/keyboardshortcut") + shortcutText(EditorKeys::key(EditorKeys::Favorites)));
    keys->setEnabled(false);
    // Read once and used for both the menu and the dialog, so the dialog starts from the list the
    // user has just seen.
    const QStringList ids = storedFavorites();
    addFavoriteActions(&menu, ids);

    // Blocks until the menu closes and returns null when it is dismissed without a choice.
    QAction* chosen = menu.exec(params.value(QStringLiteral("pos")).toPoint());
    if (!chosen)
        return;
    if (chosen == edit) {
        EditorFavoritesDialog dialog(m_catalogue, this);
        dialog.setFavorites(ids);
        // The list is stored only when the dialog is accepted; otherwise the setting stays
        // untouched. Joining with a comma is the counterpart of the split in storedFavorites.
        if (dialog.exec() == QDialog::Accepted)
            CoConfigStore::setValue(QString::fromLatin1(FavoritesKey), dialog.favorites().join(QLatin1Char(',')));
    } else if (chosen == help) {
        openHelpPage(QStringLiteral("editor_favorites"));
    } else {
        // The remaining choices are the favourites, which carry their id as data. The test for the
        // key keeps an action without data from being reported as a filter.
        const QVariantMap data = chosen->data().toMap();
        if (data.contains(QStringLiteral("_id")))
            emit menuSelected(data.value(QStringLiteral("_id")).toString(),
                              data.value(QStringLiteral("_actionName")).toString());
    }
}

bool EditorSideFrame::canSaveMacro() const
{
    if (!m_area)
        return false;
    // One source of macro content is enough, so the checks stop at the first hit. The history
    // manager and the image item are used unchecked and must exist whenever there is an area; the
    // object item may be null.
    if (!m_area->historyManager()->actionList(true).isEmpty())
        return true;
    if (m_area->imageItem()->decorationMode() != 0)
        return true;
    EditorObjectControlItem* objects = m_area->objectItem();
    return objects && objects->hasObjects();
}

void EditorSideFrame::showMacrosMenu(const QVariantMap& params)
{
    QMenu menu(this);
    QAction* save = menu.addAction(tr("save/savemacro"));
    save->setEnabled(canSaveMacro());
    // The saved macros of the macro folder, as the viewer lists them.
    QMenu* play = menu.addMenu(tr("macro/playmacro"));
    // Read on each opening, so macros saved in the meantime appear without rebuilding the side
    // menu.
    const QStringList files = MacrosHelper::macroFiles();
    for (const QString& path : files)
        play->addAction(QFileInfo(path).completeBaseName())->setData(path);
    play->setEnabled(!files.isEmpty());
    QAction* help = menu.addAction(tr("label/help"));
    QAction* keys = menu.addAction(tr("label/keyboardshortcut") + shortcutText(EditorKeys::key(EditorKeys::Macros)));
    keys->setEnabled(false);

    QAction* chosen = menu.exec(params.value(QStringLiteral("pos")).toPoint());
    if (!chosen)
        return;
    if (chosen == help) {
        openHelpPage(QStringLiteral("editor_macro"));
    } else if (chosen == save) {
        // The basic mode's dispatch opens the macro save dialog for this id.
        emit menuSelected(QStringLiteral("SaveMacro"), QVariantMap());
    } else if (chosen->parent() == play) {
        // addAction on the submenu makes it the parent of the action, which is how the saved
        // macros are recognised. The path comes from the data, because the caption has lost folder
        // and extension.
        emit menuSelected(QStringLiteral("Macro"), QVariantMap{{QStringLiteral("path"), chosen->data().toString()}});
    }
}

void EditorSideFrame::onQuickMenuButtonClicked()
{
    clearHoverState(m_quickMenuButton);
    // Nothing to offer until the basic mode has connected itself.
    if (!m_modeFrame)
        return;
    // Created on the heap and deleted when it closes. Having the window as parent also covers the
    // case that the window goes first.
    auto* popup = new EditorQuickMenuPopup(window());
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // Signal to signal, so the chosen action leaves through quickMenuSelected and not through
    // menuSelected.
    connect(popup, &EditorQuickMenuPopup::selected, this, &EditorSideFrame::quickMenuSelected);
    popup->popup(m_modeFrame->quickMenuSections(), m_modeFrame->view());
}
