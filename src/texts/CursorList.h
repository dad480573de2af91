#pragma once
// The owning lists of the text-block model (pictures, blocks, separator frames) with a cursor for
// walks with First/Next. The cursor is state of the list, so two walks of one list must not be
// interleaved. Pointers to items stay valid while the item is in the list.

#include <algorithm>
#include <memory>
#include <vector>

template<class T> class TTextCursorList {
public:
    /// The cursor: -1 before the first item, Count() past the last.
    int Index = -1;

    int Count() const { return int(items_.size()); }
    /// Item i, or nullptr outside the list.
    T* GetItem(int i) const { return i >= 0 && i < Count() ? items_[size_t(i)].get() : nullptr; }
    /// The item under the cursor, or nullptr.
    T* CurItem() const { return GetItem(Index); }

    /// The first item with the cursor on it; nullptr (cursor -1) for an empty list.
    T* First()
    {
        Index = items_.empty() ? -1 : 0;
        return CurItem();
    }
    /// The last item with the cursor on it; nullptr (cursor -1) for an empty list.
    T* Last()
    {
        Index = Count() - 1;
        return CurItem();
    }
    /// Advances the cursor; nullptr once past the end, where the cursor stays at Count().
    T* Next()
    {
        Index = std::min(Index + 1, Count());
        return CurItem();
    }
    /// Steps the cursor back; nullptr before the start, where the cursor stays at -1.
    T* Previous()
    {
        Index = std::max(Index - 1, -1);
        return CurItem();
    }

    /// Position of the item, -1 when it is not in the list.
    int IndexOf(const T* item) const
    {
        for (size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item)
                return int(i);
        return -1;
    }
    /// Appends a new item; the cursor does not move.
    T& AddItem()
    {
        items_.push_back(std::make_unique<T>());
        return *items_.back();
    }
    /// Inserts the item at position i; an index below 0 or beyond the end appends.
    T& Insert(int i, std::unique_ptr<T> item)
    {
        if (i < 0 || i > Count())
            i = Count();
        return **items_.insert(items_.begin() + i, std::move(item));
    }
    /// Removes and frees the item; false when it is not in the list.
    bool Remove(const T* item)
    {
        const int i = IndexOf(item);
        if (i < 0)
            return false;
        items_.erase(items_.begin() + i);
        return true;
    }
    /// Frees every item; the cursor goes to -1.
    void ClearData()
    {
        items_.clear();
        Index = -1;
    }

protected:
    std::vector<std::unique_ptr<T>> items_;
};
