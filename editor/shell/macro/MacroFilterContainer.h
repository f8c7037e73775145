#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class ActionProperty;
class FilterWorker;
class FilterWorkerSet;
class QBoxLayout;
class QThread;

namespace MACRO {

// The catalogue of macro actions: for each macro id (and its "BASIC_" form) the worker that
// replays a step without a page, the step's title, whether a page may edit it, and the macro
// ids under which the basic mode records its quick-menu actions. One instance, a child of the
// application object.
class MacroFilterContainer : public QObject {
    Q_OBJECT
public:
    ~MacroFilterContainer() override;

    static MacroFilterContainer* instance();

    // The worker set of the calling thread. A worker keeps state between runs and is not safe to
    // run on two threads at once, so each thread that plays steps gets its own full set (the GUI
    // thread's is made on its first call); a set lives as long as its thread object.
    FilterWorkerSet* workers();
    QString title(const QString& macroId) const;
    QString basicMacroId(const QString& actionName) const;
    bool isEditable(const QString& macroId) const;
    QVariantMap createStepRow(QBoxLayout* layout, QVariantMap* checkBoxes, const QString& macroId,
                              const QVariant& slotIndex, bool state) const;
    // A stored step made fit to play, as both macro players run it: its numbers limited to the
    // ranges its page gives them. False, with the reason in *error, when the step lacks what
    // its filter cannot do without, or holds a value of another kind than its page stores there
    // (a word for a number, a number for a point, a list for a colour): it is then left out
    // rather than replacing the photo.
    bool prepareStep(ActionProperty* step, QString* error) const;
    // Why a step is left out that names a file or an item not here (a LUT, pattern, curve,
    // shape, film or fill file, a fill's text that is none), as "its "key" names no file
    // here", or a file that does not read as its kind, as "its "key" names a file that is not
    // a LUT"; empty when all it names is here and reads. Both players leave such a step out
    // rather than play its page's default.
    QString missingItem(const ActionProperty& step) const;
    // The same for a macro's decoration: its shape, frame and fills, by their path in it
    // ("shape/file"); both players then leave the decoration out and name it.
    QString missingInDecoration(const QVariant& decoration) const;
    // How both players name a step they leave out: "Left out: step 2, title (why)", by its
    // number in the macro (from 1), so two steps of one title are told apart; without a number
    // (the decoration) "Left out: title (why)".
    QString leftOutText(const ActionProperty& step, const QString& why, int number = 0) const;

    // The title keys, basic ids and not-editable set as built, for inspection.
    QVariantMap titleKeys() const { return m_titleKeys; }
    QVariantMap basicIds() const { return m_basicIds; }
    QVariantMap notEditable() const { return m_notEditable; }
    // The ranges a step of the id is held to, as "path" -> [lowest, highest]; a path's parts
    // name map keys, and a list on the way (where its kind is "list") stands for each entry.
    QVariantMap stepRanges(const QString& macroId) const;
    // Every id the catalogue has a row of ranges for (an empty row: the step stores no number).
    QStringList rangedIds() const;
    // The kind of each value a step of the id stores, as "path" -> "number", "point", "size",
    // "rect", "text", "yesno", "map", "list", "gradient", "picture", "curve", "levels" or
    // "pointornumber"; the kind a stored value is of, named so (its type's name for another).
    QVariantMap stepKinds(const QString& macroId) const;
    static QString kindOf(const QVariant& value);
    // The words each choice of a step of the id takes, as "path" -> the words its page writes
    // there; a step holding another word there is refused by that path.
    QVariantMap stepChoices(const QString& macroId) const;
    // Whether the word is one the choice at the path takes, case and all (a path no row names
    // takes any word).
    bool takesWord(const QString& macroId, const QString& path, const QString& word) const;

private:
    MacroFilterContainer();

    void addFilter(FilterWorkerSet* set, const QString& macroId, FilterWorker* worker, FilterWorker* basicWorker);
    void addWorker(FilterWorkerSet* set, const QString& macroId, FilterWorker* worker);
    void initBasicMacroIds();
    void initTitles();
    FilterWorkerSet* initFilters();
    void forgetThread(QThread* thread);

    // Guards the sets; the maps are written only while the instance is built.
    mutable QMutex m_mutex;
    FilterWorkerSet* m_workers = nullptr;
    QHash<QThread*, FilterWorkerSet*> m_threadWorkers;
    QVariantMap m_titleKeys;
    QVariantMap m_basicIds;
    QVariantMap m_notEditable;
};

// A copy of the parameters whose "bitmapImage" is scaled (keeping its aspect, smoothly) to fit
// the size, with "size" set to that size; unchanged when the bitmap is missing, null or
// already of that size.
QVariantMap fitBitmapImage(const QVariantMap& parameters, QSize size);

} // namespace MACRO
