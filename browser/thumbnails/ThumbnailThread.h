#pragma once

#include "browser/thumbnails/FileItem.h"

#include <atomic>

// What a worker needs of the thread it serves: records to work on, and where to hand them back.
class ThumbnailThread {
public:
    virtual bool takeNext(int workerIndex, FileItem& item) = 0;
    virtual void itemDone(const FileItem& item, bool valid) = 0;
    // Set while the records being built are no longer wanted: their decodes stop.
    virtual const std::atomic<bool>* cancelFlag() const { return nullptr; }

protected:
    ~ThumbnailThread() = default;
};
