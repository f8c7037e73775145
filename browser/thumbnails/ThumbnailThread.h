#pragma once

#include "browser/thumbnails/FileItem.h"

// What a worker needs of the thread it serves: records to work on, and where to hand them back.
class ThumbnailThread {
public:
    virtual bool takeNext(int workerIndex, FileItem& item) = 0;
    virtual void itemDone(const FileItem& item, bool valid) = 0;

protected:
    ~ThumbnailThread() = default;
};
