#pragma once
// The owning lists of the curve model (noise points, operating points): the list frees its items
// and keeps a cursor for walks with First/Next. The cursor is state of the list, so two walks of
// the same list must not be interleaved.

#include "curves/CurveErrors.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

template <class T>
class TOwningCursorList {
public:
    /// The cursor: First sets it to 0 (-1 on an empty list), Next advances it, Last sets it to
    /// Count - 1.
    int Index = 0;

    TOwningCursorList() = default;
    TOwningCursorList(const TOwningCursorList&) = delete;
    TOwningCursorList& operator=(const TOwningCursorList&) = delete;

    int Count() const { return int(FItems.size()); }

    /// Item i (0-based). An index outside 0..Count-1 raises ECurveError ("List index out of bounds (i)").
    T* GetItem(int i) const
    {
        CheckIndex(i, Count() - 1);
        return FItems[std::size_t(i)].get();
    }
    T* Items(int i) const { return GetItem(i); }

    /// Puts item at position i and hands the item that was there back to the caller (the list does
    /// not free it). Out of range: ECurveError.
    std::unique_ptr<T> SetItem(int i, std::unique_ptr<T> item)
    {
        CheckIndex(i, Count() - 1);
        std::swap(FItems[std::size_t(i)], item);
        return item;
    }

    /// Item 0 with the cursor at 0; nothing (cursor -1) when the list is empty.
    T* First()
    {
        Index = FItems.empty() ? -1 : 0;
        return FItems.empty() ? nullptr : FItems.front().get();
    }
    /// The last item (nothing when empty); the cursor goes to Count - 1.
    T* Last()
    {
        Index = Count() - 1;
        return FItems.empty() ? nullptr : FItems.back().get();
    }
    /// Advances the cursor; the item there, or nothing past the end.
    T* Next()
    {
        ++Index;
        return Index >= 0 && Index < Count() ? FItems[std::size_t(Index)].get() : nullptr;
    }

    /// Position of item, -1 when it is not in the list.
    int IndexOf(const T* item) const
    {
        for (std::size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].get() == item)
                return int(i);
        return -1;
    }

    /// Inserts item at position i (0..Count); the list takes ownership. Out of range: ECurveError.
    void Insert(int i, std::unique_ptr<T> item)
    {
        CheckIndex(i, Count());
        FItems.insert(FItems.begin() + i, std::move(item));
    }

    /// Frees every item.
    void ClearData() { FItems.clear(); }

    /// Makes room for n items in all without moving the items again.
    void Reserve(int n) { FItems.reserve(std::size_t(std::max(n, 0))); }

    /// Hands every item over to the caller (in order) and leaves the list empty, with its room for
    /// as many items kept.
    std::vector<std::unique_ptr<T>> TakeAll()
    {
        std::vector<std::unique_ptr<T>> items(
            std::make_move_iterator(FItems.begin()), std::make_move_iterator(FItems.end()));
        FItems.clear();
        return items;
    }

    /// Removes and frees item; its former position, or -1 (nothing changed) when it is not in the
    /// list.
    int Remove(const T* item)
    {
        const int i = IndexOf(item);
        if (i >= 0)
            FItems.erase(FItems.begin() + i);
        return i;
    }

protected:
    T* Append(std::unique_ptr<T> item)
    {
        FItems.push_back(std::move(item));
        return FItems.back().get();
    }

private:
    static void CheckIndex(int i, int last)
    {
        if (i < 0 || i > last)
            throw ECurveError(listIndexErrorText(i));
    }

    std::vector<std::unique_ptr<T>> FItems;
};
