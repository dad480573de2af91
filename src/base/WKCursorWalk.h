#pragma once
// The cursor walk shared by the owning lists of the language layer: First, Last, Next and
// Previous move the list's cursor and give the item there; a walk that leaves the list sets the
// cursor to -1 and gives nothing. OwningList holds such a list's items and cursor.

#include <memory>
#include <vector>

namespace fs::cursor {

template <class T>
T* itemAt(const std::vector<std::unique_ptr<T>>& Items, int Index)
{
    return Index < 0 ? nullptr : Items.at(size_t(Index)).get();
}

template <class T>
T* first(const std::vector<std::unique_ptr<T>>& Items, int& Index)
{
    Index = Items.empty() ? -1 : 0;
    return itemAt(Items, Index);
}

template <class T>
T* last(const std::vector<std::unique_ptr<T>>& Items, int& Index)
{
    Index = int(Items.size()) - 1;
    return itemAt(Items, Index);
}

template <class T>
T* next(const std::vector<std::unique_ptr<T>>& Items, int& Index)
{
    const int i = Index + 1;
    Index = i < int(Items.size()) ? i : -1;
    return itemAt(Items, Index);
}

template <class T>
T* previous(const std::vector<std::unique_ptr<T>>& Items, int& Index)
{
    const int i = Index - 1;
    Index = i >= 0 && i < int(Items.size()) ? i : -1;
    return itemAt(Items, Index);
}

/// Position of Item, -1 when it is not in the list.
template <class T>
int indexOf(const std::vector<std::unique_ptr<T>>& Items, const T* Item)
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].get() == Item)
            return int(i);
    return -1;
}

/// The items and the cursor of an owning list of the language layer with what reads them: the
/// count, the item at a position, the position of an item and the walk. The list classes derive
/// from it and add the changes, each with its own bookkeeping (owner links, hashed lookups).
template <class T>
class OwningList {
public:
    int Count() const { return int(fItems.size()); }
    int Index() const { return FIndex; }
    /// The item at Index (0 .. Count - 1); std::out_of_range outside.
    T* getItem(int Index) const { return fItems.at(size_t(Index)).get(); }
    int IndexOf(const T* Item) const { return indexOf(fItems, Item); }
    T* First() { return first(fItems, FIndex); }
    T* Last() { return last(fItems, FIndex); }
    T* Next() { return next(fItems, FIndex); }
    T* Previous() { return previous(fItems, FIndex); }

protected:
    OwningList() = default;
    ~OwningList() = default;
    OwningList(const OwningList&) = delete;
    OwningList& operator=(const OwningList&) = delete;

    /// A cursor left beyond the end by a removal leaves the list.
    void moveCursorAfterRemoval()
    {
        if (FIndex >= Count())
            FIndex = -1;
    }

    std::vector<std::unique_ptr<T>> fItems;
    int FIndex = -1;
};

} // namespace fs::cursor
