/*
 * Keeps a list of edit steps with their result images and moves a current index along it. Adding
 * steps ends in trimSnapshots, which frees older images. undo and redo change the index first and
 * then either finish at once in moveTo or queue recorded actions through startReplay. Each result
 * comes back through replayStepFinished, which feeds it to the next queued step and, after the
 * last one, calls moveTo. While m_replaying is set, undo, redo and revert do not move. Entry 0 is
 * the pinned starting image, the last resort as a replay source.
 */
#include "editor/core/HistoryManager.h"

#include "editor/core/HistoryAction.h"

#include <QEventLoop>
#include <QMap>

#include <algorithm>

HistoryManager::HistoryManager(QObject* parent)
    : QObject(parent)
{
    // Signal arguments of these types need a registered meta-type to travel through a queued
    // connection.
    ActionProperty::registerMetaType();
    qRegisterMetaType<QList<int>>("QList<int>");
}

HistoryManager::~HistoryManager()
{
    // The queued steps and the entries are owned here; the actions they point to are not.
    clearQueue();
    qDeleteAll(m_entries);
}

void HistoryManager::clearQueue()
{
    qDeleteAll(m_replayQueue);
    m_replayQueue.clear();
}

void HistoryManager::emitState()
{
    emit stateChanged(undoCount(), redoCount());
}

void HistoryManager::drop(HistoryEntry* entry)
{
    // Only bit 0 protects an image, so a pinned value of 2 would still let it go.
    if (!(entry->pinned & 1))
        entry->image = QImage();
}

void HistoryManager::reset(HistoryAction* action, const QImage& image, const QVariantMap& properties)
{
    qDeleteAll(m_entries);
    m_entries.clear();
    auto* entry = new HistoryEntry;
    entry->action = action;
    entry->properties = properties;
    entry->image = image;
    // Pinning keeps this image through each trim, so revert and the searches that fall back to
    // index 0 have a source.
    entry->pinned = 1;
    m_entries.append(entry);
    m_currentIndex = 0;
    m_savedIndex = 0;
    emit stateChanged(0, 0);
}

// Records a finished step after the current one. With entries 0 to 5 and index 2, entry 3 is
// deleted, 4 and 5 are set aside and the new step becomes entry 3. If the redo history is to be
// kept, 4 and 5 return behind it.
void HistoryManager::add(HistoryAction* action, const ActionProperty& property, const QImage& image, qint64 cost,
                         bool replayable, const QVariantMap& properties, qint64 pinned)
{
    auto* entry = new HistoryEntry;
    entry->action = action;
    // Addresses of a page's run records die with the run; a stored step never keeps them.
    entry->property = property.storable();
    entry->cost = cost;
    entry->replayable = replayable;
    entry->properties = properties;
    entry->image = image;
    entry->pinned = quint64(pinned);

    // The entry right after the current one is replaced; the later redo entries are set aside.
    QList<HistoryEntry*> setAside;
    // Walking down from the end keeps the lower indexes valid while entries are taken out; prepend
    // restores the ascending order.
    for (int i = m_entries.size() - 1; i > m_currentIndex; --i) {
        HistoryEntry* removed = m_entries.takeAt(i);
        if (i > m_currentIndex + 1)
            setAside.prepend(removed);
        else
            delete removed;
    }
    m_entries.append(entry);
    // Taken before the kept redo entries go back, or the index would point at the last of them.
    m_currentIndex = m_entries.size() - 1;
    if (m_keepRedoHistory) {
        // The request holds for one add and must be set again for the next.
        m_keepRedoHistory = false;
        m_entries.append(setAside);
    } else {
        qDeleteAll(setAside);
    }
    // The saved entry lay at or beyond the replaced one, so its state can no longer be reached by
    // undo.
    if (m_savedIndex >= m_currentIndex)
        m_savedIndex = -1;
    trimSnapshots();
    emitState();
}

// Adds several steps that share one set of properties and makes the last one current. The redo
// entries are deleted first; setKeepRedoHistory has no effect here.
void HistoryManager::appendSteps(const QList<HistoryStep>& steps, const QVariantMap& properties)
{
    while (m_entries.size() > m_currentIndex + 1)
        delete m_entries.takeLast();
    for (const HistoryStep& step : steps) {
        auto* entry = new HistoryEntry;
        entry->action = step.action;
        entry->property = step.property.storable();
        entry->cost = step.cost;
        entry->replayable = step.replayable;
        entry->properties = properties;
        entry->image = step.image;
        m_entries.append(entry);
    }
    m_currentIndex = m_entries.size() - 1;
    if (m_savedIndex >= m_currentIndex)
        m_savedIndex = -1;
    trimSnapshots();
    emitState();
}

// With index 5, k is 3: entries 6 and up lose their images, 4 and 5 are left alone and 1 to 3 go
// through the rules below. Each rule frees images through drop, so pinned ones survive.
void HistoryManager::trimSnapshots()
{
    for (int i = m_currentIndex + 1; i < m_entries.size(); ++i)
        drop(m_entries[i]);
    const int k = m_currentIndex - 2;
    if (k <= 0)
        return;

    // The step shown before the current one cannot be recomputed: the chain below it is not needed.
    if (!m_entries[k + 1]->replayable) {
        // The walk ends after the first replayable entry, whose image is dropped too.
        for (int i = k; i >= 1; --i) {
            drop(m_entries[i]);
            if (m_entries[i]->replayable)
                break;
        }
    }

    // Memory budget over entries 1..k.
    struct Candidate {
        int index;
        quint64 bytes;
        qint64 weight;
    };
    QList<Candidate> candidates;
    quint64 total = 0;
    for (int i = 1; i <= k; ++i) {
        HistoryEntry* e = m_entries[i];
        // Pinned images do not count towards the limit, since they could not be freed.
        if (e->pinned & 1)
            continue;
        const quint64 bytes = e->image.isNull() ? 0 : quint64(e->image.sizeInBytes());
        const qint64 weight = qint64(qint32(m_entries[i - 1]->cost)) + qint64(qint32(m_entries[i + 1]->cost));
        candidates.append({i, bytes, weight});
        total += bytes;
    }
    if (total > MemoryLimit) {
        // Largest snapshots first, among equal sizes the cheapest to recompute first. (A comparison
        // that answers "a before b" on either test alone is no strict ordering and may let the
        // sort run outside the list.)
        std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
            if (a.bytes != b.bytes)
                return a.bytes > b.bytes;
            return a.weight < b.weight;
        });
        // Stops as soon as the rest fits, so later candidates keep their images.
        for (const Candidate& c : candidates) {
            if (total <= MemoryLimit)
                break;
            drop(m_entries[c.index]);
            total -= c.bytes;
        }
    }

    // A chain of steps that have inverse actions can be walked back from the entry above it.
    if (!m_entries[k + 1]->property.base().name().isEmpty()) {
        for (int i = k; i >= 1; --i) {
            if (m_entries[i]->property.base().name().isEmpty())
                break;
            drop(m_entries[i]);
        }
    }

    // Cheap steps are recomputed instead of kept.
    if (!m_entries[k]->image.isNull()) {
        // Adds up the cost of recomputing entry k from the nearest image below it. With steps of
        // 900 ms each, entry 1 (900) and entry 2 (1800) are dropped, entry 3 (2700) is kept, and
        // entry 4 starts again at 900.
        qint64 sum = m_entries[k]->cost;
        for (int i = k - 1; i >= 1; --i) {
            if (!m_entries[i]->image.isNull())
                break;
            sum += m_entries[i]->cost;
        }
        if (sum <= CheapLimit)
            drop(m_entries[k]);
    }
}

// Steps back by one; undone stays empty when there is nothing to undo. After the move to d, the
// entry before it needs an image as well, ready for the next undo. If that one was dropped, it is
// recomputed first and moveTo reports the change afterwards.
void HistoryManager::undo(ActionProperty* undone)
{
    if (undone)
        *undone = ActionProperty();
    if (m_replaying || m_currentIndex <= 0) {
        emit historyFinished();
        return;
    }
    const int p = m_currentIndex;
    // The entry is now a redo entry, and redo can run its action again.
    drop(m_entries[p]);
    if (undone)
        *undone = m_entries[p]->property;
    const int d = p - 1;
    m_currentIndex = d;
    emitState();

    if (d > 0 && m_entries[d - 1]->image.isNull()) {
        HistoryEntry* entry = m_entries[d];
        const ActionProperty base = entry->property.base();
        if (entry->replayable && !base.name().isEmpty()) {
            // The inverse action turns the image of d into that of d - 1, so one run replaces the
            // whole chain.
            singleReplay(entry->action, base, entry->image, d - 1, d, p);
            return;
        }
        if (entry->replayable) {
            int m = 0;
            // Undoing from 5 gives d = 4. If 3 and 2 have no image but 1 has, m is 1 and the
            // actions of 2 and 3 run on it.
            for (int i = d - 2; i >= 0; --i) {
                if (!m_entries[i]->image.isNull()) {
                    m = i;
                    break;
                }
            }
            clearQueue();
            for (int i = m + 1; i <= d - 1; ++i) {
                auto* step = new HistoryReplayStep;
                step->action = m_entries[i]->action;
                step->property = m_entries[i]->property;
                step->cost = m_entries[i]->cost;
                // Only the last result is stored; those in between just feed the next step.
                step->index = (i == d - 1) ? d - 1 : -1;
                m_replayQueue.append(step);
            }
            startReplay(m_entries[m]->image, d, p);
            return;
        }
        if (!(m_entries[d - 1]->pinned & 1))
            m_entries[d - 1]->image = entry->image;
    }
    moveTo(p, d);
}

// Steps forward by one. Trimming drops unpinned images ahead of the index, so as a rule the
// recorded action runs again on the current image and its result is stored in entry p + 1. The new
// counts are sent before the replay, historyChanged after it.
void HistoryManager::redo(ActionProperty* redone)
{
    if (m_replaying) {
        if (redone)
            *redone = ActionProperty();
        emit historyFinished();
        return;
    }
    if (m_currentIndex + 1 >= m_entries.size())
        return;
    const int p = m_currentIndex;
    m_currentIndex = p + 1;
    HistoryEntry* next = m_entries[p + 1];
    if (redone)
        *redone = next->property;
    emitState();

    if (!next->image.isNull()) {
        moveTo(p, p + 1);
        return;
    }
    HistoryEntry* prev = m_entries[p];
    // The component that recorded the current entry is asked for the image if the entry has lost
    // its own.
    if (prev->image.isNull() && prev->action)
        prev->image = prev->action->currentImage();
    singleReplay(next->action, next->property, prev->image, p + 1, p + 1, p);
}

// Jumps to the starting image; the later entries stay and can be redone.
void HistoryManager::revert()
{
    if (m_replaying || m_entries.isEmpty()) {
        emit historyFinished();
        return;
    }
    const int p = m_currentIndex;
    m_currentIndex = 0;
    emit stateChanged(0, m_entries.size() - 1);
    moveTo(p, 0);
}

// Announces a move the caller has already made in m_currentIndex. A step back passes the action
// undone, which belongs to p, a step forward the action redone, which belongs to t; both pass the
// properties of t. A longer jump passes an empty action and the signed distance, such as -4 from 4
// to 0.
void HistoryManager::moveTo(int p, int t)
{
    if (t >= 0 && t < m_entries.size() && p >= 0 && p < m_entries.size() && t != p) {
        HistoryEntry* target = m_entries[t];
        if (t == p - 1) {
            HistoryEntry* from = m_entries[p];
            if (from->replayable && from->action)
                from->action->showHistoryState(target->image, from->property, target->properties, -1);
            emit historyChanged(target->image, from->property, target->properties, -1);
        } else if (t == p + 1) {
            if (target->replayable && target->action)
                target->action->showHistoryState(target->image, target->property, target->properties, 1);
            emit historyChanged(target->image, target->property, target->properties, 1);
        } else {
            HistoryEntry* owner = t < p ? m_entries[p] : target;
            const ActionProperty none;
            if (owner->action)
                owner->action->showHistoryState(target->image, none, target->properties, t - p);
            emit historyChanged(target->image, none, target->properties, t - p);
        }
    }
    // Runs even if p and t are equal, so a caller waiting for historyFinished gets it.
    trimSnapshots();
    emit historyFinished();
}

// Queues one action and starts it. index names the entry that takes the result, while target and
// previous go to moveTo: an inverse undo from 5 stores its result in 3 and then moves from 5 to 4.
void HistoryManager::singleReplay(HistoryAction* action, const ActionProperty& property, const QImage& source,
                                  int index, int target, int previous)
{
    clearQueue();
    auto* step = new HistoryReplayStep;
    step->action = action;
    step->property = property;
    step->cost = 1;
    step->index = index;
    m_replayQueue.append(step);
    startReplay(source, target, previous);
}

// Runs the queue on source. A target of -1 means that the results are wanted without a move in the
// history.
void HistoryManager::startReplay(const QImage& source, int target, int previous)
{
    if (m_replayQueue.isEmpty())
        return;
    m_replaying = true;
    m_replayTarget = target;
    m_replayPrevious = previous;
    QList<int> costs;
    int sum = 0;
    for (const HistoryReplayStep* step : qAsConst(m_replayQueue)) {
        costs.append(int(step->cost));
        sum += int(step->cost);
    }
    emit replayStarted(sum, costs);
    HistoryReplayStep* first = m_replayQueue.first();
    // The final flag is set on a copy; the queued step keeps its property.
    ActionProperty property = first->property;
    property.setFinal(true);
    if (!first->action) {
        // Nothing can recompute this step: pass the image through.
        replayStepFinished(source);
        return;
    }
    first->action->replay(source, property);
}

// Takes the result of the step at the head of the queue, so results must arrive in order and once
// per step. After storing it where the step asks, it uses the same image as source of the next
// step. A call with an empty queue is ignored.
void HistoryManager::replayStepFinished(const QImage& result)
{
    if (m_replayQueue.isEmpty())
        return;
    HistoryReplayStep* step = m_replayQueue.takeFirst();
    if (step->index >= 0 && step->index < m_entries.size())
        m_entries[step->index]->image = result;
    if (step->target)
        *step->target = result;
    delete step;

    if (!m_replayQueue.isEmpty()) {
        // Sent between steps; the end of the last one is told by replayFinished.
        emit replayed();
        HistoryReplayStep* next = m_replayQueue.first();
        ActionProperty property = next->property;
        property.setFinal(true);
        if (!next->action) {
            // A step without an action hands its input on as its result.
            replayStepFinished(result);
            return;
        }
        next->action->replay(result, property);
        return;
    }
    if (m_replayTarget >= 0)
        moveTo(m_replayPrevious, m_replayTarget);
    emit replayFinished();
    m_replaying = false;
}

// Without entries the image is null and properties is left as it was, as in the next two getters.
QImage HistoryManager::currentImage(QVariantMap* properties) const
{
    if (m_entries.isEmpty())
        return QImage();
    const HistoryEntry* e = m_entries[qBound(0, m_currentIndex, m_entries.size() - 1)];
    if (properties)
        *properties = e->properties;
    return e->image;
}

QImage HistoryManager::originalImage(QVariantMap* properties) const
{
    if (m_entries.isEmpty())
        return QImage();
    if (properties)
        *properties = m_entries[0]->properties;
    return m_entries[0]->image;
}

QImage HistoryManager::previousImage(QVariantMap* properties) const
{
    if (m_entries.isEmpty())
        return QImage();
    // At entry 0 there is nothing earlier, so the starting image itself is returned.
    const int i = m_currentIndex < 1 ? 0 : qMin(m_currentIndex - 1, m_entries.size() - 1);
    if (properties)
        *properties = m_entries[i]->properties;
    return m_entries[i]->image;
}

// An index out of range gives -1, an entry without the key 0, as toInt reads a missing value.
int HistoryManager::objectStateIndex(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return -1;
    return m_entries[index]->properties.value(QStringLiteral("objectStateIndex")).toInt();
}

// The unfiltered list includes entry 0, whose property is empty after reset.
QList<ActionProperty> HistoryManager::actionList(bool macroOnly) const
{
    QList<ActionProperty> list;
    for (const HistoryEntry* e : m_entries) {
        if (macroOnly && e->property.macroId().isEmpty())
            continue;
        list.append(e->property);
    }
    return list;
}

QImage HistoryManager::snapshot(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return QImage();
    return m_entries[index]->image;
}

// Returns the starting image and then up to three of the latest replayable steps, oldest first.
// Dropped images are recomputed in a nested event loop, so the caller is held up while other
// events still run.
QList<QImage> HistoryManager::recentImages()
{
    QList<QImage> result;
    if (m_entries.isEmpty())
        return result;
    QMap<int, QImage> images;
    int highestMissing = -1;
    int lowestMissing = -1;
    int collected = 0;
    for (int i = m_currentIndex; i >= 1 && collected < 3; --i) {
        const HistoryEntry* e = m_entries[i];
        if (!e->replayable)
            continue;
        images.insert(i, e->image);
        ++collected;
        if (e->image.isNull()) {
            if (highestMissing < 0)
                highestMissing = i;
            lowestMissing = i;
        }
    }
    if (highestMissing >= 0) {
        int base = 0;
        // With index 5 and images only at 5, 4 and 0, entry 3 is missing: base is 0 and actions 1
        // to 3 run, but only the third result is collected.
        for (int i = lowestMissing - 1; i >= 0; --i) {
            if (!m_entries[i]->image.isNull()) {
                base = i;
                break;
            }
        }
        clearQueue();
        for (int i = base + 1; i <= highestMissing; ++i) {
            auto* step = new HistoryReplayStep;
            step->action = m_entries[i]->action;
            step->property = m_entries[i]->property;
            step->cost = m_entries[i]->cost;
            // No entry takes the result, so collecting images does not reverse the trimming.
            step->index = -1;
            auto it = images.find(i);
            // These addresses stay valid because the map gains and loses no items until the replay
            // ends.
            step->target = it == images.end() ? nullptr : &it.value();
            m_replayQueue.append(step);
        }
        QEventLoop loop;
        // Queued, because steps without actions can finish inside startReplay, and a quit before
        // exec would have no effect.
        const QMetaObject::Connection c =
            connect(this, &HistoryManager::replayFinished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        startReplay(m_entries[base]->image, -1, -1);
        loop.exec();
        disconnect(c);
    }
    result.append(m_entries[0]->image);
    for (auto it = images.constBegin(); it != images.constEnd(); ++it)
        result.append(it.value());
    return result;
}
