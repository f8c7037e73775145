/*
 * Declares the undo history and the three records it works with. A HistoryStep brings a finished
 * edit in, a HistoryEntry holds it in the list, and a HistoryReplayStep is a queued job that
 * recomputes an image. Public calls move m_currentIndex through m_entries, asynchronous results
 * return through replayStepFinished, and signals report what changed.
 */
#pragma once

#include "editor/core/ActionProperty.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QVariantMap>

class HistoryAction;

struct HistoryEntry {
    // Not owned. If null, a replay passes the image through unchanged.
    HistoryAction* action = nullptr;
    ActionProperty property;
    // Compared in milliseconds with CheapLimit, summed over a chain of steps.
    qint64 cost = 0;
    bool replayable = false;
    QVariantMap properties;
    // Null once trimmed, while the entry itself stays.
    QImage image;
    quint64 pinned = 0;
};

struct HistoryReplayStep {
    HistoryAction* action = nullptr;
    ActionProperty property;
    qint64 cost = 0;
    // Receives a result meant for a caller and not for the history; it must outlive the replay.
    QImage* target = nullptr;
    // The entry that takes the result, or -1 for none.
    int index = -1;
};

struct HistoryStep {
    HistoryAction* action = nullptr;
    ActionProperty property;
    QImage image;
    qint64 cost = 0;
    bool replayable = false;
};

// The undo history of one work area: entries with snapshots that are trimmed by cost and
// memory; dropped snapshots are recomputed by replaying recorded actions.
class HistoryManager : public QObject {
    Q_OBJECT
public:
    // Snapshots of entries 1..current-2 are kept up to this many bytes in total.
    static constexpr quint64 MemoryLimit = 1073741823ull;
    // Snapshots cheaper than this to recompute (milliseconds) are dropped.
    static constexpr qint64 CheapLimit = 2000;

    explicit HistoryManager(QObject* parent = nullptr);
    ~HistoryManager() override;

    void reset(HistoryAction* action, const QImage& image, const QVariantMap& properties);
    void add(HistoryAction* action, const ActionProperty& property, const QImage& image, qint64 cost,
             bool replayable, const QVariantMap& properties, qint64 pinned);
    void appendSteps(const QList<HistoryStep>& steps, const QVariantMap& properties);
    void undo(ActionProperty* undone = nullptr);
    void redo(ActionProperty* redone = nullptr);
    void revert();
    // To be called once for each replayed action, with its result.
    void replayStepFinished(const QImage& result);

    void markSaved() { m_savedIndex = m_currentIndex; }
    bool isSaved() const { return m_currentIndex == m_savedIndex; }
    void setKeepRedoHistory(bool keep) { m_keepRedoHistory = keep; }
    bool keepRedoHistory() const { return m_keepRedoHistory; }
    bool isReplaying() const { return m_replaying; }

    int currentIndex() const { return qMax(m_currentIndex, 0); }
    int count() const { return m_entries.size(); }
    int undoCount() const { return qMax(m_currentIndex, 0); }
    // With 6 entries and index 2, 6 - 2 - 1 = 3 steps can be redone.
    int redoCount() const { return qMax(m_entries.size() - m_currentIndex - 1, 0); }

    QImage currentImage(QVariantMap* properties = nullptr) const;
    QImage originalImage(QVariantMap* properties = nullptr) const;
    QImage previousImage(QVariantMap* properties = nullptr) const;
    int objectStateIndex(int index) const;
    QList<ActionProperty> actionList(bool macroOnly) const;
    QList<QImage> recentImages();

    // Read access for the work area and tests: the snapshot of entry index (null when dropped).
    QImage snapshot(int index) const;

signals:
    void stateChanged(int undoCount, int redoCount);
    void historyChanged(QImage image, ActionProperty actionProperty, QVariantMap properties, int direction);
    void historyFinished();
    void replayStarted(int timeSum, QList<int> timeList);
    void replayed();
    void replayFinished();

private:
    void drop(HistoryEntry* entry);
    void trimSnapshots();
    void moveTo(int previous, int target);
    void singleReplay(HistoryAction* action, const ActionProperty& property, const QImage& source,
                      int index, int target, int previous);
    void startReplay(const QImage& source, int target, int previous);
    void clearQueue();
    void emitState();

    QList<HistoryEntry*> m_entries;
    // Is -1 until reset has put in the first entry, which is why the getters clamp it.
    int m_currentIndex = -1;
    int m_savedIndex = -1;
    // Used up by the next add.
    bool m_keepRedoHistory = false;
    bool m_replaying = false;
    // Is -1 for a replay that ends without a move.
    int m_replayTarget = 0;
    int m_replayPrevious = 0;
    // Owned; the head is the step now running.
    QList<HistoryReplayStep*> m_replayQueue;
};
