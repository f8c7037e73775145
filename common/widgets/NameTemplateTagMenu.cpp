/*
 * Builds a nested menu in which each entry pairs a caption for the user with a tag for the
 * program, and turns a chosen entry into bracketed text. nameTemplateTagMenu creates one Builder
 * and passes it to the date and file submenus, then adds the camera and exposure entries itself.
 * Entries appear in the order of the calls, so moving a line moves its entry. Captions are
 * translated words plus fixed samples; the tag travels separately as the action's data, so
 * rewording a caption does not change what is inserted.
 */
#include "common/widgets/NameTemplateTagMenu.h"

#include <QAction>
#include <QDate>
#include <QList>
#include <QLocale>
#include <QMenu>
#include <QObject>
#include <QPair>

namespace {

// Holds the optional property so that each add call applies it the same way. It is needed only
// while the menu is being built, because the actions keep their own data.
class Builder {
public:
    // A null or empty name becomes an empty QByteArray, which add reads as "no property".
    Builder(const char* propertyName, const QVariant& propertyValue)
        : m_property(propertyName && *propertyName ? QByteArray(propertyName) : QByteArray())
        , m_value(propertyValue)
    {
    }

    // The menu is the parent of the action and so deletes it; addAction alone does not take
    // ownership.
    void add(QMenu* menu, const QString& tag, const QString& caption) const
    {
        QAction* action = new QAction(caption, menu);
        action->setData(tag);
        // A name that QAction already declares, such as "text", would set that property instead of
        // a dynamic one. An invalid QVariant, the default argument, leaves a dynamic property
        // unset.
        if (!m_property.isEmpty())
            action->setProperty(m_property.constData(), m_value);
        menu->addAction(action);
    }

    // Appends the submenu at the current end of the menu, so call it after the entries it should
    // follow. addMenu does not take ownership; the parent given to the constructor does.
    QMenu* more(QMenu* menu) const
    {
        QMenu* sub = new QMenu(QObject::tr("moremenu"), menu);
        menu->addMenu(sub);
        return sub;
    }

private:
    QByteArray m_property;
    QVariant m_value;
};

QString upperSuffix()
{
    return QStringLiteral(" (") + QObject::tr("savename/uppercase") + QLatin1Char(')');
}

QString lowerSuffix()
{
    return QStringLiteral(" (") + QObject::tr("savename/lowercase") + QLatin1Char(')');
}

// "word: 'first' - 'last'" with the names of the given locale, whatever the interface language.
QString rangeCaption(const QString& word, const QLocale& locale, const QDate& first, const QDate& last,
                     const QString& format)
{
    // For a German locale, the format "MMMM" and the dates of January and December, this yields
    // the word followed by ": 'Januar' - 'Dezember'".
    return word + QStringLiteral(": '") + locale.toString(first, format) + QStringLiteral("' - '")
           + locale.toString(last, format) + QLatin1Char('\'');
}

// Each tag again per listed language ("MMM-DE"), captioned with that language's names for its format.
void addLanguageVariants(const Builder& b, QMenu* menu, const QString& word, const QDate& first, const QDate& last,
                         const QList<QPair<QString, QString>>& tagFormats)
{
    // Lower case serves as the locale name, upper case as the tag suffix: "de" selects
    // QLocale("de") and gives "-DE".
    static const char* const kLanguages[] = {"es", "pt", "de", "fr", "it"};
    for (const char* language : kLanguages) {
        const QLocale locale{QLatin1String(language)};
        const QString suffix = QLatin1Char('-') + QString::fromLatin1(language).toUpper();
        // Each pair is a tag and a Qt date format. They are separate because the tags write days
        // in capitals, while Qt wants "ddd" and "dddd".
        for (const auto& tagFormat : tagFormats)
            b.add(menu, tagFormat.first + suffix, rangeCaption(word, locale, first, last, tagFormat.second));
    }
}

// Every section puts the common forms in the submenu itself and, where there are more, the rarer
// ones behind a "more" entry. The pattern in a caption only describes the result; nothing here
// formats a real date.
void addDateMenu(const Builder& b, QMenu* top)
{
    QMenu* m = new QMenu(QObject::tr("savename/datetaken"), top);
    top->addMenu(m);
    const QString date = QObject::tr("savename/date");
    b.add(m, QStringLiteral("DATE-H"), date + QStringLiteral(": YYYY-MM-DD"));
    b.add(m, QStringLiteral("DATE-P1"), date + QStringLiteral(": YYYY.MM.DD"));
    b.add(m, QStringLiteral("DATE-S1"), date + QStringLiteral(": YYYY/MM/DD"));
    b.add(m, QStringLiteral("DATE-S2"), date + QStringLiteral(": M/D/YYYY"));
    b.add(m, QStringLiteral("DATE-S3"), date + QStringLiteral(": M/DD/YY"));
    b.add(m, QStringLiteral("DATE-P2"), date + QStringLiteral(": DD.MM.YYYY"));
    // This pointer is reused: each later call to b.more redirects the following entries to a new
    // submenu.
    QMenu* more = b.more(m);
    b.add(more, QStringLiteral("DATE-S4"), date + QStringLiteral(": D/M/YYYY"));
    b.add(more, QStringLiteral("DATE-S5"), date + QStringLiteral(": DD/MM/YYYY"));
    b.add(more, QStringLiteral("DATE-S6"), date + QStringLiteral(": D/M/YY"));
    b.add(more, QStringLiteral("DATE-P3"), date + QStringLiteral(": D.M.YYYY"));
    m->addSeparator();
    // The month names in these samples are fixed English text and are not translated.
    b.add(m, QStringLiteral("DATE-EN1"), date + QStringLiteral(": Jan D, YYYY"));
    b.add(m, QStringLiteral("DATE-EN2"), date + QStringLiteral(": January D, YYYY"));
    b.add(m, QStringLiteral("DATE-EN3"), date + QStringLiteral(": D Jan YYYY"));
    b.add(m, QStringLiteral("DATE-EN4"), date + QStringLiteral(": D January YYYY"));
    more = b.more(m);
    // These captions hold characters outside ASCII, so the compiler has to read this source as
    // UTF-8.
    b.add(more, QStringLiteral("DATE-CN"), date + QStringLiteral(": YYYY年M月D日"));
    b.add(more, QStringLiteral("DATE-KO"), date + QStringLiteral(": YYYY년 M월 D일"));
    m->addSeparator();

    const QString year = QObject::tr("savename/year");
    b.add(m, QStringLiteral("YYYY"), year + QStringLiteral(": YYYY"));
    b.add(m, QStringLiteral("YY"), year + QStringLiteral(": YY"));
    m->addSeparator();

    // Sample dates for the captions only. The two month dates need just the right month, while the
    // 20th and 26th of November 2017 are a Monday and a Sunday, the two ends of the week shown.
    const QDate firstMonth = QDate::fromString(QStringLiteral("2017-01-15"), Qt::ISODate);
    const QDate lastMonth = QDate::fromString(QStringLiteral("2017-12-15"), Qt::ISODate);
    const QDate monday = QDate::fromString(QStringLiteral("2017-11-20"), Qt::ISODate);
    const QDate sunday = QDate::fromString(QStringLiteral("2017-11-26"), Qt::ISODate);

    const QString month = QObject::tr("savename/month");
    b.add(m, QStringLiteral("M"), month + QStringLiteral(": 1 - 12"));
    b.add(m, QStringLiteral("MM"), month + QStringLiteral(": 01 - 12"));
    b.add(m, QStringLiteral("MMM"), month + QStringLiteral(": 'Jan' - 'Dec'"));
    b.add(m, QStringLiteral("MMMM"), month + QStringLiteral(": 'January' - 'December'"));
    more = b.more(m);
    // Two formats in five languages give ten entries, from "MMM-ES" to "MMMM-IT".
    addLanguageVariants(b, more, month, firstMonth, lastMonth,
                        {{QStringLiteral("MMM"), QStringLiteral("MMM")},
                         {QStringLiteral("MMMM"), QStringLiteral("MMMM")}});
    m->addSeparator();

    const QString day = QObject::tr("savename/day");
    b.add(m, QStringLiteral("D"), day + QStringLiteral(": 1 - 31"));
    b.add(m, QStringLiteral("DD"), day + QStringLiteral(": 01 - 31"));
    b.add(m, QStringLiteral("DDD"), day + QStringLiteral(": 'Mon' - 'Sun'"));
    b.add(m, QStringLiteral("DDDD"), day + QStringLiteral(": 'Monday' - 'Sunday'"));
    more = b.more(m);
    // Here tag and format differ in case: "DDDD-DE" is captioned through "dddd", giving 'Montag' -
    // 'Sonntag'.
    addLanguageVariants(b, more, day, monday, sunday,
                        {{QStringLiteral("DDD"), QStringLiteral("ddd")},
                         {QStringLiteral("DDDD"), QStringLiteral("dddd")}});
    // Chinese, Japanese and Korean are spelled out by hand, as they are not in the language list
    // of addLanguageVariants. Their tags follow the same pattern of base tag, hyphen and language.
    b.add(more, QStringLiteral("DDD-CN"), day + QStringLiteral(": '周一' - '周日'"));
    b.add(more, QStringLiteral("DDDD-CN"), day + QStringLiteral(": '星期一' - '星期日'"));
    b.add(more, QStringLiteral("DDD-JA"), day + QStringLiteral(": '月' - '日'"));
    b.add(more, QStringLiteral("DDDD-JA"), day + QStringLiteral(": '月曜日' - '日曜日'"));
    b.add(more, QStringLiteral("DDD-KO"), day + QStringLiteral(": '월' - '일'"));
    b.add(more, QStringLiteral("DDDD-KO"), day + QStringLiteral(": '월요일' - '일요일'"));
    m->addSeparator();

    const QString time = QObject::tr("savename/time");
    // The hyphenated endings of the time tags combine: H, M and S name the parts shown, and a
    // closing A marks the AM/PM form, so "TIME-HMSA" shows all of them.
    b.add(m, QStringLiteral("TIME-HM"), time + QStringLiteral(": HH:MM"));
    b.add(m, QStringLiteral("TIME-HMS"), time + QStringLiteral(": HH:MM:SS"));
    b.add(m, QStringLiteral("TIME-HMA"), time + QStringLiteral(": HH:MM AM/PM"));
    b.add(m, QStringLiteral("TIME-HMSA"), time + QStringLiteral(": HH:MM:SS AM/PM"));
    more = b.more(m);
    b.add(more, QStringLiteral("TIME-HMA-CN"), time + QStringLiteral(": 上午/下午HH:MM"));
    b.add(more, QStringLiteral("TIME-HMSA-CN"), time + QStringLiteral(": 上午/下午HH:MM:SS"));
    b.add(more, QStringLiteral("TIME-HMA-JA"), time + QStringLiteral(": 午前/午後HH:MM"));
    b.add(more, QStringLiteral("TIME-HMSA-JA"), time + QStringLiteral(": 午前/午後HH:MM:SS"));
    b.add(more, QStringLiteral("TIME-HMA-KO"), time + QStringLiteral(": 오전/오후 HH:MM"));
    b.add(more, QStringLiteral("TIME-HMSA-KO"), time + QStringLiteral(": 오전/오후 HH:MM:SS"));
}

// Three groups of the same shape: a plain tag, then "-UP" and "-LO" for upper and lower case. The
// caption suffix comes from the matching helper, so tag ending and caption have to be changed
// together.
void addFileMenu(const Builder& b, QMenu* top)
{
    QMenu* m = new QMenu(QObject::tr("file/filename"), top);
    top->addMenu(m);
    const QString name = QObject::tr("savename/name");
    b.add(m, QStringLiteral("NAME"), name);
    b.add(m, QStringLiteral("NAME-UP"), name + upperSuffix());
    b.add(m, QStringLiteral("NAME-LO"), name + lowerSuffix());
    m->addSeparator();
    const QString nameExt = QObject::tr("savename/nameext");
    b.add(m, QStringLiteral("NAMEEXT"), nameExt);
    b.add(m, QStringLiteral("NAMEEXT-UP"), nameExt + upperSuffix());
    b.add(m, QStringLiteral("NAMEEXT-LO"), nameExt + lowerSuffix());
    m->addSeparator();
    const QString folder = QObject::tr("folder/foldername");
    b.add(m, QStringLiteral("FOLDER"), folder);
    b.add(m, QStringLiteral("FOLDER-UP"), folder + upperSuffix());
    b.add(m, QStringLiteral("FOLDER-LO"), folder + lowerSuffix());
}

} // namespace

// The returned menu owns its actions and submenus through their parents, so deleting it frees them
// all. The property pointer need not outlive the call, because Builder copies the name.
QMenu* nameTemplateTagMenu(QWidget* parent, const char* propertyName, const QVariant& propertyValue)
{
    const Builder b(propertyName, propertyValue);
    QMenu* menu = new QMenu(parent);
    addDateMenu(b, menu);
    addFileMenu(b, menu);
    menu->addSeparator();

    const QString make = QObject::tr("metadata/make");
    const QString model = QObject::tr("metadata/model");
    const QString lens = QObject::tr("metadata/lensmodel");
    b.add(menu, QStringLiteral("MAKE"), make);
    b.add(menu, QStringLiteral("MODEL"), model);
    b.add(menu, QStringLiteral("LENSMODEL"), lens);
    // Keeps the case variants of all three names in one submenu, so the top level shows only the
    // plain tags.
    QMenu* more = b.more(menu);
    b.add(more, QStringLiteral("MAKE-UP"), make + upperSuffix());
    b.add(more, QStringLiteral("MAKE-LO"), make + lowerSuffix());
    b.add(more, QStringLiteral("MODEL-UP"), model + upperSuffix());
    b.add(more, QStringLiteral("MODEL-LO"), model + lowerSuffix());
    b.add(more, QStringLiteral("LENSMODEL-UP"), lens + upperSuffix());
    b.add(more, QStringLiteral("LENSMODEL-LO"), lens + lowerSuffix());
    menu->addSeparator();

    const QString aperture = QObject::tr("metadata/aperture");
    const QString shutter = QObject::tr("metadata/shutterspeed");
    const QString iso = QObject::tr("metadata/iso");
    const QString focal = QObject::tr("metadata/focallength");
    const QString bias = QObject::tr("metadata/exposurebias");
    const QString flash = QObject::tr("metadata/flash");
    // "F", "f" and the hooked f are three separate tags, the first two differing only in case.
    // Code that looks tags up has to compare them case-sensitively, or the two aperture styles
    // would merge.
    b.add(menu, QStringLiteral("F"), aperture + QStringLiteral(" (F2.8)"));
    b.add(menu, QStringLiteral("f"), aperture + QStringLiteral(" (f/2.8)"));
    b.add(menu, QStringLiteral("\u0192"), aperture + QStringLiteral(" (\u0192/2.8)"));
    // From here on a number at the end of a tag selects another notation of the same value: "S"
    // shows the unit and "S2" drops it, as the samples in the captions show.
    b.add(menu, QStringLiteral("S"), shutter + QStringLiteral(" (1/60 s)"));
    b.add(menu, QStringLiteral("S2"), shutter + QStringLiteral(" (1/60)"));
    b.add(menu, QStringLiteral("ISO"), iso + QStringLiteral(" (ISO 400)"));
    b.add(menu, QStringLiteral("ISO2"), iso + QStringLiteral(" (400)"));
    b.add(menu, QStringLiteral("FL"), focal + QStringLiteral(" (36 mm)"));
    b.add(menu, QStringLiteral("FL2"), focal + QStringLiteral(" (36)"));
    b.add(menu, QStringLiteral("FL3"), focal + QStringLiteral(" (36.0 mm)"));
    b.add(menu, QStringLiteral("FL4"), focal + QStringLiteral(" (36.0)"));
    b.add(menu, QStringLiteral("EV"), bias + QStringLiteral(" (0.33 EV)"));
    b.add(menu, QStringLiteral("EV2"), bias + QStringLiteral(" (0.33)"));
    b.add(menu, QStringLiteral("FLASH"), flash + QStringLiteral(" (Flash)"));
    b.add(menu, QStringLiteral("FLASH-UP"), flash + QStringLiteral(" (FLASH)"));
    b.add(menu, QStringLiteral("FLASH-LO"), flash + QStringLiteral(" (flash)"));
    return menu;
}

// An entry with the data "DATE-H" gives "[DATE-H]". Separators and submenu titles were given no
// data by this menu, so they give an empty string.
QString nameTemplateTagText(QAction* action)
{
    if (!action)
        return QString();
    const QString tag = action->data().toString();
    return tag.isEmpty() ? QString() : QStringLiteral("[%1]").arg(tag);
}
