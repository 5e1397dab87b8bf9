/*
 * Puts the songs of a shipped collection into a target song database in two passes. The first
 * opens the collection read-only and gathers its song IDs, the second deletes those IDs from the
 * target and imports the whole collection. Errors, thrown or returned, end up as a text in error
 * and a false result.
 */
#include "shell/builtinsongs.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "courses/songdb.h"
#include "platform/files.h"

namespace BuiltInSongs {

namespace {

// The collection's song IDs, read from the collection itself: the versions
// of these songs in the user's database are the built-in ones.
bool CollectionIds(const std::string& collection, std::vector<std::int64_t>& ids, std::string& error)
{
    if (!Files::IsRegularFile(collection)) {
        error = collection + " does not exist.";
        return false;
    }
    tCXSongDatabase source;
    source.Path = collection;
    source.SetReadOnly(true);
    try {
        if (!source.Open(false)) {
            error = collection + " could not be opened.";
            return false;
        }
    } catch (const std::exception& e) {
        error = collection + ": " + e.what();
        return false;
    }
    for (int i = 0; i < source.SongList.Count(); ++i)
        ids.push_back(source.SongList.Items(i)->GetID());
    source.Close(false);
    return true;
}

}  // namespace

bool ImportCollection(tCXSongDatabase& target, const std::string& collection, std::string& error)
{
    std::vector<std::int64_t> ids;
    // Runs before the target is touched, so an absent or unreadable collection leaves the user's
    // database as it was.
    if (!CollectionIds(collection, ids, error))
        return false;
    // A database the caller already had open stays open afterwards; one opened here is closed
    // again on the way out.
    const bool wasOpen = target.IsOpen();
    try {
        if (!wasOpen && !target.Open(false)) {
            error = target.Path + " could not be opened.";
            return false;
        }
    } catch (const std::exception& e) {
        error = target.Path + ": " + e.what();   // a damaged database is reported, never written
        return false;
    }
    bool ok = false;
    try {
        (void)target.DeleteSongs(ids);
        const std::int32_t added = target.ImportDatabase(collection);
        // Zero added songs still counts as success; just a negative count means failure.
        ok = added >= 0;
        if (!ok)
            error = collection + " could not be read.";
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (!wasOpen)
        target.Close(false);
    return ok;
}

}  // namespace BuiltInSongs
