// The macro action catalogue: its table of ids, titles, editability and workers, the basic
// ids, the step row, the bitmap fitting, and how its worker sets meet threads.
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"
#include "TestSupport.h"
#include "VariantPaths.h"

#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "editor/basic/FilterCropWorker.h"
#include "editor/workers/FilterDenoiseWorker.h"
#include "editor/workers/FilterSimpleWorker.h"
#include "editor/workers/Filter3DlutManagerWorker.h"
#include "editor/distort/EditorCutPanel.h"
#include "editor/distort/EditorTransformPanelBase.h"
#include "editor/distort/EditorTransformPreviewWidget.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "editor/threed/Editor3DCurlPanel.h"
#include "editor/threed/Editor3DPanel.h"
#include "EditorPageFixture.h"
#include "editor/workers/FilterResizeWorker.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/shell/pages/EditorPropertyFactory.h"
#include "editor/shell/panels/EditorRotatePanel.h"
#include "common/widgets/CoSliderBox.h"

#include <QComboBox>
#include <QButtonGroup>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QAbstractSlider>
#include <functional>

#include <QCheckBox>
#include <QFrame>
#include <QSet>
#include <QStackedWidget>
#include <QThread>
#include <QVBoxLayout>
#include <QtTest>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <set>
#include <thread>
#include <typeinfo>
#include <vector>

using MACRO::MacroFilterContainer;

namespace {

// Gives the run-time class of a worker as readable text, so that entries() can compare it with a
// plain name such as "FilterBloomWorker". A null worker gives an empty string, which is also what
// the table's rows for ids with no worker hold, so both cases go through the same comparison.
QString className(const FilterWorker* worker)
{
    // The check has to come before typeid: dereferencing a null pointer to a polymorphic type
    // inside typeid throws std::bad_typeid.
    if (!worker)
        return QString();
    // typeid on the dereferenced worker looks at the object and not at the pointer's declared
    // type, so a derived worker reports its own name. __cxa_demangle allocates its result with
    // malloc, hence std::free as the deleter rather than delete.
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*worker).name(), nullptr, nullptr, &status),
                                                std::free);
    // Any status other than 0 means that the name could not be demangled, and the pointer is then
    // null. The raw type name is returned instead, so that a failing comparison still shows
    // something to go by.
    return status == 0 ? QString::fromLatin1(name.get()) : QString::fromLatin1(typeid(*worker).name());
}

// One opaque colour over the whole image. With alpha ff the premultiplied and the plain value of
// the pixel are the same, so fitBitmapImage() can compare a pixel with 0xff336699 exactly, and
// scaling a flat picture does not change its colour.
QImage filled(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(0xff336699u);
    return image;
}

// Every number of the map, nested maps and points included, set to `value` (ints stay ints).
QVariantMap withNumbers(const QVariantMap& map, double value)
{
    // Builds a copy and leaves the input as it was, so the same map can serve for 1e6 and then for
    // -1e6. Maps are entered by recursion; values of every other kind than the three handled here
    // are carried over unchanged, so the step keeps all its keys and differs from the stored one
    // in its numbers alone.
    QVariantMap out;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QVariant& v = it.value();
        const QString kind = MacroFilterContainer::kindOf(v);
        if (kind == QLatin1String("number")) {
            // QMetaType::Float is no member of QVariant::Type, so it is compared as an int.
            // Keeping the type matters: 1e6 goes into a real setting as 1000000.0 and into an int
            // setting as 1000000, so a step is tested for a value out of range and not for a
            // number of another type. Both test values fit into an int.
            const bool real = v.type() == QVariant::Double || int(v.type()) == QMetaType::Float;
            out.insert(it.key(), real ? QVariant(value) : QVariant(int(value)));
        } else if (kind == QLatin1String("point")) {
            // Both coordinates get the same value, and the point is written back as a QPointF.
            out.insert(it.key(), QPointF(value, value));
        } else if (kind == QLatin1String("map")) {
            // The nested map is handled with the same value, so a number two or three levels down,
            // such as the cut step's "bottomPoint" inside "parameters", goes out of range along
            // with the outer ones.
            out.insert(it.key(), withNumbers(v.toMap(), value));
        } else {
            out.insert(it.key(), v);
        }
    }
    return out;
}


// The numbers of a step as "path" -> values: a list on the way stands for each of its entries
// (its index is no part of the path), as the catalogue's ranges name them.
void numbersOf(const QVariant& value, const QString& path, QMap<QString, QList<double>>* out)
{
    // The walk is left to forEachValue, and the numbers are appended to the list at their path
    // instead of replacing it. Two entries of a "filterList" whose "brightness" is 5 and 7 thus
    // give one key, "filterList/parameters/brightness", with the values 5, 7. The output map is
    // not cleared first, so the caller passes an empty one for a fresh reading.
    TestSupport::forEachValue(
        value, path, [](const QVariant& v) { return MacroFilterContainer::kindOf(v) == QLatin1String("number"); },
        [out](const QString& at, const QVariant& v) { (*out)[at] << v.toDouble(); });
}

// A snapshot of the page's numbers at this moment. The step is built again at each call, so a
// caller sees the effect of a control it moved by taking one snapshot before and one after.
QMap<QString, QList<double>> numbersOf(EditorPropertyWidget* page)
{
    // Starting from an empty path makes the step's outermost keys stand without a prefix.
    QMap<QString, QList<double>> out;
    numbersOf(page->buildActionProperty(false).parameters(), QString(), &out);
    return out;
}

// The kinds of a step's values as "path" -> kinds: a list's entries share its path, a map
// among them adding its keys below it, as the catalogue's rows name them.
void kindsOf(const QVariant& value, const QString& path, bool entry, QMap<QString, QSet<QString>>* out)
{
    // A map that is itself a list entry is left out, because its path is the list's: recording it
    // would give "filterList" the kind of a map beside the kind of a list. For a "filterList"
    // holding one map with "id" and "parameters", the paths recorded are "filterList",
    // "filterList/id", "filterList/parameters" and whatever lies below the last. A list entry that
    // is no map is recorded under the list's path.
    if (!path.isEmpty() && !(entry && value.type() == QVariant::Map))
        (*out)[path].insert(MacroFilterContainer::kindOf(value));
    // The recursion passes false for map values and true for list entries; that flag is what tells
    // the first line of the function whether a map has a name of its own.
    if (value.type() == QVariant::Map) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            kindsOf(it.value(), path.isEmpty() ? it.key() : path + QLatin1Char('/') + it.key(), false, out);
    } else if (value.type() == QVariant::List) {
        // The path stays as it is for the entries, so ten entries of the same shape need one row
        // in the table and not ten. The set at each path collects differing kinds, so one odd
        // entry among many is still seen.
        for (const QVariant& item : value.toList())
            kindsOf(item, path, true, out);
    }
}

// Every value of the step at the kind the catalogue holds it to: a number where a range row
// is, any other kind where its row names that kind.
QStringList kindsAgainstTable(const QString& id, const QVariantMap& parameters)
{
    // Returns one line for each value that does not fit and an empty list when all do.
    // everyStoredNumberIsHeldToItsControl() collects these lines over every id before it fails, so
    // one run shows the whole list of differences.
    MacroFilterContainer* catalogue = MacroFilterContainer::instance();
    // Two tables are consulted: numbers need a row among the ranges, the other kinds a row among
    // the kinds. A number whose path has a row in the kinds but none in the ranges is therefore
    // reported too.
    const QVariantMap table = catalogue->stepKinds(id);
    const QVariantMap ranges = catalogue->stepRanges(id);
    QMap<QString, QSet<QString>> kinds;
    kindsOf(parameters, QString(), false, &kinds);
    QStringList wrong;
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
        // A path without a row gives an empty string here, which equals no kind, so an unknown key
        // with a value that is no number ends up in the list with its row printed as "none".
        const QString row = table.value(it.key()).toString();
        for (const QString& kind : it.value()) {
            // The kind "pointornumber" takes a point through this test, while a number at the same
            // path takes the first branch and has to have a range.
            const bool fits = kind == QLatin1String("number")
                                      ? ranges.contains(it.key())
                                      : row == kind || (row == QLatin1String("pointornumber") && kind == QLatin1String("point"));
            if (!fits)
                wrong << QStringLiteral("%1 %2: stored as %3, its row %4").arg(id, it.key(), kind, row.isEmpty() ? "none" : row);
        }
    }
    // An empty list is the good outcome.
    return wrong;
}

// The paths of the points of a step, named as its numbers are.
void pointsOf(const QVariant& value, const QString& path, QStringList* out)
{
    // Points are gathered apart from the numbers because numbersOf() does not report them. For the
    // tool panels the result is appended to the stored numbers' paths, so compare() asks for a
    // range row for each point as well.
    TestSupport::valuePaths(
            value, path, [](const QVariant& v) { return v.type() == QVariant::PointF || v.type() == QVariant::Point; },
            out);
}

// What each control of a page stores at its two ends: every number of the built step that
// follows a slider or a choice, with the lowest and highest value the page ever stores for
// it. The sliders are moved under each entry of every choice, whose entries may change them.
// A tool panel's controls and the parameters of the action it builds; its shape or type
// buttons (checkable buttons of one exclusive group) are chosen as radio buttons are.
QMap<QString, std::pair<double, double>> probedRanges(QWidget* page, const std::function<QVariantMap()>& built,
                                                      bool groupButtons);

// A page drives itself: its controls are children of the same object that builds the step.
// Checkable buttons that are no radio buttons are left alone for pages, hence the false.
QMap<QString, std::pair<double, double>> probedRanges(EditorPropertyWidget* page)
{
    // The lambda holds the bare page pointer, which is enough since it is used during this call
    // and not kept.
    return probedRanges(page, [page]() { return page->buildActionProperty(false).parameters(); }, false);
}

QMap<QString, std::pair<double, double>> probedRanges(QWidget* page, const std::function<QVariantMap()>& built,
                                                      bool groupButtons)
{
    // Hides the free functions of the same name within this function and takes its numbers from
    // built() instead of from the widget, whose argument it ignores. The leading :: in its body
    // reaches the free function; without it the name would be looked up in the lambda being
    // declared.
    const auto numbersOf = [&built](QWidget*) {
        QMap<QString, QList<double>> out;
        ::numbersOf(built(), QString(), &out);
        return out;
    };
    // The result: path to lowest and highest value seen. A number that no control moved gets no
    // entry, which is how the caller tells the controls' numbers from the rest.
    QMap<QString, std::pair<double, double>> ranges;
    // Compares two snapshots and widens the range of each number that differs, using the values of
    // both. With 50 stored before, an end of 0 gives 0..50, and the other end of 100 then gives
    // 0..100. A path that was absent before is skipped: it has no earlier value to compare with,
    // and it is picked up once a slider moves it under a later snapshot.
    const auto note = [&ranges](const QMap<QString, QList<double>>& before, const QMap<QString, QList<double>>& after) {
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // Equal lists mean that the control just moved does not write this number, so its
            // current value says nothing about a range.
            if (!before.contains(it.key()) || before.value(it.key()) == it.value())
                continue;
            // find() returns an iterator whose value can be pointed at, where value() would return
            // a temporary. The contains() test above guarantees that the key is there.
            for (const QList<double>* values : {&it.value(), &before.find(it.key()).value()}) {
                // With a list on the way, a path has several values, and all of them are taken in
                // when one of them changes.
                for (double v : *values) {
                    // The first value seen opens the range as {v, v}; the ones after it can only
                    // widen it, so the order in which controls are moved does not affect the
                    // result.
                    auto found = ranges.find(it.key());
                    if (found == ranges.end())
                        ranges.insert(it.key(), {v, v});
                    else
                        found.value() = {std::min(found->first, v), std::max(found->second, v)};
                }
            }
        }
    };
    // Each control as its two ends and a way to set it: slider boxes, and spin boxes and
    // sliders of their own.
    // The ends are read when the control moves: a choice may change them (a shape's turn).
    struct Control {
        // A function and not a stored pair, because choosing another entry of a combo box may give
        // the same slider other limits. Limits read once at the start would be stale by the second
        // entry.
        std::function<std::pair<double, double>()> ends;
        // Read before a move, so that the control can be put back where it was.
        std::function<double()> value;
        // Takes a double for every kind of control; the integer ones cut it to an int, which loses
        // nothing for ends and values that came from ints.
        std::function<void(double)> set;
    };
    // The closures hold raw pointers to child widgets. They stay valid as long as the page lives
    // and keeps its children, so nothing here may delete or rebuild them while the probe runs.
    std::vector<Control> controls;
    for (CoSliderBox* box : page->findChildren<CoSliderBox*>())
        controls.push_back({[box]() { return std::make_pair(box->minimum(), box->maximum()); },
                            [box]() { return box->value(); }, [box](double v) { box->setValue(v); }});
    // Walks up the parents to see whether a spin box or slider sits inside a CoSliderBox. Those
    // are driven through the box; moving the inner widget as well would probe the same setting
    // twice, and through limits that are the inner widget's and not the box's.
    const auto ownControl = [](const QWidget* widget) {
        for (const QObject* up = widget->parent(); up; up = up->parent()) {
            if (qobject_cast<const CoSliderBox*>(up))
                return false;
        }
        // Reaching the top without meeting a CoSliderBox means that the control stands alone.
        return true;
    };
    // The integer limits are turned into doubles so that all controls share one type and one loop.
    for (QSpinBox* box : page->findChildren<QSpinBox*>()) {
        if (ownControl(box))
            controls.push_back({[box]() { return std::make_pair(double(box->minimum()), double(box->maximum())); },
                                [box]() { return double(box->value()); }, [box](double v) { box->setValue(int(v)); }});
    }
    // QDoubleSpinBox is no subclass of QSpinBox, so the search above does not find it and it needs
    // one of its own.
    for (QDoubleSpinBox* box : page->findChildren<QDoubleSpinBox*>()) {
        if (ownControl(box))
            controls.push_back({[box]() { return std::make_pair(box->minimum(), box->maximum()); },
                                [box]() { return box->value(); }, [box](double v) { box->setValue(v); }});
    }
    // QScrollBar derives from QAbstractSlider too. A scroll area's bars would be found here, and
    // moving them scrolls the page without setting anything, so they are left out.
    for (QAbstractSlider* slider : page->findChildren<QAbstractSlider*>()) {
        if (ownControl(slider) && !qobject_cast<QScrollBar*>(slider))
            controls.push_back({[slider]() { return std::make_pair(double(slider->minimum()), double(slider->maximum())); },
                                [slider]() { return double(slider->value()); },
                                [slider](double v) { slider->setValue(int(v)); }});
    }
    // Moves one control at a time, to its lower and then its upper end, and puts it back before
    // the next one. Each control gets its own snapshot beforehand, so a difference belongs to that
    // control and not to one moved earlier.
    const auto moveSliders = [&]() {
        for (const Control& control : controls) {
            // Kept aside because the other controls have to be probed from the page's ordinary
            // state and not with this one at its end.
            const double kept = control.value();
            const QMap<QString, QList<double>> before = numbersOf(page);
            // Both ends are read before the first move, so a control whose limits change in answer
            // to its own value is still moved to the pair it offered at rest.
            const std::pair<double, double> ends = control.ends();
            for (double end : {ends.first, ends.second}) {
                control.set(end);
                note(before, numbersOf(page));
            }
            // Setting the old value back also emits the control's signals again, which brings the
            // page's own state back in line with what it shows.
            control.set(kept);
        }
    };
    // The first pass covers the page as it opens; the passes below repeat it under each other
    // choice.
    moveSliders();
    // Combo boxes are gathered before any is changed. One with a single entry has nothing to
    // switch, and one with more than 16 is left out, since each entry costs a full pass over all
    // the sliders: 16 entries and 10 sliders are already 160 probes of three snapshots each.
    QList<QComboBox*> choices;
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        if (box->count() > 1 && box->count() <= 16)
            choices << box;
    }
    for (QComboBox* box : choices) {
        const int kept = box->currentIndex();
        // The snapshot is taken at the entry the page opened with, and all entries are compared
        // with that one. A number that an entry sets directly is thus ranged over every value the
        // entries give it.
        const QMap<QString, QList<double>> before = numbersOf(page);
        for (int i = 0; i < box->count(); ++i) {
            box->setCurrentIndex(i);
            note(before, numbersOf(page));
            // Run while the entry is chosen, so limits and settings that exist under this entry
            // alone are covered. The combo boxes are varied one at a time, each with the others at
            // their opening entry.
            moveSliders();
        }
        // Back to the opening entry before the next box, for the same reason as with the sliders.
        box->setCurrentIndex(kept);
    }
    // Buttons are gathered first and clicked afterwards, so the search is over before any click
    // changes the page.
    QList<QAbstractButton*> choiceButtons;
    for (QRadioButton* button : page->findChildren<QRadioButton*>())
        choiceButtons << button;
    // On a tool panel the shapes are tool-like buttons and not radio buttons. What marks them as a
    // choice is being checkable, having a group, and that group being exclusive; an ordinary check
    // box or a plain push button fails one of the three. Radio buttons are excluded here because
    // they are in the list already.
    if (groupButtons) {
        for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
            if (!qobject_cast<QRadioButton*>(button) && button->isCheckable() && button->group() &&
                button->group()->exclusive())
                choiceButtons << button;
        }
    }
    // The same pattern as for the combo boxes: snapshot, choose, compare, move the sliders under
    // the choice, go back. In an exclusive group the checked button stays checked when it is
    // clicked, so probing the current one does no harm.
    for (QAbstractButton* button : choiceButtons) {
        // Read before the click, as afterwards the group would report the new button. A button
        // without a group has no earlier choice to return to.
        QAbstractButton* kept = button->group() ? button->group()->checkedButton() : nullptr;
        const QMap<QString, QList<double>> before = numbersOf(page);
        button->click();
        note(before, numbersOf(page));
        moveSliders();
        if (kept)
            kept->click();
    }
    return ranges;
}

// The words of a step as "path" -> words, a list on the way standing for each of its entries.
QMap<QString, QStringList> wordsOf(const QVariantMap& parameters)
{
    // The strings of a step gathered as numbersOf() gathers its numbers, so probedWords() can
    // compare two snapshots path by path.
    QMap<QString, QStringList> out;
    TestSupport::forEachValue(
        parameters, QString(), [](const QVariant& v) { return v.type() == QVariant::String; },
        [&out](const QString& at, const QVariant& v) { out[at] << v.toString(); });
    return out;
}

// What each choice of a page writes: its combo boxes' entries and its choice buttons (radio
// buttons, checkable buttons of one exclusive group), each chosen in turn. A word that changes
// as a choice moves is one that choice writes.
QMap<QString, QSet<QString>> probedWords(QWidget* page, const std::function<QVariantMap()>& built)
{
    // Works like probedRanges() but collects the words themselves, since a choice has no order and
    // no ends. Sliders are not moved here: they write numbers.
    QMap<QString, QSet<QString>> words;
    // Unlike the note of the ranges, a path that was absent before counts as a change.
    // before.value() then gives an empty list, so a word that exists under one choice alone is
    // recorded as well.
    const auto note = [&words](const QMap<QString, QStringList>& before, const QMap<QString, QStringList>& after) {
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // An unchanged word does not follow the control that was moved, so it is passed over.
            if (before.value(it.key()) == it.value())
                continue;
            // A fill's text is a setting of its own, whatever choice changed it.
            for (const QString& word : it.value() + before.value(it.key())) {
                // Words with an ampersand are dropped here, which keeps a fill's text out of the
                // set of choices.
                if (!word.contains(QLatin1Char('&')))
                    words[it.key()].insert(word);
            }
        }
    };
    // Fewer than two entries leave nothing to choose. The upper limit is 64 and so more generous
    // than the 16 of the ranges, because an entry costs a single snapshot here and no pass over
    // the sliders.
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        // A font or a lens list is a list of names, not of choices.
        if (box->count() < 2 || box->count() > 64)
            continue;
        const int kept = box->currentIndex();
        // Taken once per box at its opening entry. A word that the opening entry writes is
        // recorded too, since the note takes the words of both snapshots as soon as another entry
        // changes them.
        const QMap<QString, QStringList> before = wordsOf(built());
        // The loop includes the entry already chosen; it changes nothing and so adds nothing.
        for (int i = 0; i < box->count(); ++i) {
            // A separator is no entry a user can choose.
            if (!(box->model()->flags(box->model()->index(i, box->modelColumn())) & Qt::ItemIsEnabled))
                continue;
            // Set by index and not by text, so entries with an icon alone or with equal texts are
            // each reached.
            box->setCurrentIndex(i);
            note(before, wordsOf(built()));
        }
        // The page goes back to its opening entry, so the next box is probed alone and not
        // together with the last entry of this one.
        box->setCurrentIndex(kept);
    }
    for (QAbstractButton* button : page->findChildren<QAbstractButton*>()) {
        // One loop serves radio buttons and grouped buttons alike, as no sliders depend on telling
        // them apart.
        const bool choice = qobject_cast<QRadioButton*>(button) ||
                            (button->isCheckable() && button->group() && button->group()->exclusive());
        // click() has no effect on a disabled button, so such a choice could not be probed and is
        // passed over.
        if (!choice || !button->isEnabled())
            continue;
        // The group's checked button before the click is the one to go back to afterwards.
        QAbstractButton* kept = button->group() ? button->group()->checkedButton() : nullptr;
        const QMap<QString, QStringList> before = wordsOf(built());
        button->click();
        note(before, wordsOf(built()));
        if (kept)
            kept->click();
    }
    // Paths whose words no choice changed are absent from the result, so the caller checks the
    // choices' words and not every string of a step.
    return words;
}

// Every key of a stored step as "outer/inner", maps included: a list on the way stands for each
// of its entries, as the catalogue's rows name them.
void keyPaths(const QVariant& value, const QString& path, QStringList* out)
{
    // The paths come out with an outer key before its inner ones: a step {"lensinfo": {"aperture":
    // 8}} gives "lensinfo" and then "lensinfo/aperture". A caller that leaves out each path in
    // turn thus tries the whole map as well as each key inside it.
    if (value.type() == QVariant::Map) {
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const QString at = path.isEmpty() ? it.key() : path + QLatin1Char('/') + it.key();
            // Entries of a list share their paths, so a second entry with the same keys would add
            // each one again. One occurrence is enough, as withoutKey() removes the key from all
            // the entries at once.
            if (!out->contains(at))
                out->append(at);
            keyPaths(it.value(), at, out);
        }
    } else if (value.type() == QVariant::List) {
        // The entries are visited with the list's own path, and an entry that is neither a map nor
        // a list adds nothing.
        for (const QVariant& entry : value.toList())
            keyPaths(entry, path, out);
    }
}

// The step without the key at the path (in each entry of a list on the way).
QVariant withoutKey(const QVariant& value, const QStringList& parts, int depth = 0)
{
    // A list does not use up a part of the path, so the depth is passed on unchanged. This mirrors
    // keyPaths(), which gives list entries no part of their own. For "filterList/parameters/id"
    // the list is met after "filterList" has been consumed, and each entry is then searched for
    // "parameters".
    if (value.type() == QVariant::List) {
        QVariantList list = value.toList();
        // toList() returned a copy, so the entries are replaced in that copy and the caller's
        // value is untouched.
        for (QVariant& entry : list)
            entry = withoutKey(entry, parts, depth);
        return list;
    }
    // Something that is no map cannot hold the next key, and a path that is used up has nothing
    // left to remove; both come back as they are.
    if (value.type() != QVariant::Map || depth >= parts.size())
        return value;
    QVariantMap map = value.toMap();
    // At the last part the key goes, with all that lies below it. On the way there the inner map
    // is rebuilt and put back, because maps held in a QVariant are values and a change to a copy
    // would be lost. A part that names no key leaves the map as it was, rather than adding an
    // empty one.
    if (depth == parts.size() - 1)
        map.remove(parts.at(depth));
    else if (map.contains(parts.at(depth)))
        map.insert(parts.at(depth), withoutKey(map.value(parts.at(depth)), parts, depth + 1));
    return map;
}

} // namespace

// QtTest runs the private slots in the order of their declaration, and a slot named with "_data"
// supplies the rows for the one it is named after. All tests share the one catalogue, and those on
// the GUI thread share its set of workers too, so a test that gives a worker a controller or
// leaves something in its cache has to undo that for the tests after it.
class TestMacroCatalogue : public QObject {
    Q_OBJECT

private slots:
    // Stands first because it is about the first use of the catalogue: once another test has
    // called instance(), there is no creation left to race for. QtTest calls initTestCase() ahead
    // of it wherever that is declared.
    void builtOnceFromManyThreads();
    // Runs once before the first test and before any of the "_data" slots, so rows may already
    // hold texts looked up from the language.
    void initTestCase();
    void entries_data();
    void entries();
    void extrasHaveNoWorker();
    void colorHoldsAColorWorkerOfKindTwo();
    void constructorArguments();
    void basicIds_data();
    void basicIds();
    void notEditableSetIsExact();
    void unknownIds();
    void workerOfAStepRuns();
    void eachThreadHasItsOwnWorkers();
    void stepRow_data();
    void stepRow();
    void fitBitmapImage_data();
    void fitBitmapImage();
    void storedStepsKeepThePhoto_data();
    void storedStepsKeepThePhoto();
    void everyKeyLeftOutOfAStoredStepPlaysOrIsNamed_data();
    void everyKeyLeftOutOfAStoredStepPlaysOrIsNamed();
    void everyStoredNumberIsHeldToItsControl();
    void stepsAreHeldInListsAndNamedWhenWrong_data();
    void stepsAreHeldInListsAndNamedWhenWrong();
    void everyWordAChoiceWritesIsInItsRow();
    void choicesListPlainWords_data();
    void choicesListPlainWords();
};

// Eight threads and the main one ask for the instance at about the same time, and all nine have to
// get the same object.
void TestMacroCatalogue::builtOnceFromManyThreads()
{
    // The first use may come from a batch thread while the GUI asks too.
    std::vector<MacroFilterContainer*> seen(8, nullptr);
    // Each thread writes its own element of a vector whose size is fixed beforehand, so the
    // threads need no lock among themselves.
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&seen, i]() { seen[i] = MacroFilterContainer::instance(); });
    // Called while the threads may still be running, so that the main thread takes part in the
    // race. Waiting for them first would test something weaker.
    MacroFilterContainer* here = MacroFilterContainer::instance();
    // After the joins the vector can be read: join() makes everything the thread wrote visible
    // here. The comparison waits for it also because a failing QCOMPARE leaves the function, and
    // destroying a std::thread that has not been joined ends the program.
    for (std::thread& t : threads)
        t.join();
    for (MacroFilterContainer* other : seen)
        QCOMPARE(other, here);
    // QTRY_COMPARE lets the event loop run while it waits, so a parent that is set by an event
    // sent to the main thread still counts. A plain comparison could fail whenever one of the
    // eight threads made the object.
    QTRY_COMPARE(here->parent(), static_cast<QObject*>(QCoreApplication::instance()));
    // A QObject belongs to the thread that created it. Had it stayed with one of the short-lived
    // threads, its queued events would find no loop to run in; it has to live with the
    // application.
    QCOMPARE(here->thread(), QCoreApplication::instance()->thread());
}

void TestMacroCatalogue::initTestCase()
{
    // English is chosen explicitly, because tests such as extrasHaveNoWorker() compare titles with
    // fixed English words and would otherwise depend on the language of the machine.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
    // The cut steps read their edge shapes from the bundle.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
}

// The whole catalogue written out by hand, one row for each id. The table is the expectation and
// not derived from the catalogue, so a changed title key, worker or editability has to be changed
// here on purpose.
void TestMacroCatalogue::entries_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("titleKey");
    QTest::addColumn<bool>("editable");
    // Empty for an id without a worker, which is what className() gives for a null pointer.
    QTest::addColumn<QString>("workerClass");
    // Filled for the rows of FilterSimpleWorker and empty for the others. entries() relies on
    // this: a kernel name is its sign that the worker may be cast to that class.
    QTest::addColumn<QString>("kernel");

    // The two EXTRA_ ids have a title and can be edited, but no worker class; extrasHaveNoWorker()
    // looks at them again by name.
    QTest::newRow("EXTRA_Object") << QStringLiteral("EXTRA_Object") << QStringLiteral("object/objects") << true << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("EXTRA_Decoration") << QStringLiteral("EXTRA_Decoration") << QStringLiteral("decoration/title") << true << QStringLiteral("") << QStringLiteral("");
    QTest::newRow("Clarity") << QStringLiteral("Clarity") << QStringLiteral("filter/clarity") << true << QStringLiteral("FilterColorWorker") << QStringLiteral("");
    QTest::newRow("Decolor") << QStringLiteral("Decolor") << QStringLiteral("filter/decolor") << true << QStringLiteral("FilterColorWorker") << QStringLiteral("");
    QTest::newRow("Brighten") << QStringLiteral("Brighten") << QStringLiteral("filter/brighten") << true << QStringLiteral("FilterColorWorker") << QStringLiteral("");
    QTest::newRow("Darken") << QStringLiteral("Darken") << QStringLiteral("filter/darken") << true << QStringLiteral("FilterColorWorker") << QStringLiteral("");
    QTest::newRow("Deepen") << QStringLiteral("Deepen") << QStringLiteral("filter/deepen") << true << QStringLiteral("FilterColorWorker") << QStringLiteral("");
    QTest::newRow("RotateLeft") << QStringLiteral("RotateLeft") << QStringLiteral("rotate/left") << true << QStringLiteral("FilterRotateWorker") << QStringLiteral("");
    QTest::newRow("RotateRight") << QStringLiteral("RotateRight") << QStringLiteral("rotate/right") << true << QStringLiteral("FilterRotateWorker") << QStringLiteral("");
    QTest::newRow("Rotate") << QStringLiteral("Rotate") << QStringLiteral("rotate/rotate") << true << QStringLiteral("FilterRotateWorker") << QStringLiteral("");
    QTest::newRow("Straighten") << QStringLiteral("Straighten") << QStringLiteral("rotate/straighten") << true << QStringLiteral("FilterStraightenWorker") << QStringLiteral("");
    QTest::newRow("FlipH") << QStringLiteral("FlipH") << QStringLiteral("rotate/fliphorizontal") << true << QStringLiteral("FilterFlipWorker") << QStringLiteral("");
    QTest::newRow("FlipV") << QStringLiteral("FlipV") << QStringLiteral("rotate/flipvertical") << true << QStringLiteral("FilterFlipWorker") << QStringLiteral("");
    QTest::newRow("Bloom") << QStringLiteral("Bloom") << QStringLiteral("filter/bloom") << true << QStringLiteral("FilterBloomWorker") << QStringLiteral("");
    QTest::newRow("GrayScale") << QStringLiteral("GrayScale") << QStringLiteral("filter/grayscale") << true << QStringLiteral("FilterColorWorker") << QStringLiteral("");
    QTest::newRow("Sepia") << QStringLiteral("Sepia") << QStringLiteral("filter/sepia") << true << QStringLiteral("FilterColorWorker") << QStringLiteral("");
    QTest::newRow("Bandicoot") << QStringLiteral("Bandicoot") << QStringLiteral("filter/bandicoot") << true << QStringLiteral("FilterColorWorker") << QStringLiteral("");
    // Shares its title key with BWAdjust further down, so titles are not unique and cannot serve
    // to find an id.
    QTest::newRow("BlackAndWhite") << QStringLiteral("BlackAndWhite") << QStringLiteral("filter/bw") << true << QStringLiteral("FilterColorWorker") << QStringLiteral("");
    QTest::newRow("Negative") << QStringLiteral("Negative") << QStringLiteral("filter/negative") << true << QStringLiteral("FilterColorWorker") << QStringLiteral("");
    QTest::newRow("AutoLevel") << QStringLiteral("AutoLevel") << QStringLiteral("filter/autolevel") << true << QStringLiteral("FilterColorWorker") << QStringLiteral("");
    QTest::newRow("AutoContrast") << QStringLiteral("AutoContrast") << QStringLiteral("filter/autocontrast") << true << QStringLiteral("FilterColorWorker") << QStringLiteral("");
    QTest::newRow("Sharpen") << QStringLiteral("Sharpen") << QStringLiteral("filter/sharpen") << true << QStringLiteral("FilterSharpenWorker") << QStringLiteral("");
    QTest::newRow("Blur") << QStringLiteral("Blur") << QStringLiteral("filter/blur") << true << QStringLiteral("FilterBlurTypesWorker") << QStringLiteral("");
    // The first of nine rows marked as not editable. notEditableSetIsExact() lists the same nine,
    // so an id that changes sides has to be changed in both places.
    QTest::newRow("WhiteBalance") << QStringLiteral("WhiteBalance") << QStringLiteral("filter/whitebalance") << false << QStringLiteral("FilterWhiteBalanceWorker") << QStringLiteral("");
    QTest::newRow("Vignette") << QStringLiteral("Vignette") << QStringLiteral("filter/vignette") << true << QStringLiteral("FilterVignetteWorker") << QStringLiteral("");
    QTest::newRow("Color") << QStringLiteral("Color") << QStringLiteral("color/color") << true << QStringLiteral("Filter3DlutManagerWorker") << QStringLiteral("");
    QTest::newRow("3Dlut") << QStringLiteral("3Dlut") << QStringLiteral("filter/3dlut") << false << QStringLiteral("Filter3DlutWorker") << QStringLiteral("");
    QTest::newRow("Vibrance") << QStringLiteral("Vibrance") << QStringLiteral("filter/vibrance") << true << QStringLiteral("FilterVibranceWorker") << QStringLiteral("");
    QTest::newRow("MagicColor") << QStringLiteral("MagicColor") << QStringLiteral("filter/magiccolor") << true << QStringLiteral("FilterMagicColorWorker") << QStringLiteral("");
    QTest::newRow("AutoColor") << QStringLiteral("AutoColor") << QStringLiteral("filter/autocolor") << true << QStringLiteral("FilterAutocolorWorker") << QStringLiteral("");
    QTest::newRow("Noise") << QStringLiteral("Noise") << QStringLiteral("filter/addnoise") << true << QStringLiteral("FilterNoiseWorker") << QStringLiteral("");
    QTest::newRow("Despeckle") << QStringLiteral("Despeckle") << QStringLiteral("filter/despeckle") << true << QStringLiteral("FilterDespeckleWorker") << QStringLiteral("");
    QTest::newRow("Dehaze") << QStringLiteral("Dehaze") << QStringLiteral("filter/dehaze") << true << QStringLiteral("FilterDehazeWorker") << QStringLiteral("");
    QTest::newRow("HighlightShadow") << QStringLiteral("HighlightShadow") << QStringLiteral("highlights/highlightsshadows") << true << QStringLiteral("FilterHighlightShadowWorker") << QStringLiteral("");
    QTest::newRow("ColorEmphasis") << QStringLiteral("ColorEmphasis") << QStringLiteral("filter/coloremphasis") << false << QStringLiteral("FilterColorEmphasisWorker") << QStringLiteral("");
    QTest::newRow("HueReplacement") << QStringLiteral("HueReplacement") << QStringLiteral("filter/colorreplacement") << false << QStringLiteral("FilterHueReplacementWorker") << QStringLiteral("");
    QTest::newRow("Fill") << QStringLiteral("Fill") << QStringLiteral("filter/colorfill") << true << QStringLiteral("FilterFillWorker") << QStringLiteral("");
    QTest::newRow("PatternFill") << QStringLiteral("PatternFill") << QStringLiteral("filter/patternfill") << true << QStringLiteral("FilterFillPatternWorker") << QStringLiteral("");
    QTest::newRow("Curve") << QStringLiteral("Curve") << QStringLiteral("curves/curves") << true << QStringLiteral("FilterCurveWorker") << QStringLiteral("");
    QTest::newRow("Level") << QStringLiteral("Level") << QStringLiteral("levels/levels") << true << QStringLiteral("FilterLevelWorker") << QStringLiteral("");
    QTest::newRow("ColorBalance") << QStringLiteral("ColorBalance") << QStringLiteral("filter/colorbalance") << true << QStringLiteral("FilterColorBalanceWorker") << QStringLiteral("");
    QTest::newRow("ChannelMixer") << QStringLiteral("ChannelMixer") << QStringLiteral("filter/channelmixer") << true << QStringLiteral("FilterChannelMixerWorker") << QStringLiteral("");
    QTest::newRow("SelectiveColor") << QStringLiteral("SelectiveColor") << QStringLiteral("filter/selectivecolor") << true << QStringLiteral("FilterSelectiveColorWorker") << QStringLiteral("");
    QTest::newRow("HueSaturatioin") << QStringLiteral("HueSaturatioin") << QStringLiteral("color/huesaturation") << true << QStringLiteral("FilterHueSaturationWorker") << QStringLiteral("");
    QTest::newRow("GradientFill") << QStringLiteral("GradientFill") << QStringLiteral("filter/gradientfill") << true << QStringLiteral("FilterGradientFillWorker") << QStringLiteral("");
    QTest::newRow("GradientMap") << QStringLiteral("GradientMap") << QStringLiteral("filter/gradientmap") << true << QStringLiteral("FilterGradientMapWorker") << QStringLiteral("");
    QTest::newRow("BWAdjust") << QStringLiteral("BWAdjust") << QStringLiteral("filter/bw") << true << QStringLiteral("FilterBWAdjustWorker") << QStringLiteral("");
    QTest::newRow("ChromaticAberration") << QStringLiteral("ChromaticAberration") << QStringLiteral("filter/chromaticaberration") << true << QStringLiteral("FilterChromaticAberrationWorker") << QStringLiteral("");
    QTest::newRow("Opacity") << QStringLiteral("Opacity") << QStringLiteral("opacity") << true << QStringLiteral("FilterOpacityWorker") << QStringLiteral("");
    QTest::newRow("EnhanceScans") << QStringLiteral("EnhanceScans") << QStringLiteral("filter/enhancescans") << true << QStringLiteral("FilterEnhanceScansWorker") << QStringLiteral("");
    QTest::newRow("Threshold") << QStringLiteral("Threshold") << QStringLiteral("threshold") << true << QStringLiteral("FilterThresholdWorker") << QStringLiteral("");
    QTest::newRow("Lensfun") << QStringLiteral("Lensfun") << QStringLiteral("filter/lensprofilecorrection") << true << QStringLiteral("FilterLensfunWorker") << QStringLiteral("");
    QTest::newRow("LensBlur") << QStringLiteral("LensBlur") << QStringLiteral("filter/lensblur") << true << QStringLiteral("FilterLensblurWorker") << QStringLiteral("");
    QTest::newRow("Crop") << QStringLiteral("Crop") << QStringLiteral("crop/crop") << false << QStringLiteral("FilterCropWorker") << QStringLiteral("");
    QTest::newRow("Miniature") << QStringLiteral("Miniature") << QStringLiteral("filter/miniature") << false << QStringLiteral("FilterMiniatureWorker") << QStringLiteral("");
    QTest::newRow("FilmGrain") << QStringLiteral("FilmGrain") << QStringLiteral("filter/filmgrain") << true << QStringLiteral("FilterFilmGrainWorker") << QStringLiteral("");
    QTest::newRow("Denoise") << QStringLiteral("Denoise") << QStringLiteral("filter/denoise") << true << QStringLiteral("FilterDenoiseWorker") << QStringLiteral("");
    QTest::newRow("SmartBlur") << QStringLiteral("SmartBlur") << QStringLiteral("filter/smartblur") << true << QStringLiteral("FilterSmartBlurWorker") << QStringLiteral("");
    QTest::newRow("Dilate") << QStringLiteral("Dilate") << QStringLiteral("filter/dilate") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("DilateFloat");
    QTest::newRow("Erode") << QStringLiteral("Erode") << QStringLiteral("filter/erode") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("ErodeFloat");
    // Runs the same kernel as Colorize in the next row, under an id and a title of its own.
    // workerOfAStepRuns() depends on this when it compares both ids with one expected picture.
    QTest::newRow("RemoveColorCast") << QStringLiteral("RemoveColorCast") << QStringLiteral("filter/removecolorcast") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("Colorize");
    QTest::newRow("Colorize") << QStringLiteral("Colorize") << QStringLiteral("filter/colorize") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("Colorize");
    QTest::newRow("Jitter") << QStringLiteral("Jitter") << QStringLiteral("filter/jitter") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("Jitter");
    QTest::newRow("Embossing") << QStringLiteral("Embossing") << QStringLiteral("filter/embossing") << true << QStringLiteral("FilterEmbossingWorker") << QStringLiteral("");
    QTest::newRow("WatercolorPencil") << QStringLiteral("WatercolorPencil") << QStringLiteral("filter/watercolorpencil") << true << QStringLiteral("FilterWatercolorPencilWorker") << QStringLiteral("");
    QTest::newRow("ColorPencil") << QStringLiteral("ColorPencil") << QStringLiteral("filter/colorpencil") << true << QStringLiteral("FilterColorPencilWorker") << QStringLiteral("");
    QTest::newRow("Cellophane") << QStringLiteral("Cellophane") << QStringLiteral("filter/cellophane") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("Cellophane");
    QTest::newRow("Newsprint") << QStringLiteral("Newsprint") << QStringLiteral("filter/newsprint") << true << QStringLiteral("FilterNewsprintWorker") << QStringLiteral("");
    QTest::newRow("Kaleidoscope") << QStringLiteral("Kaleidoscope") << QStringLiteral("filter/kaleidoscope") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("Kaleidoscope");
    QTest::newRow("Crystallize") << QStringLiteral("Crystallize") << QStringLiteral("filter/crystallize") << true << QStringLiteral("FilterCrystallizeWorker") << QStringLiteral("");
    QTest::newRow("GlassTile") << QStringLiteral("GlassTile") << QStringLiteral("filter/glasstile") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("GlassTile");
    QTest::newRow("Illusion") << QStringLiteral("Illusion") << QStringLiteral("filter/illusion") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("Illusion");
    QTest::newRow("Crayon") << QStringLiteral("Crayon") << QStringLiteral("filter/crayon") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("Crayon");
    QTest::newRow("MotionBlur") << QStringLiteral("MotionBlur") << QStringLiteral("filter/motionblur") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("MotionBlur");
    QTest::newRow("ZoomBlur") << QStringLiteral("ZoomBlur") << QStringLiteral("filter/zoomblur") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("ZoomBlur");
    QTest::newRow("RadialBlur") << QStringLiteral("RadialBlur") << QStringLiteral("filter/radialblur") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("RadialBlur");
    QTest::newRow("Swirl") << QStringLiteral("Swirl") << QStringLiteral("filter/swirl") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("Swirl");
    QTest::newRow("Wave") << QStringLiteral("Wave") << QStringLiteral("filter/wave") << true << QStringLiteral("FilterSimpleWorker") << QStringLiteral("Wave");
    QTest::newRow("TinyPlanet") << QStringLiteral("TinyPlanet") << QStringLiteral("filter/tinyplanet") << true << QStringLiteral("FilterTinyPlanetWorker") << QStringLiteral("");
    QTest::newRow("Reflection") << QStringLiteral("Reflection") << QStringLiteral("filter/reflection") << true << QStringLiteral("FilterReflectionWorker") << QStringLiteral("");
    QTest::newRow("Perspective") << QStringLiteral("Perspective") << QStringLiteral("filter/perspective") << true << QStringLiteral("FilterPerspectiveWorker") << QStringLiteral("");
    QTest::newRow("LensCorrection") << QStringLiteral("LensCorrection") << QStringLiteral("filter/lenscorrection") << true << QStringLiteral("FilterLensCorrectionWorker") << QStringLiteral("");
    // This id and the two after it have the same worker class; what tells them apart is the id,
    // under which each has its own instance.
    QTest::newRow("Hdr") << QStringLiteral("Hdr") << QStringLiteral("filter/hdr") << true << QStringLiteral("FilterHDRWorker") << QStringLiteral("");
    QTest::newRow("LocalLaplacian") << QStringLiteral("LocalLaplacian") << QStringLiteral("filter/surrealistic") << true << QStringLiteral("FilterHDRWorker") << QStringLiteral("");
    QTest::newRow("CLAHE") << QStringLiteral("CLAHE") << QStringLiteral("filter/clahe") << true << QStringLiteral("FilterHDRWorker") << QStringLiteral("");
    QTest::newRow("Trim") << QStringLiteral("Trim") << QStringLiteral("crop/trim") << true << QStringLiteral("FilterTrimWorker") << QStringLiteral("");
    QTest::newRow("Resize") << QStringLiteral("Resize") << QStringLiteral("resize/resize") << false << QStringLiteral("FilterResizeWorker") << QStringLiteral("");
    QTest::newRow("Swim") << QStringLiteral("Swim") << QStringLiteral("filter/underwater") << true << QStringLiteral("FilterSwimWorker") << QStringLiteral("");
    QTest::newRow("Stretch") << QStringLiteral("Stretch") << QStringLiteral("filter/stretch") << true << QStringLiteral("FilterStretchWorker") << QStringLiteral("");
    QTest::newRow("Cut") << QStringLiteral("Cut") << QStringLiteral("filter/scissor") << true << QStringLiteral("FilterCutWorker") << QStringLiteral("");
    QTest::newRow("Fisheye") << QStringLiteral("Fisheye") << QStringLiteral("filter/fisheye") << true << QStringLiteral("FilterFisheyeWorker") << QStringLiteral("");
    QTest::newRow("Margin") << QStringLiteral("Margin") << QStringLiteral("filter/margin") << true << QStringLiteral("FilterMarginWorker") << QStringLiteral("");
    QTest::newRow("Offset") << QStringLiteral("Offset") << QStringLiteral("filter/offset") << true << QStringLiteral("FilterOffsetWorker") << QStringLiteral("");
    QTest::newRow("BorderLine") << QStringLiteral("BorderLine") << QStringLiteral("filter/borderline") << true << QStringLiteral("FilterBorderLineWorker") << QStringLiteral("");
    QTest::newRow("ReplaceImage") << QStringLiteral("ReplaceImage") << QStringLiteral("filter/replaceimage") << true << QStringLiteral("FilterReplaceImageWorker") << QStringLiteral("");
    QTest::newRow("Matte") << QStringLiteral("Matte") << QStringLiteral("filter/matte") << true << QStringLiteral("FilterMatteWorker") << QStringLiteral("");
    QTest::newRow("Transform") << QStringLiteral("Transform") << QStringLiteral("filter/transform") << true << QStringLiteral("FilterTransformWorker") << QStringLiteral("");
    QTest::newRow("Warp") << QStringLiteral("Warp") << QStringLiteral("filter/warp") << true << QStringLiteral("FilterTransformWorker") << QStringLiteral("");
    QTest::newRow("SuperResolution") << QStringLiteral("SuperResolution") << QStringLiteral("filter/superresolution") << true << QStringLiteral("FilterSuperResolutionWorker") << QStringLiteral("");
    QTest::newRow("Bokeh") << QStringLiteral("Bokeh") << QStringLiteral("filter/bokehblur") << true << QStringLiteral("FilterBokehblurWorker") << QStringLiteral("");
    QTest::newRow("Edge") << QStringLiteral("Edge") << QStringLiteral("filter/edge") << true << QStringLiteral("FilterEdgeWorker") << QStringLiteral("");
    QTest::newRow("Posterization") << QStringLiteral("Posterization") << QStringLiteral("filter/posterize") << true << QStringLiteral("FilterBlendImageWorker") << QStringLiteral("");
    QTest::newRow("Dither") << QStringLiteral("Dither") << QStringLiteral("filter/dither") << false << QStringLiteral("FilterDitherWorker") << QStringLiteral("");
    QTest::newRow("Stipple") << QStringLiteral("Stipple") << QStringLiteral("filter/stipple") << true << QStringLiteral("FilterStippleWorker") << QStringLiteral("");
    QTest::newRow("Strokes") << QStringLiteral("Strokes") << QStringLiteral("filter/brushstrokes") << true << QStringLiteral("FilterStrokesWorker") << QStringLiteral("");
    QTest::newRow("Mosaic") << QStringLiteral("Mosaic") << QStringLiteral("brush/mosaic") << true << QStringLiteral("FilterMosaicWorker") << QStringLiteral("");
    QTest::newRow("Triangles") << QStringLiteral("Triangles") << QStringLiteral("filter/triangles") << true << QStringLiteral("FilterTrianglesWorker") << QStringLiteral("");
    QTest::newRow("FrostedGlass") << QStringLiteral("FrostedGlass") << QStringLiteral("filter/frostedglass") << true << QStringLiteral("FilterGlassWorker") << QStringLiteral("");
    QTest::newRow("StainedGlass") << QStringLiteral("StainedGlass") << QStringLiteral("filter/stainedglass") << true << QStringLiteral("FilterGlassWorker") << QStringLiteral("");
    QTest::newRow("Film") << QStringLiteral("Film") << QStringLiteral("filter/film") << true << QStringLiteral("FilterFilmWorker") << QStringLiteral("");
    QTest::newRow("Light") << QStringLiteral("Light") << QStringLiteral("filter/light") << true << QStringLiteral("FilterFilmWorker") << QStringLiteral("");
    QTest::newRow("Lightbeam") << QStringLiteral("Lightbeam") << QStringLiteral("filter/spotlight") << false << QStringLiteral("FilterLightbeamWorker") << QStringLiteral("");
    QTest::newRow("GradientOpacity") << QStringLiteral("GradientOpacity") << QStringLiteral("filter/gradientopacity") << true << QStringLiteral("FilterGradientOpacityWorker") << QStringLiteral("");
    QTest::newRow("RadialSpeedLines") << QStringLiteral("RadialSpeedLines") << QStringLiteral("filter/radialspeedlines") << true << QStringLiteral("FilterRadialSpeedLinesWorker") << QStringLiteral("");
    QTest::newRow("Concentric") << QStringLiteral("Concentric") << QStringLiteral("filter/concentric") << true << QStringLiteral("FilterConcentricWorker") << QStringLiteral("");
    QTest::newRow("Lines") << QStringLiteral("Lines") << QStringLiteral("filter/lines") << true << QStringLiteral("FilterLinesWorker") << QStringLiteral("");
    QTest::newRow("GeometricCollage") << QStringLiteral("GeometricCollage") << QStringLiteral("filter/geometriccollage") << true << QStringLiteral("FilterGeometricCollageWorker") << QStringLiteral("");
    QTest::newRow("LightEmboss") << QStringLiteral("LightEmboss") << QStringLiteral("filter/lightemboss") << true << QStringLiteral("FilterLightEmbossWorker") << QStringLiteral("");
    QTest::newRow("Matting") << QStringLiteral("Matting") << QStringLiteral("filter/matting") << true << QStringLiteral("FilterMattingWorker") << QStringLiteral("");
    QTest::newRow("ArtisticST") << QStringLiteral("ArtisticST") << QStringLiteral("filter/artisticst") << true << QStringLiteral("FilterArtisticSTWorker") << QStringLiteral("");
    QTest::newRow("Sunray") << QStringLiteral("Sunray") << QStringLiteral("filter/sunrays") << true << QStringLiteral("FilterSunrayWorker") << QStringLiteral("");
    QTest::newRow("DirectionBlur") << QStringLiteral("DirectionBlur") << QStringLiteral("filter/directionblur") << true << QStringLiteral("FilterDirectionBlurWorker") << QStringLiteral("");
    QTest::newRow("TypeMask") << QStringLiteral("TypeMask") << QStringLiteral("filter/typemask") << true << QStringLiteral("FilterTypemaskWorker") << QStringLiteral("");
    QTest::newRow("3DObject") << QStringLiteral("3DObject") << QStringLiteral("filter/3dobject") << true << QStringLiteral("Filter3DWorker") << QStringLiteral("");
    QTest::newRow("3DPlane") << QStringLiteral("3DPlane") << QStringLiteral("filter/3dplane") << true << QStringLiteral("Filter3DWorker") << QStringLiteral("");
}

// Checks one row for the plain id and for its "BASIC_" twin together. The two share title, worker
// class and kernel; they differ in the worker instance, and the twin is editable even where the
// plain id is not.
void TestMacroCatalogue::entries()
{
    QFETCH(QString, id);
    QFETCH(QString, titleKey);
    QFETCH(bool, editable);
    QFETCH(QString, workerClass);
    QFETCH(QString, kernel);

    MacroFilterContainer* catalogue = MacroFilterContainer::instance();
    const QString basic = QStringLiteral("BASIC_") + id;
    QCOMPARE(catalogue->titleKeys().value(id).toString(), titleKey);
    QCOMPARE(catalogue->titleKeys().value(basic).toString(), titleKey);
    // The text is looked up apart from the catalogue and must not be empty. Without that check, a
    // key absent from the language could give two empty strings that compare as equal.
    const QString english = CoLanguage::lookup(titleKey);
    QVERIFY2(!english.isEmpty(), qPrintable(titleKey));
    QCOMPARE(catalogue->title(id), english);
    QCOMPARE(catalogue->title(basic), english);
    QCOMPARE(catalogue->isEditable(id), editable);
    // Checked against true and not against the row: "Crop" is not editable, while "BASIC_Crop" is.
    QVERIFY(catalogue->isEditable(basic));

    // Gives the set of the calling thread, here the GUI thread's. The pointers stay with the set
    // and are not deleted here.
    FilterWorkerSet* set = catalogue->workers();
    FilterWorker* worker = set->worker(id);
    FilterWorker* basicWorker = set->worker(basic);
    // The class is compared before any cast. A failing QCOMPARE returns from the function, so the
    // static_casts below are reached with a worker of the class the row names.
    QCOMPARE(className(worker), workerClass);
    QCOMPARE(className(basicWorker), workerClass);
    // For an id without a worker both pointers are null and therefore equal, so the comparison
    // applies to real workers alone.
    if (worker)
        QVERIFY(worker != basicWorker);
    // The kernel name is what tells the simple workers apart, as their class is the same. Both
    // instances are asked, since each is set up on its own.
    if (!kernel.isEmpty()) {
        QCOMPARE(static_cast<FilterSimpleWorker*>(worker)->kernel(), kernel);
        QCOMPARE(static_cast<FilterSimpleWorker*>(basicWorker)->kernel(), kernel);
    }
}

// The ids without a worker still count as part of the catalogue: they have titles, while asking
// for their worker gives null. Code that walks the titles and uses the workers has to test for
// that.
void TestMacroCatalogue::extrasHaveNoWorker()
{
    MacroFilterContainer* catalogue = MacroFilterContainer::instance();
    QCOMPARE(catalogue->workers()->worker("EXTRA_Object"), nullptr);
    QCOMPARE(catalogue->workers()->worker("EXTRA_Decoration"), nullptr);
    QCOMPARE(catalogue->title("EXTRA_Decoration"), CoLanguage::lookup("decoration/title"));
    // The title ignores the "BASIC_" prefix, so a step reads the same wherever it was recorded.
    QCOMPARE(catalogue->title("BASIC_Vibrance"), catalogue->title("Vibrance"));
    // A literal word and not another lookup, to show that title() returns the text and not the key
    // "filter/vibrance".
    QCOMPARE(catalogue->title("Vibrance"), QStringLiteral("Vibrance"));
    // 122 ids with workers, two instances each.
    QCOMPARE(catalogue->workers()->count(), 246);
    // The table of entries_data() has 125 rows, and each id appears once plain and once with
    // "BASIC_", the EXTRA_ ids included: 125 x 2 = 250. An id added to the catalogue changes this
    // number by two.
    QCOMPARE(catalogue->titleKeys().size(), 250);
}

// The worker of the Color step does not stand alone: it holds another worker registered under the
// name "Color". The test looks inside it, which the class name checked by entries() does not show.
void TestMacroCatalogue::colorHoldsAColorWorkerOfKindTwo()
{
    FilterWorkerSet* set = MacroFilterContainer::instance()->workers();
    // The cast is unchecked and rests on the row for "Color" in entries_data(), which names this
    // class for the plain and the basic id.
    auto* color = static_cast<Filter3DlutManagerWorker*>(set->worker("Color"));
    auto* basicColor = static_cast<Filter3DlutManagerWorker*>(set->worker("BASIC_Color"));
    QCOMPARE(className(color->registeredWorker("Color")), QStringLiteral("FilterColorWorker"));
    QCOMPARE(color->kind("Color"), 2);
    QCOMPARE(basicColor->kind("Color"), 2);
    // Each of the two holds an inner worker of its own. With a shared one, a controller or a cache
    // set through one step would show up in the other.
    QVERIFY(color->registeredWorker("Color") != basicColor->registeredWorker("Color"));
}

// These values are fixed when the catalogue builds its workers and do not show in the class names,
// so entries() would not notice if they changed.
void TestMacroCatalogue::constructorArguments()
{
    FilterWorkerSet* set = MacroFilterContainer::instance()->workers();
    auto* denoise = static_cast<FilterDenoiseWorker*>(set->worker("Denoise"));
    QCOMPARE(denoise->noiseType(), 9);
    QCOMPARE(denoise->target(), 0);
    // Both resize workers are asked, since the plain and the basic instance are built separately
    // and could differ.
    QCOMPARE(static_cast<FilterResizeWorker*>(set->worker("Resize"))->sizePresets(), 0);
    QCOMPARE(static_cast<FilterResizeWorker*>(set->worker("BASIC_Resize"))->sizePresets(), 0);
}

// Maps the name of a basic action to the id its macro step is stored under. Three cases occur: the
// same name, the name with "BASIC_" before it, and two names that share one id. They add up to 9 +
// 7 + 2 = 18 entries, the number basicIds() checks.
void TestMacroCatalogue::basicIds_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("macroId");
    const QStringList same{"AutoColor", "AutoLevel", "AutoContrast", "Sharpen", "Blur", "SmartBlur", "Bloom",
                           "Vignette", "FilmGrain"};
    for (const QString& name : same)
        QTest::newRow(qPrintable(name)) << name << name;
    // These store their step under the prefixed id, which has its own worker instance and is
    // editable whatever its plain twin is.
    for (const char* name : {"Vibrance", "Clarity", "Decolor", "Brighten", "Darken", "Deepen", "LensBlur"})
        QTest::newRow(name) << QString::fromLatin1(name) << QStringLiteral("BASIC_") + QString::fromLatin1(name);
    // Highlight and Shadow are two actions on one step, so the mapping cannot be turned round:
    // "HighlightShadow" does not say which of them was used.
    QTest::newRow("Highlight") << "Highlight" << "HighlightShadow";
    QTest::newRow("Shadow") << "Shadow" << "HighlightShadow";
    // A name that is a valid id of the catalogue need not be a basic action. An empty expectation
    // stands for no entry.
    QTest::newRow("Film is not a basic action") << "Film" << "";
    // "Blur" has an entry and "blur" has none, so names have to be passed on with their case
    // unchanged.
    QTest::newRow("lookups are case-sensitive") << "blur" << "";
}

void TestMacroCatalogue::basicIds()
{
    QFETCH(QString, action);
    QFETCH(QString, macroId);
    MacroFilterContainer* catalogue = MacroFilterContainer::instance();
    QCOMPARE(catalogue->basicMacroId(action), macroId);
    // Repeated for each row, so a lookup that added an entry would be noticed by the next row.
    QCOMPARE(catalogue->basicIds().size(), 18);
}

// entries() checks the ids one by one, but would not see a surplus name in the set. Comparing
// whole sets catches that as well, and turning the keys into a QSet keeps the order in which they
// are listed out of it.
void TestMacroCatalogue::notEditableSetIsExact()
{
    const QVariantMap set = MacroFilterContainer::instance()->notEditable();
    const QStringList keys = set.keys();
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()),
             (QSet<QString>{"Miniature", "ColorEmphasis", "HueReplacement", "WhiteBalance", "Dither", "Lightbeam",
                            "3Dlut", "Crop", "Resize"}));
}

// An unknown name gives an empty title, a null worker and an empty macro id, and counts as
// editable.
void TestMacroCatalogue::unknownIds()
{
    MacroFilterContainer* catalogue = MacroFilterContainer::instance();
    // Counted before the lookups, to be compared afterwards: with QMap, operator[] on a map that
    // is not const inserts the key it is asked for, and a catalogue that grew this way would list
    // steps that do not exist.
    const int titles = catalogue->titleKeys().size();
    QCOMPARE(catalogue->title("NoSuchStep"), QString());
    QCOMPARE(catalogue->workers()->worker("NoSuchStep"), nullptr);
    // Editability works by exclusion: whatever is not among the names set as not editable is
    // editable. That holds for an unknown name, for an empty one, and for "crop", which differs
    // from the listed "Crop" in its case. A caller cannot use isEditable() to learn whether an id
    // exists.
    QVERIFY(catalogue->isEditable("NoSuchStep"));
    QVERIFY(catalogue->isEditable(QString()));
    QVERIFY(catalogue->isEditable("crop"));
    QCOMPARE(catalogue->basicMacroId("NoSuchAction"), QString());
    // Lookups never insert.
    QCOMPARE(catalogue->titleKeys().size(), titles);
    // The same check for the map of the basic actions, which basicMacroId() searched above.
    QCOMPARE(catalogue->basicIds().size(), 18);
}

void TestMacroCatalogue::workerOfAStepRuns()
{
    // Every step's worker draws; without OpenGL (the offscreen platform) the 3D worker hands its
    // source back; a simple worker runs its kernel for real.
    MacroFilterContainer* catalogue = MacroFilterContainer::instance();
    // The GUI thread's set, whose workers outlive this test; whatever is set on them here is taken
    // back before the end.
    FilterWorkerSet* set = catalogue->workers();
    const QVariantMap titles = catalogue->titleKeys();
    // Ids without a worker are passed over by the condition inside the loop, so this goes through
    // the titles without a list of exceptions.
    for (auto it = titles.cbegin(); it != titles.cend(); ++it) {
        if (FilterWorker* worker = set->worker(it.key()))
            QVERIFY2(!worker->isPlaceholder(), qPrintable(it.key()));
    }
    // A small flat picture is enough for an image that has to come back unchanged.
    const QImage source = filled(6, 4);
    QCOMPARE(set->worker("3DObject")->process(source, {}, 0, 100), source);

    // The picture for the kernel has detail, and its sides of 23 and 17 do not divide evenly into
    // bands.
    const QImage picture = generatedPicture(23, 17, 3);
    const QVariantMap parameters{{"hue", 200}, {"saturation", 60}, {"amount", 100}};
    // The expectation comes from running the kernel directly, past the catalogue and the worker.
    // The comparison thus covers what the worker adds: choosing the kernel, handing over the
    // parameters and putting the picture together.
    const QImage expected = runKernelOnAnyBands("Colorize", picture, parameters);
    // Two checks on the expectation itself. If the kernel had failed, two null images would
    // compare as equal; if it had changed nothing, a worker that returns its source would pass.
    QVERIFY(!expected.isNull());
    QVERIFY(expected != picture);
    // Lives on the stack and so ends with this function, while the workers it is given to live on.
    // That is why each use below is followed by setController(nullptr).
    FilterWorkerController controller(3);
    // Vibrance runs its kernel: no amount keeps the picture, an amount changes it.
    FilterWorker* vibrance = set->worker("Vibrance");
    // Set before process() and taken away after the last run, so the worker does not keep a
    // pointer to an object that is gone.
    vibrance->setController(&controller);
    QCOMPARE(vibrance->process(source, {}, 0, 100), source);
    QVERIFY(vibrance->process(source, {{"amount", 60}}, 0, 100) != source);
    vibrance->setController(nullptr);
    // Both ids are compared with one picture, as they name the same kernel and get the same
    // parameters.
    for (const char* id : {"Colorize", "RemoveColorCast"}) {
        FilterWorker* worker = set->worker(id);
        worker->setController(&controller);
        const QImage result = worker->process(picture, parameters, 0, 100);
        // The controller is taken away before the comparison, because a failing QCOMPARE leaves
        // the function at once and the line would not be reached after it.
        worker->setController(nullptr);
        QCOMPARE(result, expected);
    }
}

// A worker carries state, such as its controller and its cache, so two threads must not use the
// same one. workers() therefore answers by the calling thread: the same set for each call from one
// thread, another set for another thread.
void TestMacroCatalogue::eachThreadHasItsOwnWorkers()
{
    MacroFilterContainer* catalogue = MacroFilterContainer::instance();
    FilterWorkerSet* gui = catalogue->workers();
    QCOMPARE(catalogue->workers(), gui);

    // Written by the threads through references and read here once both have ended.
    FilterWorkerSet* first = nullptr;
    FilterWorkerSet* again = nullptr;
    FilterWorkerSet* other = nullptr;
    // The thread asks twice, to show that the second call returns the existing set and does not
    // build a new one. The lambda refers to local variables, so the function has to wait for the
    // thread before it returns.
    std::unique_ptr<QThread> batch(QThread::create([&]() {
        first = catalogue->workers();
        again = catalogue->workers();
    }));
    std::unique_ptr<QThread> second(QThread::create([&]() { other = catalogue->workers(); }));
    batch->start();
    second->start();
    // wait() has a limit of 20 seconds, so a deadlock between the two threads building their sets
    // fails the test and does not hang it. A thread that has finished still has its QThread
    // object, which keeps its set available for the checks below.
    QVERIFY(batch->wait(20000));
    QVERIFY(second->wait(20000));
    // Tested before the sets are used, as the lines below call worker() on them.
    QVERIFY(first && other);
    QCOMPARE(again, first);
    QVERIFY(first != gui);
    QVERIFY(other != gui && other != first);
    // No worker instance is shared between the sets.
    for (const char* id : {"Blur", "BASIC_Blur", "Colorize", "Color", "Denoise", "Swirl"}) {
        // A std::set drops duplicates, so three entries mean three different workers. One shared
        // between two of the sets would leave two. The ids cover plain and basic, a simple worker,
        // and "Color", which holds another worker inside.
        std::set<FilterWorker*> distinct{gui->worker(id), first->worker(id), other->worker(id)};
        QCOMPARE(int(distinct.size()), 3);
        // Different instances, but of the same class: each thread's set is built from the same
        // table.
        QCOMPARE(className(first->worker(id)), className(gui->worker(id)));
    }
    // A thread's set goes with its thread object; the GUI set stays.
    batch.reset();
    // From here on "first" and "other" must not be used any more, since their sets go with the
    // thread objects.
    second.reset();
    // The GUI set is the same object as at the start and still hands out workers, so the end of
    // other threads did not touch it.
    QCOMPARE(catalogue->workers(), gui);
    QVERIFY(gui->worker("Blur"));
}

// A slot is named either by a word or by a number. The "slotIndex" column holds it as given, and
// "key" as the text under which the check box is filed.
void TestMacroCatalogue::stepRow_data()
{
    QTest::addColumn<QVariant>("slotIndex");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("macroId");
    QTest::addColumn<bool>("state");
    QTest::addColumn<QString>("text");

    // The expected text is looked up when the rows are built, which works because initTestCase()
    // has loaded the language by then.
    QTest::newRow("string slot \"decoration\"") << QVariant("decoration") << "decoration" << "EXTRA_Decoration"
                                                << true << CoLanguage::lookup("decoration/title");
    QTest::newRow("int slot 3") << QVariant(3) << "3" << "Vibrance" << false << "Vibrance";
    // A step whose id the catalogue does not know still gets a row and a check box, with an empty
    // text; nothing is refused.
    QTest::newRow("unknown id has no text") << QVariant(12) << "12" << "NoSuchStep" << true << "";
}

// Checks that createStepRow() puts a row into the layout, enters its check box into the caller's
// map, and returns the frame and the check box.
void TestMacroCatalogue::stepRow()
{
    QFETCH(QVariant, slotIndex);
    QFETCH(QString, key);
    QFETCH(QString, macroId);
    QFETCH(bool, state);
    QFETCH(QString, text);

    // The owner is on the stack, and the widgets become its children, so they are deleted with it.
    // The pointers read below are valid until this function ends.
    QWidget owner;
    auto* layout = new QVBoxLayout(&owner);
    // Passed by address and filled by the call. A caller that makes several rows hands in the same
    // map and later finds each check box by its slot.
    QVariantMap checkBoxes;
    const QVariantMap row =
            MacroFilterContainer::instance()->createStepRow(layout, &checkBoxes, macroId, slotIndex, state);
    // Both widgets come as void* inside a QVariant, so these casts are not checked by anything.
    // The null test below catches an absent entry, while a pointer of another type would go
    // unnoticed until it is used.
    auto* frame = static_cast<QFrame*>(row.value("frame").value<void*>());
    auto* checkBox = static_cast<QCheckBox*>(row.value("checkBox").value<void*>());
    QVERIFY(frame && checkBox);
    QCOMPARE(frame->objectName(), QStringLiteral("row"));
    // The layout belongs to the owner, so a frame added to it has to have become the owner's
    // child, which is what deletes it in the end.
    QCOMPARE(frame->parentWidget(), &owner);
    QCOMPARE(layout->indexOf(frame), 0);
    // The left part of the row is a stack that can show other widgets as well; here the check box
    // has to be the one in front.
    auto* leftBox = frame->findChild<QStackedWidget*>("leftBox");
    QVERIFY(leftBox);
    QCOMPARE(leftBox->currentWidget(), static_cast<QWidget*>(checkBox));
    QCOMPARE(checkBox->isChecked(), state);
    QCOMPARE(checkBox->text(), text);
    // The property keeps the slot with its type, so 3 stays a number, while the map files the same
    // check box under the text "3". Code that goes from a check box back to its slot should read
    // the property and not parse the key.
    QCOMPARE(checkBox->property("_slotIndex"), slotIndex);
    // Comparing all keys, and not just asking for one, shows that a single entry was added.
    QCOMPARE(checkBoxes.keys(), QStringList{key});
    QCOMPARE(checkBoxes.value(key).value<void*>(), static_cast<void*>(checkBox));
}

// The "size" column is the target, "bitmapSize" the picture expected in it, and "sizeValue" what
// is expected under the key "size". An invalid "sizeValue" marks the rows whose map must come back
// as it was; their "bitmapSize" is not looked at.
void TestMacroCatalogue::fitBitmapImage_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("bitmapSize");
    QTest::addColumn<QVariant>("sizeValue");

    // The picture grows by the smaller of the two factors: 800/400 = 2 and 800/300 = 2.67, so 2
    // applies and 400x300 becomes 800x600. The key "size" holds the target of 800x800 and not the
    // size of the scaled picture.
    QTest::newRow("400x300 to 800x800 becomes 800x600, size 800x800")
            << QVariantMap{{"bitmapImage", filled(400, 300)}, {"opacity", 50}} << QSize(800, 800) << QSize(800, 600)
            << QVariant(QSize(800, 800));
    // The factors are 200/40 = 5 and 30/30 = 1, so the smaller one leaves the picture at 40x30.
    // The target is recorded all the same, because it differs from the picture's size.
    QTest::newRow("wider target keeps the aspect") << QVariantMap{{"bitmapImage", filled(40, 30)}} << QSize(200, 30)
                                                   << QSize(40, 30) << QVariant(QSize(200, 30));
    // Without a picture there is nothing to fit, and no "size" is added either.
    QTest::newRow("missing bitmap leaves the map") << QVariantMap{{"opacity", 50}} << QSize(800, 800) << QSize()
                                                   << QVariant();
    QTest::newRow("null bitmap leaves the map") << QVariantMap{{"bitmapImage", QImage()}} << QSize(800, 800) << QSize()
                                                << QVariant();
    // When the target equals the picture's size, the map stays without a "size". A reader
    // therefore cannot expect the key after every call.
    QTest::newRow("same size leaves the map") << QVariantMap{{"bitmapImage", filled(800, 800)}} << QSize(800, 800)
                                              << QSize(800, 800) << QVariant();
    // A number where an image belongs is carried through unchanged instead of being replaced by a
    // null image.
    QTest::newRow("a value that is no image leaves the map") << QVariantMap{{"bitmapImage", 17}} << QSize(8, 8)
                                                             << QSize() << QVariant();
}

void TestMacroCatalogue::fitBitmapImage()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QSize, size);
    QFETCH(QSize, bitmapSize);
    QFETCH(QVariant, sizeValue);

    // The result is a map of its own; the parameters passed in are needed unchanged for the
    // comparisons below.
    const QVariantMap fitted = MACRO::fitBitmapImage(parameters, size);
    // A key that is absent gives an invalid QVariant, which is what the rows for an unchanged map
    // expect, so one line serves both kinds of row.
    QCOMPARE(fitted.value("size"), sizeValue);
    QCOMPARE(fitted.value("opacity"), parameters.value("opacity"));
    // Here the whole map is compared, pictures included, which also shows that no other key was
    // added or lost.
    if (!sizeValue.isValid()) {
        QCOMPARE(fitted, parameters);
        return;
    }
    const QImage bitmap = fitted.value("bitmapImage").value<QImage>();
    QCOMPARE(bitmap.size(), bitmapSize);
    // The pixel in the middle lies away from the edges, where scaling could mix in something else.
    // It shows that the picture was scaled and not replaced by an empty one of the right size.
    QCOMPARE(bitmap.pixel(bitmap.width() / 2, bitmap.height() / 2), 0xff336699u);
}

// Three rows for each id with a worker: no parameters at all, all numbers far above any range, and
// all numbers far below. The ids with "BASIC_" are included, as each has its own worker.
void TestMacroCatalogue::storedStepsKeepThePhoto_data()
{
    QTest::addColumn<QString>("macroId");
    QTest::addColumn<QVariantMap>("parameters");
    MacroFilterContainer* catalogue = MacroFilterContainer::instance();
    // The pages are created on this editor's drawing area, so it has to live until the last page
    // of the loop is gone.
    PageEditor editor(generatedPicture(96, 72, 5));
    const QStringList ids = catalogue->titleKeys().keys();
    for (const QString& id : ids) {
        FilterWorker* worker = catalogue->workers()->worker(id);
        if (!worker)
            continue;
        // The keys a step of the id stores: its page's, else its presets'.
        const QString plain = id.startsWith(QLatin1String("BASIC_")) ? id.mid(6) : id;
        // The presets come first and the page's values are laid over them, so the page wins where
        // both have a key, and a key that one of them lacks is still there.
        QVariantMap keys = worker->presetProperty().parameters();
        // The factory gets the id without its prefix, so a basic step is tested with the keys of
        // the plain step's page. It may return null, in which case the presets are all there is.
        std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(plain, editor.area, editor.area));
        if (page) {
            const QVariantMap built = page->buildActionProperty(false).parameters();
            for (auto it = built.cbegin(); it != built.cend(); ++it)
                keys.insert(it.key(), it.value());
        }
        // The empty map is the step as someone might type it with nothing but its id. The worker
        // then has to get by with its defaults, or prepareStep() has to refuse the step with a
        // reason.
        QTest::addRow("%s without parameters", qPrintable(id)) << id << QVariantMap();
        QTest::addRow("%s at 1e6", qPrintable(id)) << id << withNumbers(keys, 1e6);
        QTest::addRow("%s at -1e6", qPrintable(id)) << id << withNumbers(keys, -1e6);
    }
    QTest::newRow("Perspective tilted 30") << QStringLiteral("Perspective")
                                           << QVariantMap{{"perspectiveX", 30.0}, {"perspectiveY", 0.0}, {"size", 0.0}, {"angle", 0}};
    // The cut panel's action: a band of rows and the edge shape drawn along it.
    const QVariantMap cut{{"type", 1},
                          {"orgRect", QRect(0, 0, 96, 72)},
                          {"path", EditorCutPanel::shapeFolder() + QStringLiteral("/edges/scissor-line.svg")},
                          {"baseline", 100},
                          {"distance", 10.0},
                          {"scale", 100.0},
                          {"parameters", QVariantMap{{"rect", QRectF(-48, -36, 96, 72)},
                                                     {"center", QPointF(48, 36)},
                                                     {"bottomPoint", 5.0},
                                                     {"topPoint", -3.0},
                                                     {"rightPoint", 5.0},
                                                     {"leftPoint", -5.0}}}};
    QTest::newRow("Cut as the panel makes it") << QStringLiteral("Cut") << cut;
    QTest::newRow("Cut at 1e6") << QStringLiteral("BASIC_Cut") << withNumbers(cut, 1e6);
    QTest::newRow("Cut at -1e6") << QStringLiteral("Cut") << withNumbers(cut, -1e6);
    // The edge shape's path is left out while everything else stays, as a step might look that was
    // edited by hand.
    QVariantMap partial = cut;
    partial.remove("path");
    QTest::newRow("Cut without its shape") << QStringLiteral("Cut") << partial;
}

// A stored step replayed as the macro players replay it: its parameters clamped to the
// page's ranges or the step refused, never a crash and never a blank picture for a photo.
void TestMacroCatalogue::storedStepsKeepThePhoto()
{
    // A row can end well in several ways: the step is refused with a reason, the worker gives a
    // null picture, or the result is a picture that is not of one single colour. What fails is a
    // flat picture outside the cases named further down.
    QFETCH(QString, macroId);
    QFETCH(QVariantMap, parameters);
    MacroFilterContainer* catalogue = MacroFilterContainer::instance();
    FilterWorker* worker = catalogue->workers()->worker(macroId);
    // The rows were made from ids with a worker, so null here means that the catalogue changed
    // between building the rows and running them.
    QVERIFY(worker);
    ActionProperty step(macroId, parameters);
    // The id is set as the macro id too, because prepareStep() gets nothing but the step and has
    // to know which rows of its tables apply.
    step.setMacroId(macroId);
    QString refusal;
    // The step is passed by address and changed in place: after the call its numbers are the ones
    // held to the ranges. That is why the lines below read step.parameters() and not the fetched
    // parameters. A refusal without a text would leave the user with no reason, so it fails.
    if (!catalogue->prepareStep(&step, &refusal)) {
        QVERIFY(!refusal.isEmpty());
        return;
    }
    // Large enough that a page's widest blur or coarsest cells still leave some variation.
    const QImage source = generatedPicture(96, 72, 5);
    FilterWorkerController controller(2);
    // The worker is the same object for all rows of an id, and what it kept from the previous
    // row's parameters must not enter this result.
    worker->resetCache(QVariant());
    worker->setController(&controller);
    // Some work on the picture comes before the filter itself. If it gives a null image, process()
    // is not called, and the row ends like one whose worker made no picture.
    const QImage prepared = worker->prepareSource(source);
    const QImage result = prepared.isNull() ? QImage() : worker->process(prepared, step.parameters(), 0, 100);
    // The controller is a local object, so the worker has to let go of it before any of the
    // returns below.
    worker->setController(nullptr);
    // A null picture means that the step is left out and the photo stays as it is, which is a good
    // outcome here.
    if (result.isNull())
        return;
    // Where a page's own range end makes a flat picture, that is the filter's result: no
    // opacity at all (the photo's, its gradient's or the photo's over a matte), or a spotlight
    // with neither diffuse, ambient nor specular light. The light emboss lights the relief of
    // the picture's outline, which an opaque photo does not have.
    const QString plain = macroId.startsWith(QLatin1String("BASIC_")) ? macroId.mid(6) : macroId;
    // The conditions read the step after prepareStep(), so a value of -1e6 that was held to a
    // lower end of 0 counts as 0. A key that is absent reads as 0 as well.
    const bool none = (plain == QLatin1String("Opacity") || plain == QLatin1String("Matte")) &&
                      step.value("opacity").toDouble() == 0;
    const bool clear = plain == QLatin1String("GradientOpacity") && step.value("alpha").toDouble() == 0;
    const bool dark = plain == QLatin1String("Lightbeam") && step.value("diffuse").toDouble() == 0 &&
                      step.value("ambient").toDouble() == 0 && step.value("specular").toDouble() == 0;
    // The first pixel being opaque is taken as the sign that the result has no outline to light.
    const bool relief = plain == QLatin1String("LightEmboss") && qAlpha(result.pixel(0, 0)) == 255;
    if (none || clear || dark || relief)
        return;
    // The parameters as played, after the ranges were applied, go into the failure text. The
    // fetched ones would show 1e6 and not the value that made the picture flat.
    QString played;
    QDebug(&played) << step.parameters();
    // More than one colour is the whole demand: the test does not judge what a filter should look
    // like, just that the photo was not wiped out.
    QVERIFY2(TestSupport::distinctColours(result, 1) > 1, qPrintable(QString("%1: %2 x %3 of %4 from %5").arg(macroId).arg(result.width())
                                              .arg(result.height()).arg(result.pixel(0, 0), 8, 16).arg(played)));
}

namespace {

// The keys a step of the id stores, as its page builds it (else as its presets keep it).
QVariantMap storedKeys(const QString& id, PageEditor& editor)
{
    // Builds a complete step that can play, as the starting point from which keys are taken away
    // one at a time. A step that did not play as a whole would say nothing about the key left out.
    MacroFilterContainer* catalogue = MacroFilterContainer::instance();
    FilterWorker* worker = catalogue->workers()->worker(id);
    QVariantMap keys = worker ? worker->presetProperty().parameters() : QVariantMap();
    std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(id, editor.area, editor.area));
    if (page) {
        // Laid over the presets, so the page's values win where both have the key.
        const QVariantMap built = page->buildActionProperty(false).parameters();
        for (auto it = built.cbegin(); it != built.cend(); ++it)
            keys.insert(it.key(), it.value());
    }
    // Taken out before the rows are made, so there is no row that leaves out the mask, and it does
    // not take part in the picture.
    keys.remove(QStringLiteral("mask"));
    // What the page holds before it is shown: a text to draw, a size to resize to.
    if (id == QLatin1String("TypeMask") && keys.value(QStringLiteral("text")).toString().isEmpty())
        keys.insert(QStringLiteral("text"), QStringLiteral("DMX"));
    // An empty size would give a picture with no pixels; the value set here is half of the 64x48
    // photo the step is played on.
    if (id == QLatin1String("Resize") && keys.value(QStringLiteral("size")).toSize().isEmpty())
        keys.insert(QStringLiteral("size"), QSize(32, 24));
    // The miniature's focus as its item lays it on the photo: a band across its middle.
    if (id == QLatin1String("Miniature"))
        keys.insert(QStringLiteral("miniatureParameters"),
                    QVariantMap{{"mode", "shape"}, {"inverted", false}, {"size", QSize(64, 48)},
                                {"shapeParameters", QVariantMap{{"mode", 1}, {"center", QPointF(32, 24)},
                                                                {"innerPoint", 4.0}, {"outerPoint", 12.0},
                                                                {"angle", 0.0}, {"inverted", false},
                                                                {"rect", QRectF(0, 0, 64, 48)}}}});
    // A choice the page or the quick menu writes and the preset does not: its first word.
    const QVariantMap choices = MacroFilterContainer::instance()->stepChoices(id);
    // Paths with a slash are skipped, since inserting one would make an outer key with a slash in
    // its name and not a key in the inner map. A key that is already there keeps its word.
    for (auto it = choices.cbegin(); it != choices.cend(); ++it) {
        const QStringList words = it.value().toStringList();
        if (!it.key().contains(QLatin1Char('/')) && !keys.contains(it.key()) && !words.isEmpty())
            keys.insert(it.key(), words.first());
    }
    // Has to come after the loop over the choices, as "mode" may have been filled in there. In the
    // mode "Film" the step also needs a film to apply, so an empty path is given one; in the other
    // modes it is left alone.
    if ((id == QLatin1String("Film") || id == QLatin1String("Light")) &&
        keys.value(QStringLiteral("mode")).toString() == QLatin1String("Film") &&
        keys.value(QStringLiteral("path")).toString().isEmpty())
        keys.insert(QStringLiteral("path"), QStringLiteral("@Cinema"));
    return keys;
}

// An opaque photo of smooth ramps, as a photo is: a step that flattens it shows.
QImage rampPhoto(int w, int h)
{
    // Red rises from left to right, green from top to bottom, and blue falls along the diagonal,
    // so neighbouring pixels differ in small steps and each channel has its own direction. At
    // 64x48 the last pixel is 40 + 177 = 217, 30 + 186 = 216 and 200 - 147 = 53, so nothing runs
    // over the range of a byte. qRgb() sets alpha to 255.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(40 + x * 180 / w, 30 + y * 190 / h, 200 - (x + y) * 150 / (w + h)));
    return image;
}

// A stored step played as the players play it: the item check, the step made fit, the worker
// run on the photo. The picture, or null with why the step is left out.
QImage playedStep(const QString& id, const QVariantMap& parameters, const QImage& photo, QString* why)
{
    // Expects an id that has a worker, since the worker is used without a test. A null picture
    // comes with a text in *why, and everyKeyLeftOutOfAStoredStepPlaysOrIsNamed() searches that
    // text for the name of the key.
    MacroFilterContainer* catalogue = MacroFilterContainer::instance();
    FilterWorker* worker = catalogue->workers()->worker(id);
    ActionProperty step(id, parameters);
    step.setMacroId(id);
    *why = catalogue->missingItem(step);
    // The order matters for the text: an item that cannot be found is reported by missingItem(),
    // and prepareStep() is then not called, so it cannot put another reason in its place.
    if (!why->isEmpty() || !catalogue->prepareStep(&step, why))
        return QImage();
    FilterWorkerController controller(2);
    // The cache is dropped before the run and again after it. The test plays the whole step and
    // then the reduced one on the same photo and the same worker, so a kept result of the first
    // could pass for that of the second.
    worker->resetCache(QVariant());
    worker->setController(&controller);
    const QImage prepared = worker->prepareSource(photo);
    const QImage result = prepared.isNull() ? QImage() : worker->process(prepared, step.parameters(), 0, 100);
    worker->setController(nullptr);
    worker->resetCache(QVariant());
    // This text names no key. A step that lost a key and simply gives no picture therefore fails
    // the test, where a refusal by name would pass.
    if (result.isNull())
        *why = QStringLiteral("made no picture");
    return result;
}

} // namespace

// One row for each key of each plain id, inner keys and whole inner maps included. The complete
// step is carried in each row next to the path, so the test can play both versions and compare
// them.
void TestMacroCatalogue::everyKeyLeftOutOfAStoredStepPlaysOrIsNamed_data()
{
    QTest::addColumn<QString>("macroId");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("path");
    MacroFilterContainer* catalogue = MacroFilterContainer::instance();
    // Has the size of the photo used by the test, so positions that a page takes from its picture
    // fit the photo too.
    PageEditor editor(generatedPicture(64, 48, 5));
    for (const QString& id : catalogue->titleKeys().keys()) {
        // The basic ids are skipped because storedKeys() would give them the keys of the same
        // pages again, and the EXTRA_ ids because playedStep() needs a worker.
        if (id.startsWith(QLatin1String("BASIC_")) || !catalogue->workers()->worker(id))
            continue;
        const QVariantMap keys = storedKeys(id, editor);
        QStringList paths;
        // The paths come from the step itself and not from the catalogue's tables, so a key
        // without a row in any table is tried as well.
        keyPaths(keys, QString(), &paths);
        for (const QString& path : qAsConst(paths))
            QTest::addRow("%s without %s", qPrintable(id), qPrintable(path)) << id << keys << path;
    }
}

// A step written by hand or by another version lacks a key: it plays as a picture that is not
// flat, and not as the photo unchanged for lack of the word of a choice, where the whole step
// plays so; or it is left out and named with that key.
void TestMacroCatalogue::everyKeyLeftOutOfAStoredStepPlaysOrIsNamed()
{
    // The full step sets the standard for the reduced one: where the full step gives a flat
    // picture or the photo unchanged, the reduced one may do so too.
    QFETCH(QString, macroId);
    QFETCH(QVariantMap, stored);
    QFETCH(QString, path);
    const QImage photo = rampPhoto(64, 48);
    QString whole;
    // The text goes to "whole" and not to "why", so a reason from the full step cannot be taken
    // for one from the reduced step.
    const QImage full = playedStep(macroId, stored, photo, &whole);
    // Removes the key from each entry of a list on the way, so that a second entry that still has
    // it cannot hide its absence.
    const QVariantMap parameters = withoutKey(stored, path.split(QLatin1Char('/'))).toMap();
    QString why;
    const QImage result = playedStep(macroId, parameters, photo, &why);
    // Where the whole step is left out here (a model, a camera this machine lacks), a key less
    // never makes it play.
    if (full.isNull()) {
        // A full step that needs something this machine lacks is left out, and the reduced one has
        // to be left out too: losing a key must not lift the reason for a refusal.
        QVERIFY2(result.isNull(), qPrintable(whole));
        return;
    }
    // Measured once on the full picture, and used below to excuse a flat result that the complete
    // step gives as well.
    const bool fullFlat = TestSupport::distinctColours(full, 1) <= 1;
    if (result.isNull()) {
        // Named with the key, or a key inside the map that is gone.
        QVERIFY2(why.contains(QStringLiteral("\"%1\"").arg(path)) || why.contains(QStringLiteral("\"%1/").arg(path)),
                 qPrintable(why));
        return;
    }
    // Holds the parameters without the key, for the failure texts of the two checks below.
    QString played;
    QDebug(&played) << parameters;
    // A picture one pixel wide or high counts as flat whatever its colours, as a photo has not
    // survived in it.
    const bool flat = result.width() <= 1 || result.height() <= 1 || TestSupport::distinctColours(result, 1) <= 1;
    QVERIFY2(!flat || fullFlat, qPrintable(QStringLiteral("flat %1 from %2").arg(result.pixel(0, 0), 8, 16).arg(played)));
    // A choice's word gone: the photo comes back as if the step had played.
    const QVariantMap choices = MacroFilterContainer::instance()->stepChoices(macroId);
    // True when the key left out is itself a choice, or a map that holds one. For Hdr's row
    // "tonemap/type", leaving out "tonemap" counts just like leaving out "tonemap/type".
    bool choice = false;
    for (auto it = choices.cbegin(); it != choices.cend(); ++it)
        choice = choice || it.key() == path || it.key().startsWith(path + QLatin1Char('/'));
    // Both pictures are brought to one format first, so that a result stored in another format
    // than the photo is compared by its pixels.
    const auto same = [](const QImage& a, const QImage& b) {
        return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
    };
    // Applies to choices alone: without a number a step may well do nothing, but a step that has
    // lost the word for what to do must say so and not hand back the photo. If the full step
    // leaves the photo unchanged too, there is nothing to tell apart.
    QVERIFY2(!choice || same(full, photo) || !same(result, photo),
             qPrintable(QStringLiteral("the photo unchanged from ") + played));
}

// The ranges a stored step is held to are its page's: every number a page's sliders and
// choices move has its row, at the controls' own ends, for every id of the catalogue; every
// other value its presets and page store has a row of its kind. With
// DMX_PRINT_RANGES set the rows the pages give are printed, to write the table from.
void TestMacroCatalogue::everyStoredNumberIsHeldToItsControl()
{
    // Works in three parts and collects the differences of all of them: the property pages of each
    // id, the tool panels opened on a photo, and the two panels with an angle box. At the end it
    // looks the other way, for rows that belong to no id.
    MacroFilterContainer* catalogue = MacroFilterContainer::instance();
    PageEditor editor(generatedPicture(96, 72, 5));
    // Filled over the whole run and tested at the end. A QVERIFY inside the loops would stop at
    // the first difference, and the table would have to be mended one row at a time.
    QStringList missing, wrong, rows;
    const QStringList ids = catalogue->titleKeys().keys();
    const QStringList ranged = catalogue->rangedIds();
    int probed = 0;
    // Every number the page stores has a row, at the ends its controls give.
    const auto compare = [&](const QString& id, const QMap<QString, std::pair<double, double>>& ranges,
                             const QStringList& stored) {
        // Compares the catalogue's rows for one id with what was found on the page: "stored" holds
        // every path that needs a row, and "ranges" the paths whose ends are known because a
        // control moved them.
        const QVariantMap table = catalogue->stepRanges(id);
        // Every number the page stores is held to something, if only to being a number.
        for (const QString& key : stored) {
            if (!table.contains(key))
                wrong << QStringLiteral("%1 %2: stored by the page, no range").arg(id, key);
        }
        // The row for this id in the notation of an initialiser list, made from the page's ends
        // and not from the table's.
        QStringList row;
        // Wider than the sliders only where the page stores more: the threshold's automatic -1
        // (a check box), the matte's margins, whose upper end follows the picture.
        const auto same = [&id](double kept, double page, const QString& key, bool upper) {
            // For the threshold the lower end is the exception and for the matte's margins the
            // upper one. Their other ends, and all the other numbers, have to match the controls.
            const bool wider = (id == QLatin1String("Threshold") && key == QLatin1String("threshold") && !upper) ||
                               (id == QLatin1String("Matte") && key.startsWith(QLatin1String("margin")) && upper);
            // An exception may be wider than the page but not narrower. With a slider from 0 to
            // 255, a lower end of -1 passes and a lower end of 5 does not, since it would cut
            // values the slider can store.
            if (wider && (upper ? kept >= page : kept <= page))
                return true;
            // Equal within one part in a million of the page's end, and within 1e-6 for ends
            // smaller than 1. An end of 20000 may thus differ by 0.02, which covers rounding on
            // the way through the controls without hiding a different limit.
            return std::abs(kept - page) <= 1e-6 * std::max(1.0, std::abs(page));
        };
        for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
            row << QStringLiteral("{\"%1\", %2, %3}").arg(it.key()).arg(it->first, 0, 'g', 10).arg(it->second, 0, 'g', 10);
            // A path without a row gives an empty list, and the test for two entries then reports
            // it before either end is read.
            const QVariantList kept = table.value(it.key()).toList();
            if (kept.size() != 2)
                wrong << QStringLiteral("%1 %2: no range (page %3..%4)").arg(id, it.key()).arg(it->first).arg(it->second);
            else if (!same(kept.at(0).toDouble(), it->first, it.key(), false) ||
                     !same(kept.at(1).toDouble(), it->second, it.key(), true))
                wrong << QStringLiteral("%1 %2: %3..%4, the page %5..%6")
                                 .arg(id, it.key()).arg(kept.at(0).toDouble()).arg(kept.at(1).toDouble())
                                 .arg(it->first).arg(it->second);
        }
        // One line for each id, gathered whether it matched or not, so the printed table is
        // complete.
        rows << QStringLiteral("{\"%1\", {%2}},").arg(id, row.join(QStringLiteral(", ")));
    };
    for (const QString& id : ids) {
        if (id.startsWith(QLatin1String("BASIC_")))
            continue;
        // Each plain id needs an entry among the ranged ones, the EXTRA_ ids included. An id
        // without numbers needs it too, which keeps "has none" apart from "was forgotten".
        if (!ranged.contains(id))
            missing << id + QStringLiteral(": no row");
        // The kinds of the values its step stores, as its presets and its page store them.
        FilterWorker* worker = catalogue->workers()->worker(id);
        // An id without a worker starts from an empty map, as it has no presets to ask.
        QVariantMap values = worker ? worker->presetProperty().parameters() : QVariantMap();
        std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(id, editor.area, editor.area));
        if (page) {
            const QVariantMap built = page->buildActionProperty(false).parameters();
            for (auto it = built.cbegin(); it != built.cend(); ++it)
                values.insert(it.key(), it.value());
        }
        // Done before the test for a page, so the presets of an id that has no page are checked as
        // well.
        wrong << kindsAgainstTable(id, values);
        if (!page)
            continue;
        // Counted for the check at the end, which guards against a factory that has stopped making
        // pages.
        ++probed;
        const QMap<QString, std::pair<double, double>> ranges = probedRanges(page.get());
        // Read after the probe, which has put the controls back, and before the page is destroyed
        // in the next line. Both results are copies and do not need the page any more.
        const QStringList stored = numbersOf(page.get()).keys();
        page.reset();
        compare(id, ranges, stored);
    }
    // The tool panels' steps, opened from the side menu on a photo as a user opens them: their
    // sliders, choices and shape buttons, and their points, which no control sets.
    EditorPageFixture tools(generatedPicture(96, 72, 5));
    for (const char* tool : {"3DObject", "3DPlane", "Transform", "Warp"}) {
        const QString id = QString::fromLatin1(tool);
        // Sends the signal that the side menu sends for a click, so the panel opens along the same
        // path as in the program.
        emit tools.area()->sideFrame()->menuSelected(id, QString());
        EditorPanel* panel = EditorPanel::visiblePanel();
        QVERIFY2(panel, tool);
        // Each type of panel keeps its action in another place, and this hides the difference from
        // probedRanges(). It is called again after each move and so has to read the present state
        // and not a copy made once.
        const std::function<QVariantMap()> built = [panel]() {
            if (auto* object = qobject_cast<Editor3DPanel*>(panel))
                return object->currentAction().parameters();
            if (auto* plane = qobject_cast<Editor3DCurlPanel*>(panel))
                return plane->workingAction().parameters();
            // Apply builds the transform action again from the band as it is then.
            if (auto* transform = qobject_cast<EditorTransformPanelBase*>(panel)) {
                // The stored action can lag behind the band on the preview, so its
                // "transformParameters" are replaced by the preview's. An action that is still
                // empty stays empty, because the wait below takes that as the sign that the panel
                // is not ready.
                QVariantMap parameters = transform->workingAction().parameters();
                if (!parameters.isEmpty())
                    parameters.insert(QStringLiteral("transformParameters"),
                                      transform->preview()->parameters().value(QStringLiteral("transformParameters")));
                return parameters;
            }
            // A panel of any other type gives an empty map, so the wait below runs out and the
            // test fails with the tool's name.
            return QVariantMap();
        };
        // Waits with the event loop running, since a panel may fill in its action after it has
        // been shown.
        QTRY_VERIFY2(!built().isEmpty(), tool);
        // With true, the shape and type buttons are chosen as well. The sliders are then moved
        // under each shape, which matters where a shape brings limits of its own.
        const QMap<QString, std::pair<double, double>> ranges = probedRanges(panel, built, true);
        QMap<QString, QList<double>> numbers;
        // Filled through the free function, since the page overload builds its step with
        // buildActionProperty(), which a tool panel does not offer here.
        numbersOf(built(), QString(), &numbers);
        QStringList stored = numbers.keys();
        // Appended to the paths of the numbers, so compare() asks for a row for each point too.
        pointsOf(built(), QString(), &stored);
        wrong << kindsAgainstTable(id, built());
        // The warp panel's type is fixed: what it stores lies in its row as well.
        QVERIFY2(!ranges.isEmpty() || id == QLatin1String("Warp"), tool);
        compare(id, ranges, stored);
        const QVariantMap table = catalogue->stepRanges(id);
        // A check that does not depend on the probe: the values the panel stores at rest have to
        // lie within their rows. It covers numbers that no control moves, for which no ends are
        // known to compare with.
        for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
            const QVariantList kept = table.value(it.key()).toList();
            for (double value : it.value()) {
                if (kept.size() == 2 && (value < kept.at(0).toDouble() || value > kept.at(1).toDouble()))
                    wrong << QStringLiteral("%1 %2: stores %3 outside its row").arg(id, it.key()).arg(value);
            }
        }
        panel->reject();
        // The next round asks for the visible panel. If this one were still open, it could be
        // taken for the next tool's panel, so the loop waits until it is gone; the pointer is
        // compared here and not followed.
        QTRY_VERIFY(EditorPanel::visiblePanel() != panel);
    }
    if (qEnvironmentVariableIsSet("DMX_PRINT_RANGES"))
        qInfo("%s", qPrintable(rows.join(QLatin1Char('\n'))));
    // The panels' steps: the turn their angle boxes give.
    QWidget host;
    // These panels are made directly, without an editor, because nothing but the limits of their
    // angle boxes is read.
    EditorRotatePanel rotate(&host, QMargins());
    EditorStraightenPanel straighten(&host, QMargins());
    const std::pair<const char*, CoSliderBox*> panels[] = {{"Rotate", rotate.angleBox()}, {"Straighten", straighten.angleBox()}};
    for (const auto& panel : panels) {
        const QVariantList kept = catalogue->stepRanges(QString::fromLatin1(panel.first)).value("angle").toList();
        // Compared exactly and without a tolerance: the row has to hold the very numbers that the
        // box gives.
        QCOMPARE(kept, (QVariantList{panel.second->minimum(), panel.second->maximum()}));
    }
    // The other direction: an id that was renamed or removed leaves its old rows behind, and no
    // loop over the catalogue's ids would come across them.
    for (const QString& id : ranged) {
        if (!ids.contains(id))
            missing << id + QStringLiteral(": a row for no id of the catalogue");
    }
    // Without this, a factory that returned null for every id would leave nothing to compare, and
    // the test would pass.
    QVERIFY(probed > 90);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// Each row expects one of two outcomes. Either the step is accepted, and "path" and "held" say
// where to look and what to find there, or it is refused, and "refused" names the key. An empty
// "kind" then stands for the message that a number was expected.
void TestMacroCatalogue::stepsAreHeldInListsAndNamedWhenWrong_data()
{
    QTest::addColumn<QString>("macroId");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariant>("held");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("kind"); // of the value refused: none for a number
    // Wraps values as the Color step stores them: a "filterList" with one entry, whose "id" is
    // "Color" and whose "parameters" are the values.
    const auto colour = [](const QVariantMap& values) {
        return QVariantMap{{"filterList", QVariantList{QVariantMap{{"id", "Color"}, {"parameters", values}}}}};
    };
    // 1000000 comes back as 100, the upper end, and the step is played; a number too large is no
    // reason to refuse it.
    QTest::newRow("a colour slider in its list") << "Color" << colour({{"brightness", 1000000}, {"hdr", false}})
                                                 << "filterList/parameters/brightness" << QVariant(100) << QString() << QString();
    // "hdr" and "hdr/drago" are two keys of the same map, the second with a slash in its own name.
    // The range has to be found for the key as a whole, and -1000000 is raised to 0.
    QTest::newRow("a key with a slash beside its check box")
            << "Color" << colour({{"hdr", true}, {"hdr/drago", -1000000}}) << "filterList/parameters/hdr/drago"
            << QVariant(0) << QString() << QString();
    QTest::newRow("the check box alone") << "Color" << colour({{"hdr", true}, {"contrast", 5}})
                                         << "filterList/parameters/contrast" << QVariant(5) << QString() << QString();
    // A word cannot be held to a range, so the step is refused, and the text names the full path
    // down through the list.
    QTest::newRow("a word in the list") << "BASIC_Color" << colour({{"saturation", "much"}}) << QString() << QVariant()
                                        << "filterList/parameters/saturation" << QString();
    QTest::newRow("a turn's word") << "BASIC_RotateLeft" << QVariantMap{{"angle", "left"}} << QString() << QVariant()
                                   << "angle" << QString();
    QTest::newRow("dehaze shadow") << "Dehaze" << QVariantMap{{"dehaze_shadow", 1000}} << "dehaze_shadow"
                                   << QVariant(150) << QString() << QString();
    QTest::newRow("highlight") << "HighlightShadow" << QVariantMap{{"highlightAlpha", 1000}} << "highlightAlpha"
                               << QVariant(100) << QString() << QString();
    // 0xffff0000 is 4294901760 and larger than the greatest int, 2147483647. Treated as a signed
    // number it would be negative, and a range would change it to another colour.
    QTest::newRow("a colour's 32 bits") << "WhiteBalance" << QVariantMap{{"color", 0xffff0000u}} << "color"
                                        << QVariant(0xffff0000u) << QString() << QString();
    // Each value of the kind its page stores, a number within its page's range.
    QTest::newRow("the number 7 for a centre")
            << "Fisheye" << QVariantMap{{"pointparameters", QVariantMap{{"centerpos", 7}}}} << QString() << QVariant()
            << "pointparameters/centerpos" << "point";
    QTest::newRow("a number for the point map") << "Swirl" << QVariantMap{{"pointparameters", 7}} << QString() << QVariant()
                                                << "pointparameters" << "map";
    // A list where one number belongs gets the message for a number, so the "kind" is empty here
    // too.
    QTest::newRow("a list for a colour") << "Fill" << QVariantMap{{"color", QVariantList{7, 7}}} << QString() << QVariant()
                                         << "color" << QString();
    QTest::newRow("a word for the filter list") << "Color" << QVariantMap{{"filterList", "abc"}} << QString() << QVariant()
                                                << "filterList" << "list";
    // The list itself is fine and its entry is not. An entry has no path of its own, so the
    // refusal names the list and the kind its entries should have.
    QTest::newRow("a number in the filter list") << "Color" << QVariantMap{{"filterList", QVariantList{7}}} << QString()
                                                 << QVariant() << "filterList" << "map";
    QTest::newRow("a word for a check box in the list") << "Color" << colour({{"hdr", "yes"}}) << QString() << QVariant()
                                                        << "filterList/parameters/hdr" << "yesno";
    QTest::newRow("a word for the crop's rectangle") << "Crop" << QVariantMap{{"rect", "abc"}} << QString() << QVariant()
                                                     << "rect" << "rect";
    QTest::newRow("a word for the crop's ratio") << "Crop" << QVariantMap{{"ratio", "abc"}} << QString() << QVariant()
                                                 << "ratio" << "size";
    QTest::newRow("a number for the crop's type") << "Crop" << QVariantMap{{"cropType", 7}} << QString() << QVariant()
                                                  << "cropType" << "size";
    // The entries of the colour list are numbers, so the word gets the message for a number under
    // the list's path.
    QTest::newRow("a word in the colour list") << "ColorEmphasis" << QVariantMap{{"colorList", QVariantList{"red"}}}
                                               << QString() << QVariant() << "colorList" << QString();
    QTest::newRow("a colour in the colour list") << "ColorEmphasis" << QVariantMap{{"colorList", QVariantList{0xff00ff00u}}}
                                                 << "colorList" << QVariant(QVariantList{0xff00ff00u}) << QString() << QString();
    // Each coordinate is held by itself: 3 comes down to 1 and -1 goes up to 0.
    QTest::newRow("a centre held to the picture")
            << "Concentric" << QVariantMap{{"pointparameters", QVariantMap{{"centerpos", QPointF(3, -1)}}}}
            << "pointparameters/centerpos" << QVariant(QPointF(1, 0)) << QString() << QString();
    // The range of this point is wider, up to 1000. The second coordinate of 0.5 already lies
    // within it and comes back unchanged.
    QTest::newRow("a light's point held") << "Lightbeam"
                                          << QVariantMap{{"pointparameters", QVariantMap{{"headerpos", QPointF(5000, 0.5)}}}}
                                          << "pointparameters/headerpos" << QVariant(QPointF(1000, 0.5)) << QString()
                                          << QString();
    QTest::newRow("an aperture past f/90") << "Lensfun" << QVariantMap{{"lensinfo", QVariantMap{{"aperture", 1000.0}}}}
                                           << "lensinfo/aperture" << QVariant(90.0) << QString() << QString();
    // A size is held side by side as well: 50000 becomes 20000, and the height of 10 stays, so the
    // proportions are not kept.
    QTest::newRow("a resize past its largest side") << "Resize" << QVariantMap{{"size", QSize(50000, 10)}} << "size"
                                                    << QVariant(QSize(20000, 10)) << QString() << QString();
    QTest::newRow("a film look's strength") << "Film" << QVariantMap{{"mode", "Film"}, {"strength", 9.0}} << "strength" << QVariant(1.5)
                                            << QString() << QString();
    // The lower end need not be 0: an opacity of 0 is raised to 20 here.
    QTest::newRow("a light leak's opacity") << "Light" << QVariantMap{{"mode", "LightLeak"}, {"opacity", 0.0}} << "opacity" << QVariant(20.0)
                                            << QString() << QString();
}

// The Color step's sliders sit in a list; a page's own key may hold a slash; a colour is an
// unsigned number; a word where a number belongs refuses the step by that number's name, and
// any value of another kind than its page stores by its name and the kind it should be.
void TestMacroCatalogue::stepsAreHeldInListsAndNamedWhenWrong()
{
    // Prepares the step of the row and then looks either at the refusal or at the one value that
    // had to be held.
    QFETCH(QString, macroId);
    QFETCH(QVariantMap, parameters);
    QFETCH(QString, path);
    QFETCH(QVariant, held);
    QFETCH(QString, refused);
    QFETCH(QString, kind);
    ActionProperty step(macroId, parameters);
    step.setMacroId(macroId);
    QString refusal;
    const bool prepared = MacroFilterContainer::instance()->prepareStep(&step, &refusal);
    // A refusal is compared with the complete text as the language gives it, so the name of the
    // key and of the kind have to stand in their places.
    if (!refused.isEmpty()) {
        QVERIFY(!prepared);
        QCOMPARE(refusal, kind.isEmpty() ? CoLanguage::lookup("macro/notanumber").arg(refused)
                                         : CoLanguage::lookup("macro/wrongkind")
                                                   .arg(refused, CoLanguage::lookup("macro/kind" + kind)));
        return;
    }
    // The refusal goes into the failure text, so an unexpected one shows its reason.
    QVERIFY2(prepared, qPrintable(refusal));
    // Walks down to the value along the path. For "filterList/parameters/hdr/drago" it takes the
    // list, then "parameters" of the first entry, and there finds "hdr/drago" as one key.
    QVariant value = step.parameters();
    const QStringList parts = path.split(QLatin1Char('/'));
    // A list is replaced by its first entry without using up a part of the path, as in the
    // catalogue's own naming; the rows here have one entry each.
    for (int i = 0; i < parts.size(); ++i) {
        if (value.type() == QVariant::List)
            value = value.toList().value(0);
        const QVariantMap map = value.toMap();
        // The rest of the path as one key where the page keeps it so.
        const QString rest = parts.mid(i).join(QLatin1Char('/'));
        // Tried before the single part. Otherwise the walk would step into "hdr", which is a yes
        // or no and no map, and would come out with an invalid value.
        if (map.contains(rest)) {
            value = map.value(rest);
            break;
        }
        value = map.value(parts.at(i));
    }
    QCOMPARE(value, held);
}

// Every word a page's choices write has its row among the step's choices and is taken there,
// for every page of the catalogue. With DMX_PRINT_CHOICES set the words the pages write are
// printed, to write the table from.
void TestMacroCatalogue::everyWordAChoiceWritesIsInItsRow()
{
    // The counterpart of the range test for words: each page is worked by its own controls, and
    // every word they write is then offered to the catalogue.
    MacroFilterContainer* catalogue = MacroFilterContainer::instance();
    PageEditor editor(generatedPicture(96, 72, 5));
    QStringList wrong, rows;
    int probed = 0;
    for (const QString& id : catalogue->titleKeys().keys()) {
        // A page is made for the plain id, so a basic id would repeat the probe of its twin.
        if (id.startsWith(QLatin1String("BASIC_")))
            continue;
        std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(id, editor.area, editor.area));
        if (!page)
            continue;
        // A plain pointer for the lambda, which cannot copy the unique_ptr. The page stays owned
        // by the loop and goes at the end of each round.
        EditorPropertyWidget* shown = page.get();
        const QMap<QString, QSet<QString>> words =
            probedWords(shown, [shown]() { return shown->buildActionProperty(false).parameters(); });
        ++probed;
        // The same paths as in "words", so one lookup tells whether a row exists.
        const QVariantMap table = catalogue->stepChoices(id);
        for (auto it = words.cbegin(); it != words.cend(); ++it) {
            // Taken out of a QSet, whose order may change from run to run, and sorted so that the
            // printed rows and the failure texts stay the same.
            QStringList sorted = it.value().values();
            sorted.sort();
            rows << QStringLiteral("%1 %2: %3").arg(id, it.key(), sorted.join(QStringLiteral(" | ")));
            if (!table.contains(it.key())) {
                wrong << QStringLiteral("%1 %2: no row for its words %3").arg(id, it.key(), sorted.join(QLatin1Char(',')));
                // Without a row each single word would fail too; one line for the whole path is
                // enough.
                continue;
            }
            for (const QString& word : sorted) {
                // Asks takesWord() and does not search the listed words, since a row may accept a
                // form and not a list: a dash pattern is taken although its row lists no words.
                if (!catalogue->takesWord(id, it.key(), word))
                    wrong << QStringLiteral("%1 %2: \"%3\" not taken").arg(id, it.key(), word);
            }
        }
    }
    if (qEnvironmentVariableIsSet("DMX_PRINT_CHOICES"))
        qInfo("%s", qPrintable(rows.join(QLatin1Char('\n'))));
    // Keeps the test from passing because hardly any page was made, as in the test of the ranges.
    QVERIFY(probed > 90);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
}

// The number is a lower bound and not a count, so new words do not break a row. The value 0 has a
// meaning of its own: the row has to exist and its list has to be empty.
void TestMacroCatalogue::choicesListPlainWords_data()
{
    QTest::addColumn<QString>("macroId");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("least"); // words the row lists at least
    // A dash pattern is a form: its row lists no word, least of all its mark.
    QTest::newRow("a border line's dash pattern") << "BorderLine" << "pattern" << 0;
    QTest::newRow("a border line's cap") << "BorderLine" << "cap" << 2;
    QTest::newRow("a fill's blend modes") << "Fill" << "blend" << 10;
    QTest::newRow("the tone-mapping operators") << "Hdr" << "tonemap/type" << 3;
}

// The words a choice lists are the words its page writes: the marks that stand for the blend
// modes, the operators or a dash pattern are never among them.
void TestMacroCatalogue::choicesListPlainWords()
{
    // Looks at what stepChoices() offers to a reader, while the test before it looks at what the
    // catalogue accepts.
    QFETCH(QString, macroId);
    QFETCH(QString, path);
    QFETCH(int, least);
    const QVariantMap choices = MacroFilterContainer::instance()->stepChoices(macroId);
    // Has to be asked on its own, because value() on an absent path also gives an empty list and
    // would pass for a row that lists no words.
    QVERIFY2(choices.contains(path), qPrintable(choices.keys().join(QLatin1Char(','))));
    const QStringList words = choices.value(path).toStringList();
    QVERIFY2(words.size() >= least, qPrintable(words.join(QLatin1Char(','))));
    // For these rows "at least 0" would hold for any list, so the empty list is demanded
    // explicitly.
    if (least == 0)
        QCOMPARE(words, QStringList());
    for (const QString& word : words) {
        // Accepts the printable ASCII characters, from the space at 0x20 to the tilde at 0x7e. An
        // internal mark made of a control character or of one beyond ASCII is shown by its code
        // point, as it might not be visible in the failure text.
        for (const QChar c : word)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() < 0x7f, qPrintable(QStringLiteral("%1: U+%2").arg(word).arg(c.unicode(), 4, 16)));
    }
}

// Supplies main() with an application object, which the widgets of these tests need before the
// first of them is created. The class with Q_OBJECT is defined in a .cpp file, so the code that
// moc makes for it is included after the class.
QTEST_MAIN(TestMacroCatalogue)
#include "tst_macrocatalogue.moc"

