/*
 * Works through the records its owner hands out, building each with the database and returning
 * those for which buildItem reports true, until takeNext gives false.
 */
#include "browser/thumbnails/ThumbnailWorker.h"

#include "browser/thumbnails/ThumbnailDatabase.h"
#include "browser/thumbnails/ThumbnailThread.h"
#include "image/DecodeControl.h"

ThumbnailWorker::ThumbnailWorker(ThumbnailThread* owner, int index, ThumbnailDatabase* database)
    : QThread(nullptr), m_owner(owner), m_index(index), m_database(database)
{
}

void ThumbnailWorker::run()
{
    // The listing leaving its folder stops the decodes of this one.
    const IMG::DecodeControl::Scope scope(m_owner->cancelFlag());
    FileItem item;
    while (m_owner->takeNext(m_index, item)) {
        bool valid = true;
        if (m_database->buildItem(item, &valid))
            m_owner->itemDone(item, valid);
        // Starts the next round from an empty record, so nothing of the last one carries over.
        item = FileItem();
    }
}
