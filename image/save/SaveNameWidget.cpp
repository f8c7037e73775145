/*
 * Shows a SaveNameConfig as two tabs, a basic rule and an advanced pattern, with an example name
 * below. Each edit runs through updateConfig(), which copies all controls of both tabs into the
 * value, redraws the example and emits configChanged(). loadConfig() goes the other way through
 * updateFromConfig(), and m_updating keeps the two from calling each other. The combo boxes carry
 * the stored values as item data, so their shown texts can be translated freely. validate() is the
 * last check before the value is used.
 */
#include "image/save/SaveNameWidget.h"

#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoTabWidget.h"
#include "image/save/SaveNameValidator.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The validator belongs to the owner, as setValidator() does not take it over.
QLineEdit* nameEdit(QWidget* owner)
{
    auto* edit = new QLineEdit;
    edit->setMinimumWidth(120);
    // Dot names are allowed here: the text is only a piece of a file name, and fileName() tests
    // the finished name.
    edit->setValidator(new SaveNameValidator(true, owner));
    return edit;
}

QLabel* rowLabel(const QString& text)
{
    auto* label = new QLabel(text + QLatin1Char(':'));
    label->setProperty("_fontSize", "small");
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

bool blank(const QLineEdit* edit)
{
    return edit->text().trimmed().isEmpty();
}

// Offers a replacement and selects it, so the user can accept it or type over it. setText() fires
// textChanged, which brings the new text into the value.
void refuseWith(QLineEdit* edit, const QString& text)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->setText(text);
    edit->selectAll();
}

} // namespace

SaveNameWidget::SaveNameWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_tabs = new CoTabWidget;
    m_tabs->addStretch();
    // The tab ids 0 and 1 are the same numbers as SaveNameConfig::mode; updateConfig() and
    // updateFromConfig() depend on that.
    m_tabs->addTab(0, tr("savename/filenaming"));
    m_tabs->addTab(1, tr("savename/advanced"));
    m_tabs->addStretch();
    m_tabs->setFramed(true);
    layout->addWidget(m_tabs);
    m_tabs->setWidget(0, buildBasicPage());
    m_tabs->setWidget(1, buildAdvancedPage());
    connect(m_tabs, &CoTabWidget::valueChanged, this, &SaveNameWidget::onTabButtonClicked);

    // The example belongs inside the tab frame, under either page. Without a frame layout it goes
    // below the tabs, so m_exampleLabel exists in both cases and updateExample() can use it
    // unchecked.
    if (QLayout* frame = m_tabs->frameBox() ? m_tabs->frameBox()->layout() : nullptr) {
        auto* line = new QFrame;
        line->setObjectName(QStringLiteral("separator"));
        line->setFrameShape(QFrame::HLine);
        frame->addWidget(line);
        m_exampleLabel = new QLabel;
        m_exampleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        m_exampleLabel->setProperty("_fontSize", "semi-small");
        frame->addWidget(m_exampleLabel);
        if (auto* box = qobject_cast<QBoxLayout*>(frame))
            box->addStretch();
    } else {
        m_exampleLabel = new QLabel;
        m_exampleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        m_exampleLabel->setProperty("_fontSize", "semi-small");
        layout->addWidget(m_exampleLabel);
    }

    // Lowered only now, when both pages and the example label exist, because updateConfig() reads
    // all of them.
    m_updating = false;
    updateFromConfig();
}

QWidget* SaveNameWidget::buildBasicPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setVerticalSpacing(4);
    auto* group = new QButtonGroup(page);
    group->setExclusive(true);
    m_originalRadio = new QRadioButton(tr("savename/original"));
    m_prefixRadio = new QRadioButton(tr("savename/prefix"));
    m_suffixRadio = new QRadioButton(tr("savename/suffix"));
    m_replaceRadio = new QRadioButton(tr("savename/replace"));
    // The value is written on clicked, which setChecked() does not emit, so selecting a radio
    // button from code leaves m_config alone.
    for (QRadioButton* radio : {m_originalRadio, m_prefixRadio, m_suffixRadio, m_replaceRadio}) {
        group->addButton(radio);
        connect(radio, &QRadioButton::clicked, this, &SaveNameWidget::updateConfig);
    }
    m_basicPrefixEdit = nameEdit(this);
    m_basicSuffixEdit = nameEdit(this);
    m_replaceFromEdit = nameEdit(this);
    m_replaceToEdit = nameEdit(this);
    for (QLineEdit* edit : {m_basicPrefixEdit, m_basicSuffixEdit, m_replaceFromEdit, m_replaceToEdit}) {
        // No radio button is checked yet and toggled fires only on a change, so the fields must
        // start disabled to match.
        edit->setEnabled(false);
        connect(edit, &QLineEdit::textChanged, this, &SaveNameWidget::updateConfig);
    }
    // toggled, unlike clicked, also fires when code checks a button. The right field is therefore
    // enabled after loading as well.
    connect(m_prefixRadio, &QRadioButton::toggled, m_basicPrefixEdit, &QWidget::setEnabled);
    connect(m_suffixRadio, &QRadioButton::toggled, m_basicSuffixEdit, &QWidget::setEnabled);
    connect(m_replaceRadio, &QRadioButton::toggled, m_replaceFromEdit, &QWidget::setEnabled);
    connect(m_replaceRadio, &QRadioButton::toggled, m_replaceToEdit, &QWidget::setEnabled);

    grid->addWidget(m_originalRadio, 0, 0, 1, 2);
    grid->addWidget(m_prefixRadio, 1, 0);
    grid->addWidget(m_basicPrefixEdit, 1, 1, Qt::AlignLeft);
    grid->addWidget(m_suffixRadio, 2, 0);
    grid->addWidget(m_basicSuffixEdit, 2, 1, Qt::AlignLeft);
    grid->addWidget(m_replaceRadio, 3, 0);
    auto* replaceLine = new QHBoxLayout;
    replaceLine->addWidget(m_replaceFromEdit);
    replaceLine->addWidget(new QLabel(QString(QChar(0x2192))));
    replaceLine->addWidget(m_replaceToEdit);
    replaceLine->addStretch();
    grid->addLayout(replaceLine, 3, 1, Qt::AlignLeft);
    // This empty row takes the spare height, which keeps the choices together at the top.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget* SaveNameWidget::buildAdvancedPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setSpacing(6);
    WheelEventEater* eater = WheelEventEater::instance();

    m_prefixEdit = nameEdit(this);
    m_prefixEdit->setPlaceholderText(tr("savename/prefix"));
    m_suffixEdit = nameEdit(this);
    m_suffixEdit->setPlaceholderText(tr("savename/suffix"));

    m_nameFormatCombo = new QComboBox;
    m_nameFormatCombo->setMaxVisibleItems(20);
    // The first text is the pattern itself: one letter each for name, number, date and time, in
    // the order fileName() writes them. "DTN" gives date, time and name. updateWidgets() searches
    // the same letters to see which controls matter.
    const QList<QPair<const char*, const char*>> patterns = {
        {"N", "savename/naming_name"},           {"NS", "savename/naming_namenumber"},
        {"ND", "savename/naming_namedate"},      {"NDT", "savename/naming_namedatetime"},
        {"S", "savename/naming_number"},         {"SN", "savename/naming_numbername"},
        {"SD", "savename/naming_numberdate"},    {"SDT", "savename/naming_numberdatetime"},
        {"DN", "savename/naming_datename"},      {"DS", "savename/naming_datenumber"},
        {"DTN", "savename/naming_datetimename"}, {"DTS", "savename/naming_datetimenumber"},
        {"DT", "savename/naming_datetime"}};
    for (const auto& p : patterns)
        m_nameFormatCombo->addItem(tr(p.second), QString::fromLatin1(p.first));

    m_separatorCombo = new QComboBox;
    m_separatorCombo->setMaxVisibleItems(20);
    // The item data is what lands in the name; "none" carries an empty string, which fromMap()
    // accepts as a choice of its own.
    m_separatorCombo->addItem(tr("savename/none"), QString());
    m_separatorCombo->addItem(tr("savename/space"), QStringLiteral(" "));
    const QList<QPair<const char*, const char*>> separators = {
        {"-", "savename/hyphen"}, {"_", "savename/underscore"}, {".", "savename/period"}, {",", "savename/comma"}};
    for (const auto& s : separators)
        m_separatorCombo->addItem(QString::fromLatin1(s.first) + QStringLiteral(" (") + tr(s.second) + QLatin1Char(')'),
                                  QString::fromLatin1(s.first));

    m_dateFormatCombo = new QComboBox;
    // Shown and stored text are the same here. The letter groups must stay as fileName() knows
    // them: four Y, two M and two D, and for times HH, MM and SS.
    for (const char* f : {"YYYY MM DD", "YYYY-MM-DD", "YYYY_MM_DD", "YYYY.MM.DD", "YYYY,MM,DD", "YYYYMMDD"})
        m_dateFormatCombo->addItem(QString::fromLatin1(f), QString::fromLatin1(f));
    m_timeFormatCombo = new QComboBox;
    for (const char* f : {"HH MM SS", "HH-MM-SS", "HH_MM_SS", "HH.MM.SS", "HH,MM,SS", "HHMMSS"})
        m_timeFormatCombo->addItem(QString::fromLatin1(f), QString::fromLatin1(f));
    m_dateTypeCombo = new QComboBox;
    // The data are SaveNameConfig::dateType values and differ from the list positions, so the
    // choice must be read through currentData() and not currentIndex().
    m_dateTypeCombo->addItem(tr("savename/datemodified"), 1);
    m_dateTypeCombo->addItem(tr("savename/datetaken"), 2);
    m_dateTypeCombo->addItem(tr("savename/todaydate"), 0);
    m_digitsCombo = new QComboBox;
    // One to four digits, the upper limit that SaveNameConfig::fromMap() also applies.
    for (int d = 1; d <= 4; ++d)
        m_digitsCombo->addItem(tr("savename/digits").arg(d), d);
    m_numberSpinBox = new QSpinBox;
    // The upper end stays within an int and leaves ample room for nextSerial() to count on.
    m_numberSpinBox->setRange(1, 999999999);
    m_numberSpinBox->setMaximumWidth(50);

    for (QComboBox* combo : {m_nameFormatCombo, m_separatorCombo, m_dateFormatCombo, m_timeFormatCombo,
                             m_dateTypeCombo, m_digitsCombo}) {
        eater->attachComboBox(combo);
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &SaveNameWidget::updateConfig);
    }
    eater->attach(m_numberSpinBox);
    connect(m_numberSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &SaveNameWidget::updateConfig);
    connect(m_prefixEdit, &QLineEdit::textChanged, this, &SaveNameWidget::updateConfig);
    connect(m_suffixEdit, &QLineEdit::textChanged, this, &SaveNameWidget::updateConfig);

    auto* prefixLine = new QHBoxLayout;
    prefixLine->addStretch();
    prefixLine->addWidget(m_prefixEdit);
    // The first row mirrors the order in the finished name: prefix, pattern, suffix, each two
    // columns wide.
    grid->addLayout(prefixLine, 0, 0, 1, 2);
    grid->addWidget(m_nameFormatCombo, 0, 2, 1, 2);
    auto* suffixLine = new QHBoxLayout;
    suffixLine->addWidget(m_suffixEdit);
    suffixLine->addStretch();
    grid->addLayout(suffixLine, 0, 4, 1, 2);

    m_separatorLabel = rowLabel(tr("savename/separator"));
    grid->addWidget(m_separatorLabel, 1, 0, 1, 2);
    grid->addWidget(m_separatorCombo, 1, 2);

    m_dateLabel = rowLabel(tr("savename/datetime"));
    grid->addWidget(m_dateLabel, 2, 0, 1, 2);
    grid->addWidget(m_dateFormatCombo, 2, 2);
    auto* dateLine = new QHBoxLayout;
    dateLine->addWidget(m_timeFormatCombo);
    dateLine->addWidget(m_dateTypeCombo);
    dateLine->addStretch();
    grid->addLayout(dateLine, 2, 3, 1, 3);

    m_numberLabel = rowLabel(tr("savename/startingnumber"));
    grid->addWidget(m_numberLabel, 3, 0, 1, 2);
    grid->addWidget(m_digitsCombo, 3, 2);
    auto* numberLine = new QHBoxLayout;
    numberLine->addWidget(m_numberSpinBox);
    numberLine->addStretch();
    grid->addLayout(numberLine, 3, 3, 1, 3);
    return page;
}

// The defaults must be in place before load(), since fromMap() puts them in for a blank basic
// prefix or suffix. validate() offers the same texts later.
void SaveNameWidget::loadConfig(const QString& prefix, const QString& defaultPrefix, const QString& defaultSuffix)
{
    m_config.setPrefix(prefix);
    m_config.defaultPrefix = defaultPrefix;
    m_config.defaultSuffix = defaultSuffix;
    m_config.load();
    updateFromConfig();
}

// Selects the first item whose data equals the value. Without a match the selection stays as it
// was, so a caller that needs a fixed fallback sets it beforehand.
void SaveNameWidget::selectData(QComboBox* combo, const QVariant& data)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i) == data) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void SaveNameWidget::updateWidgets()
{
    const QString pattern = m_nameFormatCombo->currentData().toString();
    // A separator only shows between two parts, so a pattern of one letter has no use for it.
    const bool separator = pattern.size() > 1;
    const bool date = pattern.contains(QLatin1Char('D'));
    const bool time = pattern.contains(QLatin1Char('T'));
    const bool serial = pattern.contains(QLatin1Char('S'));
    m_separatorLabel->setEnabled(separator);
    m_separatorCombo->setEnabled(separator);
    m_dateLabel->setEnabled(date);
    m_dateFormatCombo->setEnabled(date);
    // Date and time are taken from the same moment, so either of them makes its source matter.
    m_dateTypeCombo->setEnabled(date || time);
    m_timeFormatCombo->setEnabled(time);
    m_numberLabel->setEnabled(serial);
    m_numberSpinBox->setEnabled(serial);
    m_digitsCombo->setEnabled(serial);
}

// Copies everything, not just the control that changed, and covers both tabs, so the settings of
// the hidden tab survive a switch. It returns early while updateFromConfig() fills the controls.
void SaveNameWidget::updateConfig()
{
    if (m_updating)
        return;
    updateWidgets();
    m_config.mode = m_tabs->currentId() != 0 ? 1 : 0;
    m_config.basicType = m_prefixRadio->isChecked() ? 1
                         : m_suffixRadio->isChecked() ? 2
                         : m_replaceRadio->isChecked() ? 3
                                                       : 0;
    m_config.basicPrefix = m_basicPrefixEdit->text();
    m_config.basicSuffix = m_basicSuffixEdit->text();
    m_config.basicReplaceFrom = m_replaceFromEdit->text();
    m_config.basicReplaceTo = m_replaceToEdit->text();
    m_config.prefix = m_prefixEdit->text();
    m_config.suffix = m_suffixEdit->text();
    m_config.nameFormat = m_nameFormatCombo->currentData().toString();
    m_config.separator = m_separatorCombo->currentData().toString();
    m_config.dateFormat = m_dateFormatCombo->currentData().toString();
    m_config.timeFormat = m_timeFormatCombo->currentData().toString();
    m_config.dateType = m_dateTypeCombo->currentData().toInt();
    m_config.serialDigit = m_digitsCombo->currentData().toInt();
    m_config.serialNumber = m_numberSpinBox->value();
    // Any edit sets the counter back to the start number, so the example and the next series both
    // begin there.
    m_config.serialCounter = m_numberSpinBox->value();
    updateExample();
    emit configChanged();
}

// The flag stays up for the whole fill, because the text fields, combo boxes and spin box all
// signal changes made by code. The first of these would otherwise copy half-filled controls back
// over m_config.
void SaveNameWidget::updateFromConfig()
{
    m_updating = true;
    m_tabs->setCurrentId(m_config.mode == 1 ? 1 : 0);
    switch (m_config.basicType) {
    case 1:
        m_prefixRadio->setChecked(true);
        break;
    case 2:
        m_suffixRadio->setChecked(true);
        break;
    case 3:
        m_replaceRadio->setChecked(true);
        break;
    default:
        m_originalRadio->setChecked(true);
        break;
    }
    m_basicPrefixEdit->setText(m_config.basicPrefix);
    m_basicSuffixEdit->setText(m_config.basicSuffix);
    m_replaceFromEdit->setText(m_config.basicReplaceFrom);
    m_replaceToEdit->setText(m_config.basicReplaceTo);
    m_prefixEdit->setText(m_config.prefix);
    m_suffixEdit->setText(m_config.suffix);
    // Falls back to the first item, "N", for a stored pattern that the list does not offer. The
    // other combo boxes keep their current item in that case.
    m_nameFormatCombo->setCurrentIndex(0);
    selectData(m_nameFormatCombo, m_config.nameFormat);
    selectData(m_separatorCombo, m_config.separator);
    selectData(m_dateFormatCombo, m_config.dateFormat);
    selectData(m_timeFormatCombo, m_config.timeFormat);
    selectData(m_dateTypeCombo, m_config.dateType);
    selectData(m_digitsCombo, m_config.serialDigit);
    // The box limits the shown number to its range: a stored 0 appears as 1, while m_config keeps
    // 0 until the next edit.
    m_numberSpinBox->setValue(m_config.serialNumber);
    updateWidgets();
    // Called here directly, since updateConfig(), which normally refreshes the example, is
    // blocked.
    updateExample();
    m_updating = false;
}

void SaveNameWidget::updateExample()
{
    const QString source = QStringLiteral("example.jpg");
    // Times of 0 mean none, so a date in the example is today's whichever source is selected. An
    // empty m_format keeps ".jpg".
    const QString name = m_config.fileName(source, m_format, 0, 0);
    // Both texts go into one arg() call, so a "%1" or "%2" typed into the prefix is shown as it is
    // and not taken for a marker. A refused name leaves the right side of the arrow empty.
    m_exampleLabel->setText(tr("savename/example") + QStringLiteral(": %1 \u2192 %2").arg(source, name));
}

// The new mode is read from the tab widget inside updateConfig(), so the argument is not needed.
void SaveNameWidget::onTabButtonClicked(int)
{
    updateConfig();
}

// The output format affects only the extension in the example; it is not part of the stored name
// settings.
void SaveNameWidget::setFormat(const QString& format)
{
    m_format = format;
    updateExample();
}

void SaveNameWidget::setOriginalAllowed(bool allowed)
{
    m_originalAllowed = allowed;
    m_config.setOriginalAllowed(allowed);
    m_originalRadio->setVisible(allowed);
    // Hiding a checked button would leave the group on a choice nobody can see. m_config has
    // already switched to prefix by itself, and the toggled signal enables the prefix field.
    if (!allowed && m_originalRadio->isChecked())
        m_prefixRadio->setChecked(true);
    updateExample();
}

// Checks only the tab in front, since the other one has no effect on the name. On false the field
// at fault has the focus and the caller should keep the page open.
bool SaveNameWidget::validate()
{
    if (m_tabs->currentId() == 0) {
        if (m_prefixRadio->isChecked() && blank(m_basicPrefixEdit)) {
            refuseWith(m_basicPrefixEdit, m_config.defaultPrefix);
            return false;
        }
        if (m_suffixRadio->isChecked() && blank(m_basicSuffixEdit)) {
            refuseWith(m_basicSuffixEdit, m_config.defaultSuffix);
            return false;
        }
        // Tested for empty and not for blank, because replacing a space, say with "_", is a
        // sensible rule. There is no default to offer, so the field just gets the focus.
        if (m_replaceRadio->isChecked() && m_replaceFromEdit->text().isEmpty()) {
            m_replaceFromEdit->setFocus(Qt::OtherFocusReason);
            return false;
        }
        return true;
    }
    // The pattern "N" without prefix and suffix would give the source name back, which is refused
    // where originals may not be overwritten by name. Any other pattern or a non-blank prefix or
    // suffix passes.
    if (!m_originalAllowed && m_nameFormatCombo->currentData().toString() == QLatin1String("N")
        && blank(m_prefixEdit) && blank(m_suffixEdit)) {
        refuseWith(m_prefixEdit, m_config.defaultPrefix);
        return false;
    }
    return true;
}
