#pragma once

#include <QList>
#include <QtGlobal>

// The undo steps of one tone channel (a curve's or a level's): the snapshots taken after each
// finished edit, with the one shown now at index.
template <class Channel>
struct ChannelHistory {
    QList<Channel> snapshots{Channel()};
    int index = 0;

    void clear()
    {
        snapshots = {Channel()};
        index = 0;
    }
    int undoCount() const { return index; }
    int redoCount() const { return qMax(0, snapshots.size() - index - 1); }
    // Keeps channel as the newest step, dropping the steps undone before; false when it is the
    // step shown now.
    bool record(const Channel& channel)
    {
        if (snapshots.at(index) == channel)
            return false;
        while (snapshots.size() > index + 1)
            snapshots.removeLast();
        snapshots.append(channel);
        index = snapshots.size() - 1;
        return true;
    }
    // The step to show after an undo or a redo, null when there is none.
    const Channel* undo() { return index > 0 ? &snapshots.at(--index) : nullptr; }
    const Channel* redo() { return index + 1 < snapshots.size() ? &snapshots.at(++index) : nullptr; }
};
