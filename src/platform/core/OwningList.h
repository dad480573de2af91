#pragma once
// The owning list with a cursor that the program's models share (the curve model, the component's
// lists, the tender-text blocks, the lists of languages and of translations): the list frees its items and keeps a cursor for walks with
// First/Next. The cursor is state of the list, so two walks of one list must not be interleaved.
// Pointers to items stay valid while the item is in the list.
//
// The models agree on everything but the list's edges; each states its own in a rules type:
//
//     struct Rules {
//         static constexpr int kStartCursor = ...;        // the cursor of a new list
//         static constexpr fs::core::WalkOff kWalkOff = ...; // where Next and Previous leave it
//         static constexpr bool kClearResetsCursor = ...; // ClearData sets the cursor to -1
//         static void IndexOutside(int i);                // an index outside the list: throws the
//                                                         // model's error, or returns, and the call
//                                                         // gives nothing (see each function)
//     };

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace fs::core {

/// What Next and Previous do with a cursor that steps off the list.
enum class WalkOff {
    /// The cursor keeps counting: Next after the last item gives Count, then Count + 1, ...
    StepOn,
    /// The cursor stops just outside the list: at Count after the last item, at -1 before the first.
    Stay,
    /// The cursor leaves the list: -1 past either end, so a further Next starts again at item 0.
    Leave,
};

/// The cursor after a step to position i in a list of count items under WalkOff::Leave: i when it
/// is an item's position, else -1.
constexpr int leaveOff(int i, int count) { return i >= 0 && i < count ? i : -1; }

template <class T, class Rules>
class OwningList {
public:
    /// The cursor: First sets it to 0 (-1 on an empty list), Last to Count - 1, Next and Previous
    /// move it by one (off the list as Rules::kWalkOff says).
    int Index = Rules::kStartCursor;

    OwningList() = default;
    OwningList(const OwningList&) = delete;
    OwningList& operator=(const OwningList&) = delete;
    OwningList(OwningList&&) noexcept = default;
    OwningList& operator=(OwningList&&) noexcept = default;

    int Count() const { return int(items_.size()); }

    /// Item i (0-based). Outside 0 .. Count - 1: Rules::IndexOutside(i), then nullptr.
    T* GetItem(int i) const
    {
        if (!inside(i)) {
            Rules::IndexOutside(i);
            return nullptr;
        }
        return items_[std::size_t(i)].get();
    }
    T* Items(int i) const { return GetItem(i); }
    /// The item under the cursor; nullptr when the cursor is off the list (never an error).
    T* CurItem() const { return inside(Index) ? items_[std::size_t(Index)].get() : nullptr; }

    /// Item 0 with the cursor on it; nullptr (cursor -1) for an empty list.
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
    /// Advances the cursor; the item there, or nullptr off the list.
    T* Next()
    {
        if constexpr (Rules::kWalkOff == WalkOff::Stay)
            Index = std::min(Index + 1, Count());
        else if constexpr (Rules::kWalkOff == WalkOff::Leave)
            Index = leaveOff(Index + 1, Count());
        else
            ++Index;
        return CurItem();
    }
    /// Steps the cursor back; the item there, or nullptr off the list.
    T* Previous()
    {
        if constexpr (Rules::kWalkOff == WalkOff::Stay)
            Index = std::max(Index - 1, -1);
        else if constexpr (Rules::kWalkOff == WalkOff::Leave)
            Index = leaveOff(Index - 1, Count());
        else
            --Index;
        return CurItem();
    }

    /// Position of item, -1 when it is not in the list.
    int IndexOf(const T* item) const
    {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item)
                return int(i);
        return -1;
    }

    /// Appends a new item made with T's default constructor; the cursor does not move.
    T& AddItem() { return *Append(std::make_unique<T>()); }
    /// Inserts item at position i (0 .. Count); the list takes ownership, the cursor does not move.
    /// Outside: Rules::IndexOutside(i), then the item is appended.
    void Insert(int i, std::unique_ptr<T> item)
    {
        if (i < 0 || i > Count()) {
            Rules::IndexOutside(i);
            i = Count();
        }
        // Appended, then rotated to position i: GCC 12 reports a null dereference that cannot
        // happen inside vector::insert of a unique_ptr (-Wnull-dereference).
        items_.push_back(std::move(item));
        std::rotate(items_.begin() + i, items_.end() - 1, items_.end());
    }
    /// Puts item at position i and hands the item that was there back to the caller (the list does
    /// not free it). Outside: Rules::IndexOutside(i), then item itself comes back.
    std::unique_ptr<T> SetItem(int i, std::unique_ptr<T> item)
    {
        if (!inside(i)) {
            Rules::IndexOutside(i);
            return item;
        }
        std::swap(items_[std::size_t(i)], item);
        return item;
    }
    /// Removes and frees item; its former position, or -1 (nothing changed) when it is not in the
    /// list. The cursor does not move.
    int Remove(const T* item)
    {
        const int i = IndexOf(item);
        if (i >= 0)
            items_.erase(items_.begin() + i);
        return i;
    }
    /// Frees every item; the cursor goes to -1 when Rules::kClearResetsCursor, else stays.
    void ClearData()
    {
        items_.clear();
        if constexpr (Rules::kClearResetsCursor)
            Index = -1;
    }

    /// Makes room for n items in all without moving the items again.
    void Reserve(int n) { items_.reserve(std::size_t(std::max(n, 0))); }
    /// Hands every item over to the caller (in order) and leaves the list empty, with its room for
    /// as many items kept.
    std::vector<std::unique_ptr<T>> TakeAll()
    {
        std::vector<std::unique_ptr<T>> items(
            std::make_move_iterator(items_.begin()), std::make_move_iterator(items_.end()));
        items_.clear();
        return items;
    }

protected:
    ~OwningList() = default;

    /// Appends item (owned from now on) and returns it; the cursor does not move.
    T* Append(std::unique_ptr<T> item)
    {
        items_.push_back(std::move(item));
        return items_.back().get();
    }
    bool inside(int i) const { return i >= 0 && i < Count(); }
    /// For derived lists that remove items themselves: under WalkOff::Leave a cursor that a removal
    /// left past the end leaves the list (-1); under the other rules it stays where it is.
    void cursorAfterRemoval()
    {
        if constexpr (Rules::kWalkOff == WalkOff::Leave)
            if (Index >= Count())
                Index = -1;
    }

    std::vector<std::unique_ptr<T>> items_;
};

} // namespace fs::core
