#pragma once

// A list of object pointers that may own its objects and tells derived lists
// about every change. Voices and voice lists override Notify to keep their
// layout and sort order up to date.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

enum class tListNotification { lnAdded, lnExtracted, lnDeleted };

template <class T>
class tObjectList {
public:
    explicit tObjectList(bool ownsObjects = true) : m_ownsObjects(ownsObjects) {}
    virtual ~tObjectList() { ClearItems(false); }
    tObjectList(const tObjectList&) = delete;
    tObjectList& operator=(const tObjectList&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    bool OwnsObjects() const { return m_ownsObjects; }
    void SetOwnsObjects(bool value) { m_ownsObjects = value; }
    // One object the list holds without owning it, even when it owns the
    // rest: deleting or clearing never frees it (it stays with its owner).
    // The owner takes it back with Extract and then clears the mark.
    void SetBorrowed(const T* item) { m_borrowed = item; }
    const T* Borrowed() const { return m_borrowed; }

    // Element access; index must lie in 0..Count()-1.
    T* Item(int index) const { return m_items[static_cast<std::size_t>(index)]; }
    T* First() const { return m_items.empty() ? nullptr : m_items.front(); }
    T* Last() const { return m_items.empty() ? nullptr : m_items.back(); }
    int IndexOf(const T* item) const
    {
        for (std::size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i] == item)
                return static_cast<int>(i);
        return -1;
    }

    // Appends; an owning list takes the object over. Returns its index.
    int Add(std::unique_ptr<T> item) { return Add(item.release()); }
    int Add(T* item)
    {
        m_items.push_back(item);
        Notify(item, tListNotification::lnAdded);
        return Count() - 1;
    }
    // Inserts before index (0..Count()); an index out of range appends.
    void Insert(int index, std::unique_ptr<T> item) { Insert(index, item.release()); }
    void Insert(int index, T* item)
    {
        if (index < 0 || index > Count())
            index = Count();
        m_items.insert(m_items.begin() + index, item);
        Notify(item, tListNotification::lnAdded);
    }
    // Removes the object from the list without freeing it; the caller owns it then.
    T* Extract(T* item)
    {
        const int index = IndexOf(item);
        if (index < 0)
            return nullptr;
        m_items.erase(m_items.begin() + index);
        Notify(item, tListNotification::lnExtracted);
        return item;
    }
    std::unique_ptr<T> ExtractAt(int index)
    {
        if (index < 0 || index >= Count())
            return nullptr;
        T* item = m_items[static_cast<std::size_t>(index)];
        m_items.erase(m_items.begin() + index);
        Notify(item, tListNotification::lnExtracted);
        return std::unique_ptr<T>(item);
    }
    // Removes (and frees, when owning) the object at index; false when out of range.
    bool Delete(int index)
    {
        if (index < 0 || index >= Count())
            return false;
        T* item = m_items[static_cast<std::size_t>(index)];
        m_items.erase(m_items.begin() + index);
        Notify(item, tListNotification::lnDeleted);
        Dispose(item);
        return true;
    }
    // Deletes the object when it is in the list; returns its former index or -1.
    int Remove(T* item)
    {
        const int index = IndexOf(item);
        if (index >= 0)
            Delete(index);
        return index;
    }
    void Exchange(int a, int b) { std::swap(m_items[static_cast<std::size_t>(a)], m_items[static_cast<std::size_t>(b)]); }
    void Move(int from, int to)
    {
        T* item = m_items[static_cast<std::size_t>(from)];
        m_items.erase(m_items.begin() + from);
        m_items.insert(m_items.begin() + to, item);
    }
    // Deletes every object from the last to the first, notifying each.
    virtual void Clear() { ClearItems(true); }

    typename std::vector<T*>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<T*>::const_iterator end() const { return m_items.end(); }

protected:
    // Runs after an object was added, or after it left the list (before an
    // owning list frees it).
    virtual void Notify(T* item, tListNotification action) {}
    std::vector<T*>& Items() { return m_items; }

private:
    void Dispose(T* item)
    {
        if (item == m_borrowed)
            m_borrowed = nullptr;
        else if (m_ownsObjects)
            std::default_delete<T>()(item);
    }
    void ClearItems(bool notify)
    {
        while (!m_items.empty()) {
            T* item = m_items.back();
            m_items.pop_back();
            if (notify)
                Notify(item, tListNotification::lnDeleted);
            Dispose(item);
        }
    }

    std::vector<T*> m_items;
    bool m_ownsObjects;
    const T* m_borrowed = nullptr;
};
