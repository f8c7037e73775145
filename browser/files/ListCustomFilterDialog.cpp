/*
 * Turns a set of widgets into a map of filter parameters and back again. setup() stores the
 * folder's items, fills the combos from them and loads an existing map through restore(); filter()
 * reads the widgets back into a map with the same keys. A change to a widget ends in
 * onValueChanged(), which builds that map and runs it over the stored items to refresh the counts.
 * The m_updating flag mutes that slot while code sets many widgets at once, so code that sets it
 * must clear it and then call the slot once. Criterion ids serve both as bit positions in the
 * "filter" value and as keys of the counts passed in.
 */
#include "browser/files/ListCustomFilterDialog.h"

#include "browser/files/ImageFileModelFilter.h"
#include "browser/viewer/ListRatingFrame.h"
#include "common/pickers/WheelEventEater.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Cap on the distinct keywords offered. Once it is reached, new words are left out, while words
// already listed go on being counted.
const int MaxKeywords = 1000;

QString bracketed(const QString& text)
{
    return QStringLiteral("<") + text + QStringLiteral(">");
}

QGroupBox* flatGroup(QWidget* parent, const QString& title = QString())
{
    auto* group = new QGroupBox(title, parent);
    group->setFlat(true);
    return group;
}

void guardCombo(QComboBox* combo)
{
    combo->setMaxVisibleItems(20);
    WheelEventEater::instance()->attachComboBox(combo);
}

// Gives the first row whose data equals the argument, or -1. Separators carry no data and are
// passed over. Camera entries hold maps, which are equal only if they have the same keys: {make}
// does not match {make, model}, even when the model is empty.
int indexOfData(const QComboBox* combo, const QVariant& data)
{
    for (int i = 0; i < combo->count(); ++i) {
        const QVariant d = combo->itemData(i);
        if (d.isValid() && d == data)
            return i;
    }
    return -1;
}

} // namespace

ListCustomFilterDialog::ListCustomFilterDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(tr("filtering/filter") + QStringLiteral(" > ") + tr("custom"));
    auto* grid = new QGridLayout(this);
    // The dialog follows its size hint, so a label that grows or shrinks can resize the whole
    // window.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setColumnStretch(1, 1);
    grid->setSpacing(12);

    // Puts one line of check boxes into column 0 of the grid; the int in each pair is the
    // criterion id.
    auto rowGroup = [&](int row, const QList<QPair<QString, int>>& entries) {
        QGroupBox* group = flatGroup(this);
        auto* box = new QHBoxLayout(group);
        for (const auto& e : entries)
            box->addWidget(addCheckBox(group, e.first, e.second));
        grid->addWidget(group, row, 0);
    };
    rowGroup(0, {{tr("viewerfilter/allphotos"), 1}, {tr("viewerfilter/allvideos"), 2}, {tr("viewerfilter/allaudio"), 3}});
    rowGroup(1, {{tr("orientation/landscape"), 4}, {tr("orientation/portrait"), 5}, {tr("orientation/square"), 6}});
    {
        QGroupBox* group = flatGroup(this);
        auto* formats = new QGridLayout(group);
        // The order here affects the layout alone. The ids go into the "filter" bits and pick the
        // counts, so entries may be moved but not renumbered; RAW is shown seventh and keeps id
        // 15.
        const QList<QPair<QString, int>> entries = {
            {QStringLiteral("JPEG"), 7}, {QStringLiteral("PNG"), 8}, {QStringLiteral("GIF"), 9},
            {QStringLiteral("TIFF"), 10}, {QStringLiteral("WEBP"), 11}, {QStringLiteral("SVG"), 12},
            {QStringLiteral("RAW"), 15}, {tr("viewerfilter/project"), 13}, {tr("option/others"), 14}};
        // Three per row: entry 6 (RAW) lands in row 2, column 0.
        for (int i = 0; i < entries.size(); ++i)
            formats->addWidget(addCheckBox(group, entries.at(i).first, entries.at(i).second), i / 3, i % 3);
        grid->addWidget(group, 2, 0);
    }
    {
        QGroupBox* group = flatGroup(this);
        auto* box = new QHBoxLayout(group);
        box->addWidget(addCheckBox(group, tr("flag/unflagged"), 19));
        box->addWidget(addCheckBox(group, tr("flag/picked"), 20));
        box->addWidget(addCheckBox(group, tr("flag/rejected"), 21));
        // Spans rows 3 and 4, next to the date and camera combos in column 1.
        grid->addWidget(group, 3, 0, 2, 1);
    }

    {
        QGroupBox* group = flatGroup(this);
        auto* box = new QVBoxLayout(group);
        m_ratingFrame = new ListRatingFrame(group);
        // Set before the signal is connected, so it cannot reach onValueChanged() while the
        // widgets below are still null.
        m_ratingFrame->setRatingMask(-1);
        connect(m_ratingFrame, &ListRatingFrame::changed, this, &ListCustomFilterDialog::onValueChanged);
        box->addWidget(m_ratingFrame);
        grid->addWidget(group, 0, 1, 3, 1);
    }
    m_dateCombo = new QComboBox(this);
    m_cameraCombo = new QComboBox(this);
    for (QComboBox* combo : {m_dateCombo, m_cameraCombo}) {
        combo->setMaximumWidth(200);
        guardCombo(combo);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ListCustomFilterDialog::onValueChanged);
    }
    grid->addWidget(m_dateCombo, 3, 1);
    grid->addWidget(m_cameraCombo, 4, 1);

    auto* row5 = new QHBoxLayout();
    {
        QGroupBox* group = new QGroupBox(tr("file/filename"), this);
        auto* names = new QGridLayout(group);
        // Reserves room for a five-digit count, so a label that switches between blank and filled
        // does not shift the fixed-size layout.
        const int countWidth = fontMetrics().horizontalAdvance(QStringLiteral("(99999)"));
        const QString keys[3] = {tr("filtering/startswith"), tr("filtering/endswith"), tr("filtering/contains")};
        // Addresses of the members, so that one loop can create three similar rows and still store
        // each widget in its own field.
        QLineEdit** edits[3] = {&m_prefixEdit, &m_suffixEdit, &m_containsEdit};
        QLabel** counts[3] = {&m_prefixCount, &m_suffixCount, &m_containsCount};
        for (int i = 0; i < 3; ++i) {
            names->addWidget(new QLabel(keys[i], group), i, 0);
            auto* edit = new QLineEdit(group);
            edit->setPlaceholderText(bracketed(tr("msg/typetext")));
            edit->setMinimumWidth(140);
            connect(edit, &QLineEdit::textChanged, this, &ListCustomFilterDialog::onValueChanged);
            names->addWidget(edit, i, 1);
            auto* count = new QLabel(group);
            count->setMinimumWidth(countWidth);
            names->addWidget(count, i, 2);
            *edits[i] = edit;
            *counts[i] = count;
        }
        row5->addWidget(group);
    }
    {
        QGroupBox* group = new QGroupBox(tr("metadata/keywords"), this);
        auto* keys = new QGridLayout(group);
        m_includeCombo = new QComboBox(group);
        m_excludeCombo = new QComboBox(group);
        keys->addWidget(new QLabel(tr("filtering/contains"), group), 0, 0);
        keys->addWidget(m_includeCombo, 0, 1);
        keys->addWidget(new QLabel(tr("filtering/doesnotcontain"), group), 1, 0);
        keys->addWidget(m_excludeCombo, 1, 1);
        for (QComboBox* combo : {m_includeCombo, m_excludeCombo}) {
            combo->setMinimumWidth(80);
            combo->setMaximumWidth(160);
            guardCombo(combo);
            // Adding the first item makes it current and emits currentIndexChanged. The connection
            // comes afterwards because onValueChanged() uses the result label and m_filter, which
            // do not exist yet.
            combo->addItem(bracketed(tr("none")), QString());
            connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ListCustomFilterDialog::onValueChanged);
        }
        row5->addWidget(group);
    }
    grid->addLayout(row5, 5, 0, 1, 2);

    m_resultLabel = new QLabel(this);
    grid->addWidget(m_resultLabel, 6, 0, 1, 2, Qt::AlignHCenter);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    // A button with ResetRole triggers neither accepted nor rejected, so it needs its own
    // connection and leaves the dialog open.
    QPushButton* reset = m_buttonBox->addButton(tr("filtering/resetfilter"), QDialogButtonBox::ResetRole);
    connect(reset, &QPushButton::clicked, this, &ListCustomFilterDialog::onResetButtonClicked);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(m_buttonBox, 7, 0, 1, 2);

    m_filter = new ImageFileModelFilter(this);
    m_containsEdit->setFocus();
}

// Creates a ticked box and registers it in m_checkBoxes, the list that setup(), restore(),
// filter() and the reset loop over. A box made without this method would be missing from the
// parameter map.
QCheckBox* ListCustomFilterDialog::addCheckBox(QWidget* parent, const QString& text, int id)
{
    auto* box = new QCheckBox(text, parent);
    box->setChecked(true);
    box->setProperty("_filter", id);
    // The plain caption is kept apart because setup() overwrites the visible text with "caption
    // (count)". Building on text() instead would pile up the counts on a second call.
    box->setProperty("_filterText", text);
    // clicked, unlike toggled, is not emitted by setChecked(), so ticking boxes from code does not
    // recount the items.
    connect(box, &QCheckBox::clicked, this, &ListCustomFilterDialog::onValueChanged);
    m_checkBoxes.append(box);
    return box;
}

// Loads the dialog for one folder. The combos must be filled before restore() runs, because it
// finds saved choices by searching their entries. The items are kept in m_items for the live
// counts.
void ListCustomFilterDialog::setup(const QList<FileItem>& items, const QMap<int, int>& counts, const QVariant& current)
{
    // Clearing and filling the combos below emits change signals; without the flag each of them
    // would filter the whole item list on half-filled widgets.
    m_updating = true;
    m_items = items;

    // Keywords compare without case; the form met first is the one shown.
    QMap<QString, QPair<QString, int>> keywords;
    for (const FileItem& item : m_items) {
        for (const QString& word : item.keywords) {
            const QString key = word.toLower();
            // Example: "Sea", "sea" and "Sky" give the keys "sea" (shown as "Sea", count 2) and
            // "sky" (count 1).
            auto it = keywords.find(key);
            if (it != keywords.end())
                ++it->second;
            else if (keywords.size() < MaxKeywords)
                keywords.insert(key, qMakePair(word, 1));
        }
    }
    for (QComboBox* combo : {m_includeCombo, m_excludeCombo}) {
        combo->clear();
        combo->addItem(bracketed(tr("none")), QString());
        // Entries come out sorted by lower-case key. That key, not the displayed text with its
        // count, is the entry's data, and so what filter() stores and restore() looks up.
        for (auto it = keywords.cbegin(); it != keywords.cend(); ++it)
            combo->addItem(it->first + QStringLiteral(" (%1)").arg(it->second), it.key());
        combo->setEnabled(!keywords.isEmpty());
    }

    // A criterion missing from the counts map shows 0.
    for (QCheckBox* box : m_checkBoxes) {
        box->setText(QStringLiteral("%1 (%2)")
                         .arg(box->property("_filterText").toString())
                         .arg(counts.value(box->property("_filter").toInt(), 0)));
    }
    m_ratingFrame->setCounts(counts);

    fillDates();
    fillCameras();

    const QVariantMap map = current.toMap();
    if (!map.isEmpty()) {
        // The constructor's defaults (boxes ticked, rating mask -1, empty name fields) stand when
        // there is no map to load. The date combo still needs moving: its current entry slid down
        // as fillDates() inserted rows above it.
        restore(map);
    } else {
        m_dateCombo->setCurrentIndex(0);
        m_cameraCombo->setCurrentIndex(0);
    }
    // Cleared before the call, which would otherwise return at once and leave the counts stale.
    m_updating = false;
    onValueChanged();
}

// Counts items under two integer keys each: year * 100 + month, and year * 100 for the whole year.
// A photo from July 2023 adds one to 202307 and one to 202300. Month 0 sorts first, so the year's
// entry heads its months.
void ListCustomFilterDialog::fillDates()
{
    QMap<int, int> dates;
    for (const FileItem& item : m_items) {
        const QDate d = item.takenDateTime().date();
        ++dates[d.year() * 100 + d.month()];
        ++dates[d.year() * 100];
    }
    m_dateCombo->clear();
    // Ascending keys, each year's block put on top: newest year first, months ascending.
    int insertAt = 0;
    int previousYear = -1;
    for (auto it = dates.cbegin(); it != dates.cend(); ++it) {
        const int year = it.key() / 100;
        const int month = it.key() % 100;
        // Example with keys 202200, 202205, 202300, 202307: 2022 and 2022.05 go to rows 0 and 1;
        // then the year changes, a separator goes to row 0, and 2023 and 2023.07 are inserted
        // above it.
        if (previousYear != -1 && year != previousYear) {
            m_dateCombo->insertSeparator(0);
            insertAt = 0;
        }
        previousYear = year;
        const QString text = month == 0
            ? QStringLiteral("%1 (%2)").arg(year).arg(it.value())
            : QStringLiteral("%1.%2 (%3)").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(it.value());
        m_dateCombo->insertItem(insertAt, text, it.key());
        ++insertAt;
    }
    // Inserted after the loop, which works at row 0 and would push it down. Row 0 must be this
    // placeholder, since filter() takes index 0 to mean that no date is chosen.
    m_dateCombo->insertItem(0, bracketed(tr("savename/date")), 0);
    m_dateCombo->insertSeparator(1);
}

// Groups items by make, then model. An entry for a make holds a map with "make" alone; an entry
// for a model holds both keys, with an empty "model" when it is unknown. The presence of the key
// therefore tells a whole make from its unknown model.
void ListCustomFilterDialog::fillCameras()
{
    QMap<QString, QMap<QString, int>> cameras;
    for (const FileItem& item : m_items)
        ++cameras[item.make][item.model];

    m_cameraCombo->clear();
    m_cameraCombo->addItem(bracketed(tr("metadata/model")), 0);
    for (auto make = cameras.cbegin(); make != cameras.cend(); ++make) {
        // The empty make sorts first in the map; it is skipped here and handled below, so that it
        // ends up at the bottom of the list.
        if (make.key().isEmpty())
            continue;
        const int top = m_cameraCombo->count();
        int sum = 0;
        for (auto model = make->cbegin(); model != make->cend(); ++model) {
            QVariantMap data;
            data.insert(QStringLiteral("make"), make.key());
            data.insert(QStringLiteral("model"), model.key());
            const QString name = model.key().isEmpty() ? bracketed(tr("option/unknown")) : model.key();
            m_cameraCombo->addItem(QStringLiteral("   %1 (%2)").arg(name).arg(model.value()), data);
            sum += model.value();
        }
        QVariantMap makeData;
        makeData.insert(QStringLiteral("make"), make.key());
        // The make's total is known only after its models are added, so its row goes in above them
        // afterwards, and the separator at the same index then pushes it down by one. With models
        // of 3 and 2 items and top = 1, the rows become separator, make (5), model (3), model (2).
        m_cameraCombo->insertItem(top, QStringLiteral("%1 (%2)").arg(make.key()).arg(sum), makeData);
        m_cameraCombo->insertSeparator(top);
    }
    const auto noMake = cameras.constFind(QString());
    if (noMake != cameras.cend()) {
        const int top = m_cameraCombo->count();
        int sum = 0;
        for (auto model = noMake->cbegin(); model != noMake->cend(); ++model) {
            if (model.key().isEmpty())
                continue;
            QVariantMap data;
            data.insert(QStringLiteral("make"), QString());
            data.insert(QStringLiteral("model"), model.key());
            m_cameraCombo->addItem(QStringLiteral("   %1 (%2)").arg(model.key()).arg(model.value()), data);
            sum += model.value();
        }
        // Zero means that no item without a make names a model, so there is nothing to put under
        // this heading.
        if (sum > 0) {
            QVariantMap makeData;
            makeData.insert(QStringLiteral("make"), QString());
            m_cameraCombo->insertItem(top, QStringLiteral("%1 (%2)").arg(bracketed(tr("option/unknown"))).arg(sum), makeData);
            m_cameraCombo->insertSeparator(top);
        }
        // Items with neither make nor model get one entry of their own, whose data holds both keys
        // as empty strings.
        const int none = noMake->value(QString(), 0);
        if (none > 0) {
            QVariantMap data;
            data.insert(QStringLiteral("make"), QString());
            data.insert(QStringLiteral("model"), QString());
            m_cameraCombo->insertSeparator(m_cameraCombo->count());
            m_cameraCombo->addItem(QStringLiteral("%1 (%2)").arg(bracketed(tr("option/unknowncamera"))).arg(none), data);
        }
    }
}

// Reverse of filter(), using the same keys. Run it with m_updating set, as setup() does. A saved
// keyword, date or camera with no entry in the current folder falls back to row 0, so a later
// filter() no longer contains it.
void ListCustomFilterDialog::restore(const QVariantMap& map)
{
    m_prefixEdit->setText(map.value(QStringLiteral("namePrefix")).toString());
    m_suffixEdit->setText(map.value(QStringLiteral("nameSuffix")).toString());
    m_containsEdit->setText(map.value(QStringLiteral("nameContains")).toString());
    const qlonglong bits = map.value(QStringLiteral("filter")).toLongLong();
    // Bit n belongs to the box with id n: 130 = 2 + 128 ticks ids 1 and 7 and unticks the rest. A
    // map without "filter" reads as 0 and unticks them all.
    for (QCheckBox* box : m_checkBoxes)
        box->setChecked(((bits >> box->property("_filter").toInt()) & 1) != 0);
    const QPair<QComboBox*, QString> keywordCombos[2] = {{m_includeCombo, QStringLiteral("keywordInclude")},
                                                         {m_excludeCombo, QStringLiteral("keywordExclude")}};
    for (const auto& k : keywordCombos) {
        // A missing key gives an empty string, which matches the data of the "none" entry.
        const int i = indexOfData(k.first, map.value(k.second).toString());
        k.first->setCurrentIndex(std::max(i, 0));
    }
    m_ratingFrame->setRatingMask(map.value(QStringLiteral("rating")).toInt());
    int dateIndex = 0;
    if (map.contains(QStringLiteral("date")))
        dateIndex = std::max(indexOfData(m_dateCombo, map.value(QStringLiteral("date")).toInt()), 0);
    m_dateCombo->setCurrentIndex(dateIndex);
    int cameraIndex = 0;
    if (map.contains(QStringLiteral("make"))) {
        // Rebuilt with just the keys the saved map has, because the comparison with an entry's
        // data needs equal key sets: {make} finds the make's row, {make, model} the row of the
        // model.
        QVariantMap wanted;
        wanted.insert(QStringLiteral("make"), map.value(QStringLiteral("make")).toString());
        if (map.contains(QStringLiteral("model")))
            wanted.insert(QStringLiteral("model"), map.value(QStringLiteral("model")).toString());
        cameraIndex = std::max(indexOfData(m_cameraCombo, wanted), 0);
    }
    m_cameraCombo->setCurrentIndex(cameraIndex);
}

// Name texts, "filter" and "rating" are put in unconditionally; keywords, date and camera are left
// out while their combo is on row 0. The map is therefore never empty, and passing it to setup()
// takes the restore path.
QVariant ListCustomFilterDialog::filter() const
{
    QVariantMap map;
    map.insert(QStringLiteral("namePrefix"), m_prefixEdit->text().trimmed());
    map.insert(QStringLiteral("nameSuffix"), m_suffixEdit->text().trimmed());
    map.insert(QStringLiteral("nameContains"), m_containsEdit->text().trimmed());
    if (m_includeCombo->currentIndex() > 0)
        map.insert(QStringLiteral("keywordInclude"), m_includeCombo->currentData());
    if (m_excludeCombo->currentIndex() > 0)
        map.insert(QStringLiteral("keywordExclude"), m_excludeCombo->currentData());
    qlonglong bits = 0;
    for (QCheckBox* box : m_checkBoxes) {
        // JPEG alone gives 1 << 7 = 128. With all boxes ticked the value is 3735550: bits 1 to 15
        // and 19 to 21, as no box has id 16, 17 or 18.
        if (box->isChecked())
            bits |= qlonglong(1) << box->property("_filter").toInt();
    }
    map.insert(QStringLiteral("filter"), bits);
    map.insert(QStringLiteral("rating"), m_ratingFrame->ratingMask());
    if (m_dateCombo->currentIndex() > 0)
        map.insert(QStringLiteral("date"), m_dateCombo->currentData().toInt());
    if (m_cameraCombo->currentIndex() > 0) {
        const QVariantMap camera = m_cameraCombo->currentData().toMap();
        map.insert(QStringLiteral("make"), camera.value(QStringLiteral("make")));
        if (camera.contains(QStringLiteral("model")))
            map.insert(QStringLiteral("model"), camera.value(QStringLiteral("model")));
    }
    return map;
}

// Recounts from scratch over all items, at each keystroke too. The three name counts each test
// their own text alone, while the result label applies the whole map.
void ListCustomFilterDialog::onValueChanged()
{
    if (m_updating)
        return;
    const QVariant m = filter();
    const QVariantMap map = m.toMap();
    const QString prefix = map.value(QStringLiteral("namePrefix")).toString();
    const QString suffix = map.value(QStringLiteral("nameSuffix")).toString();
    const QString contains = map.value(QStringLiteral("nameContains")).toString();
    int prefixCount = 0;
    int suffixCount = 0;
    int containsCount = 0;
    int accepted = 0;
    for (const FileItem& item : m_items) {
        // An empty prefix would match any name, so it is not counted; the two tests below do the
        // same.
        if (!prefix.isEmpty() && item.baseName.startsWith(prefix, Qt::CaseInsensitive))
            ++prefixCount;
        if (!suffix.isEmpty() && item.baseName.endsWith(suffix, Qt::CaseInsensitive))
            ++suffixCount;
        if (!contains.isEmpty() && item.baseName.contains(contains, Qt::CaseInsensitive))
            ++containsCount;
        // Id 18 passes the complete parameter map as the value and asks for one verdict on all
        // criteria together; no check box uses this id.
        if (m_filter->accepts(18, m, item))
            ++accepted;
    }
    m_resultLabel->setText(QStringLiteral("%1 / %2").arg(accepted).arg(m_items.size()));
    auto show = [](QLabel* label, const QString& text, int count) {
        // Blank rather than "(0)" when nothing is typed, so a zero means that a text was entered
        // and no name matches.
        label->setText(text.isEmpty() ? QString() : QStringLiteral("(%1)").arg(count));
    };
    show(m_prefixCount, prefix, prefixCount);
    show(m_suffixCount, suffix, suffixCount);
    show(m_containsCount, contains, containsCount);
}

void ListCustomFilterDialog::onResetButtonClicked()
{
    // Several of the setters below emit change signals; muting them leaves a single recount at the
    // end.
    m_updating = true;
    m_prefixEdit->clear();
    m_suffixEdit->clear();
    m_containsEdit->clear();
    m_includeCombo->setCurrentIndex(0);
    m_excludeCombo->setCurrentIndex(0);
    for (QCheckBox* box : m_checkBoxes)
        box->setChecked(true);
    // Same mask as in the constructor. Keep the two equal, or a reset differs from a fresh dialog.
    m_ratingFrame->setRatingMask(-1);
    m_dateCombo->setCurrentIndex(0);
    m_cameraCombo->setCurrentIndex(0);
    m_updating = false;
    onValueChanged();
}
