#pragma once

#include <QList>
#include <QString>

// What a page offers the action set it owns: the files to act on, the flag groups of its
// listing, and the first say on every triggered action.
class ViewerActionHandler {
public:
    virtual QList<QString> selectedFiles() = 0;
    // Files of the current listing with the flag (0 unflagged, 1 picked, 2 rejected); 0 / empty
    // for any other value.
    virtual int flaggedCount(int flag) = 0;
    virtual QList<QString> flaggedFiles(int flag) = 0;
    // True when the page carried the action out itself; the action set's default is skipped.
    virtual bool handleAction(int actionCode) = 0;

protected:
    ~ViewerActionHandler() = default;
};
