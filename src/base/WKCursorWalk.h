#pragma once
// The cursor walk shared by the owning lists of the language layer: First, Last, Next and
// Previous move the list's cursor and give the item there; a walk that leaves the list sets the
// cursor to -1 and gives nothing.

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

} // namespace fs::cursor
