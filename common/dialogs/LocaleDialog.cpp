/*
 * Shows how Qt formats dates and times in the locales of a fixed table. The constructor fills a
 * list with the table's names and a text pane with the short formats of the entries, sorted by
 * format. Selecting a list row runs onSelectionChanged, which looks up the same row number in the
 * table and shows that locale's short and long formats, each with a sample time. Table and list
 * are therefore tied by position and must stay in the same order. OK and Cancel close the dialog
 * without storing anything.
 */
#include "common/dialogs/LocaleDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

// Both the constructor and onSelectionChanged read this one table, which is how a list row leads
// back to a locale code. It returns a reference to avoid a copy of the pairs on each call; the
// reference stays valid because the table is a static local.
const QList<QPair<QString, QString>>& LocaleDialog::locales()
{
    // Built once, on the first call, and constant from then on. A new entry can go at any
    // position, since the list is filled from the table in the same order, but it shifts the row
    // numbers after it. The first text is shown as it stands and is not translated. The second
    // goes to QLocale, which reports no error for a code it does not know: it falls back to other
    // locale data, so a wrong code shows up as unexpected formats and not as a failure.
    static const QList<QPair<QString, QString>> table = {
        {QStringLiteral("Afrikaans"), QStringLiteral("af")},
        {QStringLiteral("Albanian"), QStringLiteral("sq")},
        {QStringLiteral("Amharic"), QStringLiteral("am")},
        {QStringLiteral("Arabic - Algeria"), QStringLiteral("ar_DZ")},
        {QStringLiteral("Arabic - Bahrain"), QStringLiteral("ar_BH")},
        {QStringLiteral("Arabic - Egypt"), QStringLiteral("ar_EG")},
        {QStringLiteral("Arabic - Iraq"), QStringLiteral("ar_IQ")},
        {QStringLiteral("Arabic - Jordan"), QStringLiteral("ar_JO")},
        {QStringLiteral("Arabic - Kuwait"), QStringLiteral("ar_KW")},
        {QStringLiteral("Arabic - Lebanon"), QStringLiteral("ar_LB")},
        {QStringLiteral("Arabic - Libya"), QStringLiteral("ar_LY")},
        {QStringLiteral("Arabic - Morocco"), QStringLiteral("ar_MA")},
        {QStringLiteral("Arabic - Oman"), QStringLiteral("ar_OM")},
        {QStringLiteral("Arabic - Qatar"), QStringLiteral("ar_QA")},
        {QStringLiteral("Arabic - Saudi Arabia"), QStringLiteral("ar_SA")},
        {QStringLiteral("Arabic - Syria"), QStringLiteral("ar_SY")},
        {QStringLiteral("Arabic - Tunisia"), QStringLiteral("ar_TN")},
        {QStringLiteral("Arabic - United Arab Emirates"), QStringLiteral("ar_AE")},
        {QStringLiteral("Arabic - Yemen"), QStringLiteral("ar_YE")},
        {QStringLiteral("Armenian"), QStringLiteral("hy")},
        {QStringLiteral("Assamese"), QStringLiteral("as")},
        {QStringLiteral("Azeri - Azerbaijan"), QStringLiteral("az_AZ")},
        {QStringLiteral("Basque"), QStringLiteral("eu")},
        {QStringLiteral("Belarusian"), QStringLiteral("be")},
        {QStringLiteral("Bengali"), QStringLiteral("bn")},
        {QStringLiteral("Bosnian"), QStringLiteral("bs")},
        {QStringLiteral("Bulgarian"), QStringLiteral("bg")},
        {QStringLiteral("Burmese"), QStringLiteral("my")},
        {QStringLiteral("Catalan"), QStringLiteral("ca")},
        {QStringLiteral("Chinese - China"), QStringLiteral("zh_CN")},
        {QStringLiteral("Chinese - Hong Kong SAR"), QStringLiteral("zh_HK")},
        {QStringLiteral("Chinese - Macau SAR"), QStringLiteral("zh_MO")},
        {QStringLiteral("Chinese - Singapore"), QStringLiteral("zh_SG")},
        {QStringLiteral("Chinese - Taiwan"), QStringLiteral("zh_TW")},
        {QStringLiteral("Croatian"), QStringLiteral("hr")},
        {QStringLiteral("Czech"), QStringLiteral("cs")},
        {QStringLiteral("Danish"), QStringLiteral("da")},
        {QStringLiteral("Dutch - Belgium"), QStringLiteral("nl_BE")},
        {QStringLiteral("Dutch - Netherlands"), QStringLiteral("nl_NL")},
        {QStringLiteral("English - Australia"), QStringLiteral("en_AU")},
        {QStringLiteral("English - Belize"), QStringLiteral("en_BZ")},
        {QStringLiteral("English - Canada"), QStringLiteral("en_CA")},
        {QStringLiteral("English - Caribbean"), QStringLiteral("en_CB")},
        {QStringLiteral("English - Great Britain"), QStringLiteral("en_GB")},
        {QStringLiteral("English - India"), QStringLiteral("en_IN")},
        {QStringLiteral("English - Ireland"), QStringLiteral("en_IE")},
        {QStringLiteral("English - Jamaica"), QStringLiteral("en_JM")},
        {QStringLiteral("English - New Zealand"), QStringLiteral("en_NZ")},
        {QStringLiteral("English - Philippines"), QStringLiteral("en_PH")},
        {QStringLiteral("English - Southern Africa"), QStringLiteral("en_ZA")},
        {QStringLiteral("English - Trinidad"), QStringLiteral("en_TT")},
        {QStringLiteral("English - United States"), QStringLiteral("en_US")},
        {QStringLiteral("Estonian"), QStringLiteral("et")},
        {QStringLiteral("FYRO Macedonia"), QStringLiteral("mk")},
        {QStringLiteral("Faroese"), QStringLiteral("fo")},
        {QStringLiteral("Farsi - Persian"), QStringLiteral("fa")},
        {QStringLiteral("Finnish"), QStringLiteral("fi")},
        {QStringLiteral("French - Belgium"), QStringLiteral("fr_BE")},
        {QStringLiteral("French - Canada"), QStringLiteral("fr_CA")},
        {QStringLiteral("French - France"), QStringLiteral("fr_FR")},
        {QStringLiteral("French - Luxembourg"), QStringLiteral("fr_LU")},
        {QStringLiteral("French - Switzerland"), QStringLiteral("fr_CH")},
        {QStringLiteral("Gaelic - Ireland"), QStringLiteral("gd_IE")},
        {QStringLiteral("Gaelic - Scotland"), QStringLiteral("gd")},
        {QStringLiteral("Galician"), QStringLiteral("gl")},
        {QStringLiteral("Georgian"), QStringLiteral("ka")},
        {QStringLiteral("German - Austria"), QStringLiteral("de_AT")},
        {QStringLiteral("German - Germany"), QStringLiteral("de_DE")},
        {QStringLiteral("German - Liechtenstein"), QStringLiteral("de_LI")},
        {QStringLiteral("German - Luxembourg"), QStringLiteral("de_LU")},
        {QStringLiteral("German - Switzerland"), QStringLiteral("de_CH")},
        {QStringLiteral("Greek"), QStringLiteral("el")},
        {QStringLiteral("Guarani - Paraguay"), QStringLiteral("gn")},
        {QStringLiteral("Gujarati"), QStringLiteral("gu")},
        {QStringLiteral("Hebrew"), QStringLiteral("he")},
        {QStringLiteral("Hindi"), QStringLiteral("hi")},
        {QStringLiteral("Hungarian"), QStringLiteral("hu")},
        {QStringLiteral("Icelandic"), QStringLiteral("is")},
        {QStringLiteral("Indonesian"), QStringLiteral("id")},
        {QStringLiteral("Italian - Italy"), QStringLiteral("it_IT")},
        {QStringLiteral("Italian - Switzerland"), QStringLiteral("it_CH")},
        {QStringLiteral("Japanese"), QStringLiteral("ja")},
        {QStringLiteral("Kannada"), QStringLiteral("kn")},
        {QStringLiteral("Kashmiri"), QStringLiteral("ks")},
        {QStringLiteral("Kazakh"), QStringLiteral("kk")},
        {QStringLiteral("Khmer"), QStringLiteral("km")},
        {QStringLiteral("Korean"), QStringLiteral("ko")},
        {QStringLiteral("Lao"), QStringLiteral("lo")},
        {QStringLiteral("Latin"), QStringLiteral("la")},
        {QStringLiteral("Latvian"), QStringLiteral("lv")},
        {QStringLiteral("Lithuanian"), QStringLiteral("lt")},
        {QStringLiteral("Malay - Brunei"), QStringLiteral("ms_BN")},
        {QStringLiteral("Malay - Malaysia"), QStringLiteral("ms_MY")},
        {QStringLiteral("Malayalam"), QStringLiteral("ml")},
        {QStringLiteral("Maltese"), QStringLiteral("mt")},
        {QStringLiteral("Maori"), QStringLiteral("mi")},
        {QStringLiteral("Marathi"), QStringLiteral("mr")},
        {QStringLiteral("Mongolian"), QStringLiteral("mn")},
        {QStringLiteral("Nepali"), QStringLiteral("ne")},
        {QStringLiteral("Norwegian - Bokmal"), QStringLiteral("nb")},
        {QStringLiteral("Norwegian - Nynorsk"), QStringLiteral("nn")},
        {QStringLiteral("Oriya"), QStringLiteral("or")},
        {QStringLiteral("Polish"), QStringLiteral("pl")},
        {QStringLiteral("Portuguese - Brazil"), QStringLiteral("pt_BR")},
        {QStringLiteral("Portuguese - Portugal"), QStringLiteral("pt_PT")},
        {QStringLiteral("Punjabi"), QStringLiteral("pa")},
        {QStringLiteral("Raeto-Romance"), QStringLiteral("rm")},
        {QStringLiteral("Romanian - Moldova"), QStringLiteral("ro_MO")},
        {QStringLiteral("Romanian - Romania"), QStringLiteral("ro")},
        {QStringLiteral("Russian"), QStringLiteral("ru")},
        {QStringLiteral("Russian - Moldova"), QStringLiteral("ru_MO")},
        {QStringLiteral("Sanskrit"), QStringLiteral("sa")},
        {QStringLiteral("Serbian"), QStringLiteral("sr")},
        {QStringLiteral("Setsuana"), QStringLiteral("tn")},
        {QStringLiteral("Sindhi"), QStringLiteral("sd")},
        {QStringLiteral("Sinhala"), QStringLiteral("si")},
        {QStringLiteral("Slovak"), QStringLiteral("sk")},
        {QStringLiteral("Slovenian"), QStringLiteral("sl")},
        {QStringLiteral("Somali"), QStringLiteral("so")},
        {QStringLiteral("Sorbian"), QStringLiteral("sb")},
        {QStringLiteral("Spanish - Argentina"), QStringLiteral("es_AR")},
        {QStringLiteral("Spanish - Bolivia"), QStringLiteral("es_BO")},
        {QStringLiteral("Spanish - Chile"), QStringLiteral("es_CL")},
        {QStringLiteral("Spanish - Colombia"), QStringLiteral("es_CO")},
        {QStringLiteral("Spanish - Costa Rica"), QStringLiteral("es_CR")},
        {QStringLiteral("Spanish - Dominican Republic"), QStringLiteral("es_DO")},
        {QStringLiteral("Spanish - Ecuador"), QStringLiteral("es_EC")},
        {QStringLiteral("Spanish - El Salvador"), QStringLiteral("es_SV")},
        {QStringLiteral("Spanish - Guatemala"), QStringLiteral("es_GT")},
        {QStringLiteral("Spanish - Honduras"), QStringLiteral("es_HN")},
        {QStringLiteral("Spanish - Mexico"), QStringLiteral("es_MX")},
        {QStringLiteral("Spanish - Nicaragua"), QStringLiteral("es_NI")},
        {QStringLiteral("Spanish - Panama"), QStringLiteral("es_PA")},
        {QStringLiteral("Spanish - Paraguay"), QStringLiteral("es_PY")},
        {QStringLiteral("Spanish - Peru"), QStringLiteral("es_PE")},
        {QStringLiteral("Spanish - Puerto Rico"), QStringLiteral("es_PR")},
        {QStringLiteral("Spanish - Spain (Traditional)"), QStringLiteral("es_ES")},
        {QStringLiteral("Spanish - Uruguay"), QStringLiteral("es_UY")},
        {QStringLiteral("Spanish - Venezuela"), QStringLiteral("es_VE")},
        {QStringLiteral("Swahili"), QStringLiteral("sw")},
        {QStringLiteral("Swedish - Finland"), QStringLiteral("sv_FI")},
        {QStringLiteral("Swedish - Sweden"), QStringLiteral("sv_SE")},
        {QStringLiteral("Tajik"), QStringLiteral("tg")},
        {QStringLiteral("Tamil"), QStringLiteral("ta")},
        {QStringLiteral("Tatar"), QStringLiteral("tt")},
        {QStringLiteral("Telugu"), QStringLiteral("te")},
        {QStringLiteral("Thai"), QStringLiteral("th")},
        {QStringLiteral("Tibetan"), QStringLiteral("bo")},
        {QStringLiteral("Tsonga"), QStringLiteral("ts")},
        {QStringLiteral("Turkish"), QStringLiteral("tr")},
        {QStringLiteral("Turkmen"), QStringLiteral("tk")},
        {QStringLiteral("Ukrainian"), QStringLiteral("uk")},
        {QStringLiteral("Urdu"), QStringLiteral("ur")},
        {QStringLiteral("Vietnamese"), QStringLiteral("vi")},
        {QStringLiteral("Welsh"), QStringLiteral("cy")},
        {QStringLiteral("Xhosa"), QStringLiteral("xh")},
        {QStringLiteral("Yiddish"), QStringLiteral("yi")},
        {QStringLiteral("Zulu"), QStringLiteral("zu")},
    };
    // Row numbers start at 0: at(0) is Afrikaans with "af" and at(3) is "Arabic - Algeria" with
    // "ar_DZ".
    return table;
}

// Fills both views at once, so the text pane is complete before any row is selected and does not
// change with the selection. The child widgets get the dialog as parent, which deletes them with
// it; the member pointers are only for later access.
LocaleDialog::LocaleDialog(QWidget* parent)
    : CoDialog(parent)
{
    // The title goes through tr, while the labels below are plain literals and look the same in
    // each interface language.
    setWindowTitle(tr("LOCALE"));
    // The height is shared by the list, the detail label and the text pane, and the label grows
    // from one line to six once a row is selected.
    setMinimumSize(500, 600);
    // Giving the dialog as parent installs the layout on it. The widgets stand from top to bottom
    // in the order of the addWidget calls below.
    auto* layout = new QVBoxLayout(this);

    // The literal holds Korean text, so this source has to stay in UTF-8 for the label to come out
    // right.
    layout->addWidget(new QLabel(QStringLiteral("locale에 따른 Date/Time Format 테스트"), this));
    m_list = new QListWidget(this);
    // The item gets only the display name. No code is stored with it, so sorting or filtering the
    // list widget would make onSelectionChanged show the formats of another locale.
    for (const auto& locale : locales())
        m_list->addItem(locale.first);
    layout->addWidget(m_list);

    // Placeholder text that stays until the first selection, when onSelectionChanged replaces it
    // as a whole.
    m_detail = new QLabel(QStringLiteral("DATE/TIME FORMAT..."), this);
    layout->addWidget(m_detail);
    // The lines are collected apart from the list because they get an order of their own below;
    // sorting them leaves the table and the list rows as they are.
    QStringList lines;
    for (const auto& locale : locales()) {
        // The markers are numbered by argument: %1 is the code, %2 the name and %3 the format,
        // which is written first so that the sort below goes by format. If the short format of
        // en_US is "M/d/yy h:mm AP", its line reads "M/d/yy h:mm AP (en_US English - United
        // States)". All three are filled in by one arg call, so a percent sign inside a format
        // would not be taken for a marker.
        lines << QStringLiteral("%3 (%1 %2)")
                     .arg(locale.second, locale.first,
                          QLocale(locale.second).dateTimeFormat(QLocale::ShortFormat));
    }
    // Locales with the same short format end up next to each other, in the order of their codes,
    // because the code follows the format in the line. The comparison ignores case and takes no
    // account of any language's own sorting rules. It has to stay a strict "less than", as
    // std::sort requires: with "<= 0" equal lines would break the sort.
    std::sort(lines.begin(), lines.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // One string is built first and set once, which spares the editor a new layout for each line.
    // The last line ends with a line break too, so the pane closes with an empty line.
    QString text;
    // qAsConst keeps the range loop from detaching the list, which would copy it if it were
    // shared.
    for (const QString& line : qAsConst(lines))
        text += line + QLatin1Char('\n');
    // Set as plain text, so no character of a format can be read as markup. The pane can be
    // edited, but this class does not read its content back.
    m_text = new QTextEdit(this);
    m_text->setPlainText(text);
    layout->addWidget(m_text);

    // Both buttons only end the dialog with a different result code. The selected row is not kept
    // anywhere but in the list widget.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected after the list is filled. Filling it selects nothing, so the detail label keeps
    // its placeholder when the dialog opens.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &LocaleDialog::onSelectionChanged);
}

// Takes the row of the list's current item as the index into locales(), builds the QLocale from
// the code found there, and rewrites the detail label. The text pane is left alone.
void LocaleDialog::onSelectionChanged()
{
    // currentRow is -1 when the list has no current item, for example when it is empty.
    const int row = m_list->currentRow();
    // Guards the at() call below, which must not get an index outside the table. The label then
    // keeps its last text.
    if (row < 0 || row >= locales().size())
        return;
    const QString code = locales().at(row).second;
    const QLocale locale(code);
    // A fixed sample in which month, day, hour, minute and second are 5, 6, 7, 8 and 9, so each
    // digit in the output tells which field it came from. All are below ten, which also shows
    // whether a format pads with zeros: "M/d/yy h:mm AP" gives "5/6/17 7:08 AM", and "dd" would
    // give "06".
    const QDateTime time = QDateTime::fromString(QStringLiteral("2017-05-06T07:08:09"), Qt::ISODate);
    // The patterns are kept in variables because each is shown twice, once as the raw pattern and
    // once applied to the sample. Formatting with the very same string guarantees that the two
    // lines belong together.
    const QString shortFormat = locale.dateTimeFormat(QLocale::ShortFormat);
    const QString longFormat = locale.dateTimeFormat(QLocale::LongFormat);
    // Six lines: the row number counted from 0, the code, then pattern and sample for the short
    // format (S) and for the long one (L). Row 3 begins with "NO: 3" and "LOCALE: ar_DZ". The
    // single arg call with six strings fills the markers in one pass, so text from a locale is not
    // searched for further markers.
    m_detail->setText(QStringLiteral("NO: %1\nLOCALE: %2\nS: %3\nS: %4\nL: %5\nL: %6")
                          .arg(QString::number(row), code, shortFormat, locale.toString(time, shortFormat),
                               longFormat, locale.toString(time, longFormat)));
}
